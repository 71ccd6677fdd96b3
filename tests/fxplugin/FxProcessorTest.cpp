// Tonmarr FX's processor driven directly, on the test's message thread: the
// audio frame around the hosted chain, loading library presets, latency and
// tail, and hosted plug-ins that crash or misbehave.

#include "FxHarness.h"

#include <gtest/gtest.h>

using namespace fxtest;

// The three gain stages and the plug-in multiply, so one sample checks the whole path. 2 dB guitar
// gain and -2 dB output gain cancel, which leaves -6 dB, a factor of about 0.501. Times the
// plug-in's 1.5 that is about 0.752: the left input 0.5 comes out near 0.376, the right -0.25 near
// -0.188.
TEST (FxProcessor, PlaysALibraryPresetThroughItsPlugins)
{
    FxHarness h;
    auto boost = presetOf ("Boost", { slotOf ("TonmarrTestGain", gainFixtureState (kit(), 1.5f)) });
    boost.inputGainDb = -6.0f;
    boost.guitarGainDb = 2.0f;
    boost.outputGainDb = -2.0f;
    h.profile.writeLibrary ({ boost });

    ASSERT_TRUE (h.fx->loadPresetFromLibrary ("Boost"));
    EXPECT_EQ (h.fx->getStatusText(), "1 plugin loaded.");
    EXPECT_EQ (h.fx->getStatusSeverity(), 0);
    EXPECT_EQ (h.fx->getSourcePresetName(), "Boost");
    EXPECT_TRUE (h.fx->isRigPresent());
    EXPECT_FALSE (h.fx->isEdited());

    // The first block's result is dropped because the output may still be rising from silence in
    // it. Only the second block is at its settled level.
    h.processSteady();
    const auto out = h.processSteady();
    const auto expected = 1.5f * std::pow (10.0f, -6.0f / 20.0f);
    EXPECT_NEAR (out.getSample (0, 10), 0.5f * expected, 1.0e-5f);
    EXPECT_NEAR (out.getSample (1, 10), -0.25f * expected, 1.0e-5f);

    const auto log = h.profile.log().loadFileAsString();
    EXPECT_TRUE (log.contains ("loading rig \"Boost\" (1 plugin)"));
    EXPECT_TRUE (log.contains ("  loaded TonmarrTestGain, state restored"));
    EXPECT_TRUE (log.contains ("rig activated: \"Boost\", 1 of 1 plugins, latency 0 samples"));

    // A name the library no longer holds leaves the rig as it is.
    EXPECT_FALSE (h.fx->loadPresetFromLibrary ("Gone"));
    // A failed load reports severity 2 and touches only the status. The slot count of 1 shows that
    // the chain is not emptied before the name has been looked up.
    EXPECT_EQ (h.fx->getStatusText(), "\"Gone\" is no longer in your Tonmarr library.");
    EXPECT_EQ (h.fx->getStatusSeverity(), 2);
    EXPECT_EQ (h.fx->getChain().getNumSlots(), 1);
}

// The harness starts unprepared, so the explicit prepare after loading makes the first block
// measured below the first one after preparing. The steady input is 0.5 on the left and the input
// gain halves it, so the settled output is 0.25.
TEST (FxProcessor, RampsGainsPerChunkAndRisesFromSilenceAfterPreparing)
{
    FxHarness h (48000.0, 64, false);
    auto half = presetOf ("Half", {});
    // 20 * log10 (0.5) is about -6.02 dB, which converts back to a factor of one half. A rounded
    // -6 dB would give 0.501 and miss the 1.0e-6 tolerance.
    half.inputGainDb = 20.0f * std::log10 (0.5f);
    h.profile.writeLibrary ({ half });
    ASSERT_TRUE (h.fx->loadPresetFromLibrary ("Half"));
    EXPECT_EQ (h.fx->getStatusText(), "0 plugins loaded.");
    h.prepare (48000.0, 64);

    // 3 chunks and 5 samples: the output rises over the first chunk only.
    auto block = steadyBlock (3 * 64 + 5);
    juce::MidiBuffer midi;
    h.fx->processBlock (block, midi);

    // The rise is linear over the 64 prepared samples: sample 0 is silent, sample 32 is 0.25 * 32
    // / 64 = 0.125, and sample 63 is still just below the settled level at about 0.246.
    for (const int k : { 0, 16, 32, 63 })
        EXPECT_NEAR (block.getSample (0, k), 0.5f * 0.5f * (float) k / 64.0f, 1.0e-6f) << k;

    // These are the first sample of the second chunk, one inside it, the last of the third chunk
    // and the last of the 5-sample remainder. A ramp restarted at a chunk border would show up as
    // a dip at 64.
    for (const int k : { 64, 100, 191, 196 })
        EXPECT_NEAR (block.getSample (0, k), 0.25f, 1.0e-6f) << k;

    // After a DAW bypass the output rises again from silence.
    h.processSteady (true);
    auto after = steadyBlock (64);
    h.fx->processBlock (after, midi);
    EXPECT_NEAR (after.getSample (0, 0), 0.0f, 1.0e-6f);
    EXPECT_NEAR (after.getSample (0, 32), 0.125f, 1.0e-6f);
}

// The reported latency and the dry delay part ways for large values. 40000 samples are reported to
// the DAW as they are, but the dry path delays by 32768 at most.
TEST (FxProcessor, DelaysTheDryInputByTheLatencyWhileTheDawBypassesIt)
{
    struct Case { int latency; int expectedDelay; };
    const Case cases[] = { { 100, 100 }, { 40000, 32768 } };

    for (const auto& c : cases)
    {
        // The variable is in place before the harness and the fixture plug-in exist, and its scope
        // lasts to the end of the case, so each pass of the loop loads the fixture with its own
        // latency.
        ScopedEnv latency ("TONMARR_FIXTURE_LATENCY", juce::String (c.latency));
        FxHarness h (48000.0, 512);
        h.profile.writeLibrary ({ presetOf ("Slow", { slotOf ("TonmarrTestLatency") }) });
        ASSERT_TRUE (h.fx->loadPresetFromLibrary ("Slow"));
        EXPECT_EQ (h.fx->getLatencySamples(), c.latency);

        // An impulse, then silence, all of it bypassed by the DAW.
        int found = -1;
        juce::MidiBuffer midi;

        // Runs up to 1024 samples past the expected position, then gives up. For 32768 the impulse
        // is due at the start of block 64 (64 * 512), and the limit of 33792 allows blocks 0 to
        // 65.
        for (int b = 0; b * 512 < c.expectedDelay + 1024 && found < 0; ++b)
        {
            juce::AudioBuffer<float> block (2, 512);
            block.clear();

            if (b == 0)
                block.setSample (0, 0, 1.0f), block.setSample (1, 0, 1.0f);

            h.fx->processBlockBypassed (block, midi);

            // There is no break, so the last non-zero sample of the block wins. An impulse smeared
            // over several samples would give a position later than expected.
            for (int i = 0; i < 512; ++i)
                if (block.getSample (0, i) != 0.0f)
                    found = b * 512 + i;
        }

        EXPECT_EQ (found, c.expectedDelay) << c.latency;
    }
}

// A mono input has to reach both output channels, and averaging two equal channels has to give the
// same level back. Both accepted layouts therefore end at 0.5 everywhere. Stereo into mono is
// refused.
TEST (FxProcessor, DoublesAMonoInputAndAveragesIntoAMonoOutput)
{
    const auto mono = juce::AudioChannelSet::mono();
    const auto stereo = juce::AudioChannelSet::stereo();

    struct Case { juce::AudioChannelSet in, out; bool accepted; };
    const Case cases[] = { { mono, stereo, true }, { mono, mono, true }, { stereo, mono, false } };

    for (const auto& c : cases)
    {
        // Left unprepared, because the bus layout has to be settled before prepareToPlay. The
        // prepare call follows only for accepted layouts.
        FxHarness h (48000.0, 128, false);
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.in);
        layout.outputBuses.add (c.out);
        ASSERT_EQ (h.fx->setBusesLayout (layout), c.accepted);

        if (! c.accepted)
            continue;

        h.prepare (48000.0, 128);
        // JUCE processes in place, so the buffer needs the larger of the two channel counts: 2 for
        // mono into stereo, 1 for mono into mono.
        const auto channels = juce::jmax (c.in.size(), c.out.size());
        juce::AudioBuffer<float> block;

        // Each pass starts from a fresh input block, as processing overwrites it. The second block
        // is the one checked, since the first carries the rise from silence.
        for (int n = 0; n < 2; ++n)
        {
            block = steadyBlock (128, channels);
            juce::MidiBuffer midi;
            h.fx->processBlock (block, midi);
        }

        for (int ch = 0; ch < channels; ++ch)
            EXPECT_NEAR (block.getSample (ch, 100), 0.5f, 1.0e-6f) << ch;
    }
}

// With the chain off only the frame's gains act: 0.5 times the output gain of one half is 0.25.
// Had the gain plug-in run with its 2.0, the result would be 0.5, and the latency fixture would
// report 64 samples, not 0.
TEST (FxProcessor, RunsNoPluginWhileThePresetSwitchesTheGuitarChainOff)
{
    ScopedEnv latency ("TONMARR_FIXTURE_LATENCY", "64");
    FxHarness h;
    auto off = presetOf ("Off", { slotOf ("TonmarrTestGain", gainFixtureState (kit(), 2.0f)), slotOf ("TonmarrTestLatency") });
    off.guitarBypassed = true;
    off.outputGainDb = 20.0f * std::log10 (0.5f);
    h.profile.writeLibrary ({ off });

    ASSERT_TRUE (h.fx->loadPresetFromLibrary ("Off"));
    EXPECT_EQ (h.fx->getStatusText(), "This preset has the guitar chain switched off in Tonmarr.");
    EXPECT_EQ (h.fx->getStatusSeverity(), 1);
    EXPECT_EQ (h.fx->getLatencySamples(), 0);

    h.processSteady();
    EXPECT_NEAR (h.processSteady().getSample (0, 0), 0.25f, 1.0e-6f);
}

// Latencies add up over the slots that run: 300 + 300 = 600, then 300, then 0 as they are bypassed
// one by one. The tail is capped at 60 seconds although each plug-in reports 100, and drops to 0
// once no slot runs.
TEST (FxProcessor, ReportsTheLatencyAndTailOfThePluginsThatRun)
{
    ScopedEnv latency ("TONMARR_FIXTURE_LATENCY", "300");
    ScopedEnv tail ("TONMARR_FIXTURE_TAIL_SECONDS", "100");
    FxHarness h;
    h.profile.writeLibrary ({ presetOf ("Two", { slotOf ("TonmarrTestLatency"), slotOf ("TonmarrTestLatency") }) });

    ASSERT_TRUE (h.fx->loadPresetFromLibrary ("Two"));
    EXPECT_EQ (h.fx->getLatencySamples(), 600);
    EXPECT_EQ (h.fx->getTailLengthSeconds(), 60.0);

    h.fx->setSlotBypassed (0, true);
    EXPECT_EQ (h.fx->getLatencySamples(), 300);
    EXPECT_TRUE (h.fx->isEdited());
    h.fx->setSlotBypassed (1, true);
    EXPECT_EQ (h.fx->getLatencySamples(), 0);
    EXPECT_EQ (h.fx->getTailLengthSeconds(), 0.0);
    EXPECT_TRUE (h.profile.log().loadFileAsString().contains ("latency now 300 samples"));
}

// Two crashing slots sit ahead of a gain of 0.5. The second one starts bypassed, so it cannot
// crash along with the first and is kept for the later part of the test.
TEST (FxProcessor, SwitchesOffACrashedPluginWhileTheRestPlaysOn)
{
    ScopedEnv crashAt ("TONMARR_FIXTURE_CRASH_AT", "3");
    FxHarness h;
    h.profile.writeLibrary ({ presetOf ("Risky", { slotOf ("TonmarrTestCrash"), slotOf ("TonmarrTestCrash", {}, true),
                                                   slotOf ("TonmarrTestGain", gainFixtureState (kit(), 0.5f)) }) });
    ASSERT_TRUE (h.fx->loadPresetFromLibrary ("Risky"));

    int statusChanges = 0;
    juce::String lastStatus;
    // Counts changes of the text, not calls that set it. lastStatus starts empty, so the first
    // poll counts the load's message as 1 and the crash message makes it 2.
    const auto countStatus = [&]
    {
        if (h.fx->getStatusText() != lastStatus)
        {
            lastStatus = h.fx->getStatusText();
            ++statusChanges;
        }
    };

    for (int i = 0; i < 6; ++i)
        h.processSteady();

    // The audio blocks alone do not announce the crash. The message thread does so while it is
    // pumped, so the status has to be awaited.
    ASSERT_TRUE (pumpUntil ([&] { countStatus(); return h.fx->getStatusSeverity() == 2; }, 10000));
    EXPECT_EQ (h.fx->getStatusText(), "TonmarrTestCrash stopped working and was switched off. The rest of the rig keeps playing.");
    pump (200);
    countStatus();
    EXPECT_EQ (statusChanges, 2);   // the load's, then the crash's: announced once

    // The crashed slot hands its input on: 0.5 times the remaining gain of 0.5 is 0.25. Silence or
    // 0.5 here would mean that the rest of the chain had stopped as well.
    EXPECT_NEAR (h.processSteady().getSample (0, 0), 0.25f, 1.0e-6f);

    const auto crashed = h.fx->getSlotStatusText (0);
    EXPECT_EQ (crashed.shortStatus, "Crashed");
    EXPECT_EQ (crashed.message, "TonmarrTestCrash stopped working and was switched off. Remove Tonmarr FX and add it again to reload it.");
    EXPECT_FALSE (crashed.loaded);
    EXPECT_EQ (h.fx->openPluginEditor (0), "This plugin is not loaded");

    // A second plug-in crashing later is announced anew.
    h.fx->setStatus ("", 0);
    h.fx->setSlotBypassed (1, false);

    for (int i = 0; i < 6; ++i)
        h.processSteady();

    ASSERT_TRUE (pumpUntil ([&] { return h.fx->getStatusSeverity() == 2; }, 10000));
    EXPECT_TRUE (h.fx->getSlotStatusText (1).shortStatus == "Crashed");
    EXPECT_TRUE (h.profile.log().loadFileAsString().contains ("hosted plugin crashed and was isolated: TonmarrTestCrash"));

    // Removing a crashed slot abandons it; the gain plays on.
    h.fx->removePlugin (0);
    EXPECT_EQ (h.fx->getStatusText(), "Removed TonmarrTestCrash.");
    EXPECT_NEAR (h.processSteady().getSample (0, 0), 0.25f, 1.0e-6f);
}

// One block of invalid output is enough to have the plug-in switched off. As with a crash, the
// message thread reports it and the gain behind it goes on: 0.5 * 0.5 = 0.25.
TEST (FxProcessor, SwitchesOffAPluginThatOutputsInvalidAudio)
{
    FxHarness h;
    h.profile.writeLibrary ({ presetOf ("Bad", { slotOf ("TonmarrTestNaN"), slotOf ("TonmarrTestGain", gainFixtureState (kit(), 0.5f)) }) });
    ASSERT_TRUE (h.fx->loadPresetFromLibrary ("Bad"));

    h.processSteady();
    ASSERT_TRUE (pumpUntil ([&] { return h.fx->getStatusSeverity() == 2; }, 10000));
    EXPECT_TRUE (h.fx->getStatusText().startsWith ("TonmarrTestNaN produced invalid audio and was switched off."));
    EXPECT_NEAR (h.processSteady().getSample (0, 0), 0.25f, 1.0e-6f);
}

TEST (FxProcessor, LoadsOnlyPluginsOfTheScannedListAndNeverItself)
{
    FxHarness h;
    h.profile.writeScannedList ({ "TonmarrTestGain" });

    // This slot differs from the loadable gain only in its name, so the name alone has to turn it
    // away.
    auto self = slotOf ("TonmarrTestGain");
    self.description.name = "Tonmarr FX";
    // The state comes from another plug-in, which does no harm as this slot is never loaded. It
    // only has to be recognisable when it is read back.
    auto unlisted = slotOf ("TonmarrTestLatency", gainFixtureState (kit(), 1.0f));
    const auto keptState = unlisted.state;
    h.profile.writeLibrary ({ presetOf ("Mixed", { slotOf ("TonmarrTestGain"), unlisted, self }) });

    ASSERT_TRUE (h.fx->loadPresetFromLibrary ("Mixed"));
    EXPECT_EQ (h.fx->getChain().getNumSlots(), 3);
    EXPECT_EQ (h.fx->getChain().getNumLoadedSlots(), 1);
    EXPECT_EQ (h.fx->getStatusSeverity(), 1);
    EXPECT_EQ (h.fx->getSlotStatusText (1).shortStatus, "Missing Plugin");
    EXPECT_EQ (h.fx->getSlotStatusText (2).shortStatus, "Missing Plugin");
    EXPECT_TRUE (h.fx->getSlotStatusText (2).message.contains ("Not supported in Tonmarr FX"));

    // The placeholder keeps the saved state for the next save.
    juce::MemoryBlock state;
    h.fx->getChain().getSlotState (1, state);
    EXPECT_EQ (state, keptState);

    // addPlugin returns the reason for a refusal, or an empty string on success. A refused plug-in
    // gets no placeholder, unlike one that comes with a preset, so the chain keeps its 3 slots.
    EXPECT_EQ (h.fx->addPlugin (self.description, -1), "Tonmarr FX cannot load itself.");
    EXPECT_EQ (h.fx->addPlugin (kit().get ("TonmarrTestSynth"), -1),
               "Instruments go in a Keys rig in Tonmarr; Tonmarr FX plays effects.");
    EXPECT_EQ (h.fx->getChain().getNumSlots(), 3);
}

TEST (FxProcessor, InstancesShareOneLibraryViewAndNumberTheirLogLines)
{
    FxHarness a;
    // Built after the harness and without one of its own, so it works in the same profile. That is
    // why its log line is found in the log of a.
    TonmarrFxProcessor b;
    EXPECT_EQ (a.fx->getLibrary(), b.getLibrary());
    EXPECT_EQ (a.fx->getInventory(), b.getInventory());
    EXPECT_EQ (b.getInstanceNumber(), a.fx->getInstanceNumber() + 1);

    const auto log = a.profile.log().loadFileAsString();
    EXPECT_TRUE (log.contains (juce::String ("Tonmarr FX ") + TonmarrFxProcessor::versionText + " instantiated (#" + juce::String (b.getInstanceNumber()) + ") in "));
    EXPECT_EQ (b.getStatusText(), "Choose a preset from your Tonmarr library.");
}
