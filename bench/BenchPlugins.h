#pragma once

// The project's test gain plug-in loaded into a chain, for the benchmarks
// that run the engine with a chain of hosted plug-ins.

#include "audio/PluginChain.h"
#include <juce_audio_processors/juce_audio_processors.h>
#include <string>

namespace benchsupport
{
    // Fills the chain with gain plug-ins; an error text, empty on success.
    inline std::string addGains (PluginChain& chain, juce::AudioPluginFormatManager& formats,
                                 juce::KnownPluginList& known, int count)
    {
        juce::OwnedArray<juce::PluginDescription> found;
        juce::VST3PluginFormat().findAllTypesForFile (
            found, juce::File (TONMARR_FIXTURES_DIR).getChildFile ("TonmarrTestGain.vst3").getFullPathName());

        if (found.isEmpty())
            return "test gain plug-in not built";

        known.addType (*found[0]);
        chain.setPluginLookup (PluginChain::lookupIn (known));

        for (int i = 0; i < count; ++i)
        {
            const auto error = chain.insertPlugin (*found[0], formats, {}, false, -1);
            if (error.isNotEmpty())
                return error.toStdString();
        }

        return {};
    }
}
