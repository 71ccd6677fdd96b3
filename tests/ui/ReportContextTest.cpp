// The session, audio and plug-in texts that crash and hang reports carry.

#include "audio/PluginChain.h"
#include "ui/ReportContext.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

// Whole strings are compared, so the order of the lines, the CRLF between them and the missing
// line break at the end are all fixed. The default session comes first, then one with nearly every
// field changed.
TEST (ReportContext, TheSessionTextNamesModePresetSceneAndSwitches)
{
    ReportContext::Session s;
    EXPECT_EQ (ReportContext::describeSession (s),
               "Mode: Play\r\nPreset: (none)\r\nScene: A\r\nSetlist mode: off\r\nGuitar path: on, keys path: on\r\n"
               "Output muted: no\r\nPractice window open: no, Jam: no\r\nSafe mode: no");

    // Mode and scene are numbers that print as words: mode 2 reads Jam, and scene counts from
    // zero, so 2 reads C.
    s.mode = 2;
    s.presetName = "Crunch";
    s.modified = true;
    s.scene = 2;
    s.setlistMode = true;
    s.keysPathOn = false;
    s.outputMuted = true;
    s.jamViewVisible = true;
    s.safeMode = true;
    EXPECT_EQ (ReportContext::describeSession (s),
               "Mode: Jam\r\nPreset: Crunch (unsaved changes)\r\nScene: C\r\nSetlist mode: on\r\nGuitar path: on, keys path: off\r\n"
               "Output muted: yes\r\nPractice window open: no, Jam: yes\r\nSafe mode: yes");

    // A scene name takes the place of the letter.
    s.sceneName = "Solo";
    EXPECT_TRUE (ReportContext::describeSession (s).contains ("\r\nScene: Solo\r\n"));
    EXPECT_EQ (ReportContext::describeAudio (nullptr, {}), "No audio device open");
}

TEST (ReportContext, EachSlotShowsItsPluginNameMarksAndFile)
{
    testsupport::PluginKit kit { "TonmarrTestGain" };
    const auto gain = kit.get ("TonmarrTestGain");
    // Only name and path change in this copy, so maker, version and format still come from the
    // gain.
    auto missing = gain;
    missing.name = "Old Amp";
    missing.fileOrIdentifier = "/gone/Old Amp.vst3";

    PluginChain chain (PluginChain::guitar);
    chain.setPluginLookup (PluginChain::lookupIn (kit.known));
    EXPECT_EQ (ReportContext::describeChainForReport (chain, "Keys chain"), "Keys chain (0)\r\n");

    // An empty string means success. The slot must exist before it can be renamed, hence the
    // ASSERT.
    ASSERT_EQ (chain.insertPlugin (gain, kit.formats, {}, true, -1), "");
    chain.setSlotDisplayName (0, "Boost");
    chain.addUnavailableSlot (missing, {}, false, "Not installed", -1);

    const auto describe = [] (const juce::PluginDescription& d)
    {
        return d.name + " - " + d.manufacturerName + " " + d.version + " (" + d.pluginFormatName + ")";
    };
    // The display name stands between the plug-in name and the maker, so the expected text cuts
    // the name off describe's result and puts the rest after "Boost".
    EXPECT_EQ (ReportContext::describeChainForReport (chain, "Guitar chain"),
               "Guitar chain (2)\r\n"
               "  1. " + gain.name + " \"Boost\"" + describe (gain).fromFirstOccurrenceOf (gain.name, false, false) + " [bypassed]\r\n"
               "     " + gain.fileOrIdentifier + "\r\n"
               "  2. " + describe (missing) + " [Not installed]\r\n"
               "     /gone/Old Amp.vst3\r\n");
}
