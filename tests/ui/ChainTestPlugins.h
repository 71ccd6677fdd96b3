#pragma once

// Helpers of the chain view tests for the test plug-ins they host.

#include "audio/PluginChain.h"

namespace chaintest
{
    // A plug-in that no scan has found: the given one under another name, file and id.
    inline juce::PluginDescription unscannedCopyOf (juce::PluginDescription d)
    {
        d.name = "Ghost Amp";
        d.fileOrIdentifier = "/nowhere/GhostAmp.vst3";
        d.uniqueId = d.deprecatedUid = 4242;
        return d;
    }

    // The gain (0..2) of a slot's gain plug-in; -1 without a live plug-in.
    inline float gainOf (PluginChain& chain, int slot)
    {
        auto* instance = chain.getInstance (slot);
        return instance != nullptr ? instance->getParameters()[0]->getValue() * 2.0f : -1.0f;
    }

    // Runs a few blocks through the chain until the slot's plug-in crashed
    // (the crash fixture, told when by TONMARR_FIXTURE_CRASH_AT); true once it did.
    inline bool processUntilCrashed (PluginChain& chain, int slot)
    {
        juce::AudioBuffer<float> buffer (2, 128);
        juce::MidiBuffer midi;

        for (int i = 0; i < 3 && ! chain.isSlotCrashed (slot); ++i)
        {
            buffer.clear();
            chain.process (buffer, midi, nullptr);
        }

        return chain.isSlotCrashed (slot);
    }
}
