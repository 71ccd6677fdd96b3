#pragma once

// Adds the first plug-in of a test-kit bundle to the end of a chain. Plug-ins
// are created only from the scanned list, as in the application.

#include "audio/PluginChain.h"
#include "support/TestSupport.h"
#include <gtest/gtest.h>

inline void insert (PluginChain& chain, const juce::File& bundle, juce::AudioPluginFormatManager& formats)
{
    static juce::KnownPluginList known;
    auto found = testsupport::scan (bundle);
    ASSERT_FALSE (found.isEmpty());
    known.addType (*found[0]);
    chain.setPluginLookup (PluginChain::lookupIn (known));
    ASSERT_EQ (chain.insertPlugin (*found[0], formats, {}, false, -1), "");
}
