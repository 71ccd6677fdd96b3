// The test plug-in kit, hosted for real through JUCE's VST3 format: each
// fixture does what its name says.

#include "support/TestSupport.h"
#include <gtest/gtest.h>
#include <csignal>
#include <cmath>

using namespace testsupport;

namespace
{
// Sample i of the first channel is 0.001 * (i + 1) and the other channels hold its negative, so
// sample 9 is 0.010 on channel 0 and -0.010 on channel 1. No sample is zero and no two in a
// channel are equal, so a wrong gain, a shift or swapped channels show up in a comparison.
juce::AudioBuffer<float> ramp (int channels, int samples)
{
    juce::AudioBuffer<float> buffer (channels, samples);

    for (int ch = 0; ch < channels; ++ch)
        for (int i = 0; i < samples; ++i)
            buffer.setSample (ch, i, 0.001f * (float) (i + 1) * (ch == 0 ? 1.0f : -1.0f));

    return buffer;
}

// Runs one block without MIDI. The output overwrites the input in the buffer, so a caller that
// compares the two keeps a copy first.
void process (juce::AudioPluginInstance& plugin, juce::AudioBuffer<float>& buffer)
{
    juce::MidiBuffer midi;
    plugin.processBlock (buffer, midi);
}

// The pointer belongs to the plug-in and is valid while that lives; null when no parameter has the
// name.
juce::AudioProcessorParameter* parameter (juce::AudioPluginInstance& plugin, const juce::String& name)
{
    for (auto* p : plugin.getParameters())
        if (p->getName (64) == name)
            return p;
    return nullptr;
}
}

TEST (FixtureKit, GainScalesByItsParameterAndRestoresItsState)
{
    auto gain = loadPlugin (fixture ("TonmarrTestGain"));
    ASSERT_NE (gain, nullptr);
    EXPECT_EQ (gain->getName(), "TonmarrTestGain");

    auto buffer = ramp (2, 128);
    const auto input = buffer;
    process (*gain, buffer);

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 128; ++i)
            ASSERT_FLOAT_EQ (buffer.getSample (ch, i), 0.5f * input.getSample (ch, i));

    auto* p = parameter (*gain, "Gain");
    ASSERT_NE (p, nullptr);
    // Gain 2 differs from the 0.5 a new instance starts with, so the two cannot be confused below.
    p->setValueNotifyingHost (1.0f); // normalised: the top of 0..2

    juce::MemoryBlock state;
    gain->getStateInformation (state);

    buffer = input;
    process (*gain, buffer);
    EXPECT_FLOAT_EQ (buffer.getSample (0, 127), 2.0f * input.getSample (0, 127));

    // A new instance halves its input, as seen above, so a factor of 2 here can only come from the
    // restored state.
    auto other = loadPlugin (fixture ("TonmarrTestGain"));
    ASSERT_NE (other, nullptr);
    other->setStateInformation (state.getData(), (int) state.getSize());
    buffer = input;
    process (*other, buffer);
    EXPECT_FLOAT_EQ (buffer.getSample (1, 10), 2.0f * input.getSample (1, 10));
}

TEST (FixtureKit, LatencyReportsAndDelaysByN)
{
    // Set before the load, so that the plug-in finds it from its creation on.
    ScopedEnv env ("TONMARR_FIXTURE_LATENCY", "100");
    auto plugin = loadPlugin (fixture ("TonmarrTestLatency"));
    ASSERT_NE (plugin, nullptr);
    EXPECT_EQ (plugin->getLatencySamples(), 100);

    juce::AudioBuffer<float> buffer (2, 128);
    buffer.clear();
    // A single impulse at sample 0 must come out at sample 100, which is still inside this one
    // block of 128.
    buffer.setSample (0, 0, 1.0f);
    process (*plugin, buffer);

    for (int i = 0; i < 128; ++i)
        EXPECT_FLOAT_EQ (buffer.getSample (0, i), i == 100 ? 1.0f : 0.0f) << "sample " << i;
}

TEST (FixtureKit, MonoAcceptsOnlyMono)
{
    auto plugin = loadPlugin (fixture ("TonmarrTestMono"));
    ASSERT_NE (plugin, nullptr);
    EXPECT_EQ (plugin->getMainBusNumInputChannels(), 1);
    EXPECT_EQ (plugin->getMainBusNumOutputChannels(), 1);

    EXPECT_EQ (plugin->getPluginDescription().numInputChannels, 1);
    EXPECT_EQ (plugin->getPluginDescription().numOutputChannels, 1);

    auto buffer = ramp (1, 64);
    process (*plugin, buffer);
    // The ramp's sample 9 went in as 0.010: the changed sign shows that the plug-in processed the
    // block and did not just pass it through.
    EXPECT_FLOAT_EQ (buffer.getSample (0, 9), -0.010f);
}

TEST (FixtureKit, SynthPlaysASinePerNote)
{
    auto plugin = loadPlugin (fixture ("TonmarrTestSynth"), 48000.0, 480);
    ASSERT_NE (plugin, nullptr);
    EXPECT_TRUE (plugin->getPluginDescription().isInstrument);

    const int block = 480;
    juce::AudioBuffer<float> buffer (2, block);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 69, 1.0f), 0);

    // Upward crossings alone are counted, one per cycle, so 440 Hz (note 69) gives about 440 in
    // the second.
    int crossings = 0;
    float peak = 0.0f;
    // Kept from block to block, so that a crossing on a block's border counts too.
    float last = 0.0f;

    for (int b = 0; b < 100; ++b) // one second at 48 kHz
    {
        buffer.clear();
        plugin->processBlock (buffer, midi);
        // The note is sent once; left in the buffer, it would start again in each block.
        midi.clear();

        for (int i = 0; i < block; ++i)
        {
            const auto s = buffer.getSample (0, i);
            peak = juce::jmax (peak, std::abs (s));
            if (last < 0.0f && s >= 0.0f)
                ++crossings;
            last = s;
        }
    }

    EXPECT_NEAR (peak, 0.25f, 0.01f);
    EXPECT_NEAR (crossings, 440, 2);

    midi.addEvent (juce::MidiMessage::noteOff (1, 69), 0);
    buffer.clear();
    plugin->processBlock (buffer, midi);
    // Silence is expected from the note-off's own sample on: the synth has no release tail.
    EXPECT_EQ (buffer.getMagnitude (0, 0, block), 0.0f);
}

TEST (FixtureKit, NaNWritesNonFiniteSamples)
{
    auto plugin = loadPlugin (fixture ("TonmarrTestNaN"));
    ASSERT_NE (plugin, nullptr);
    auto buffer = ramp (2, 32);
    process (*plugin, buffer);
    EXPECT_TRUE (std::isnan (buffer.getSample (0, 0)));
    EXPECT_TRUE (std::isnan (buffer.getSample (1, 31)));
}

TEST (FixtureKit, ThrowEscapesFromPrepare)
{
    // The load itself must succeed, as the exception is expected from the explicit prepareToPlay
    // below.
    auto plugin = loadPlugin (fixture ("TonmarrTestThrow"), 48000.0, 128, false);
    ASSERT_NE (plugin, nullptr);
    EXPECT_ANY_THROW (plugin->prepareToPlay (48000.0, 128));
}

TEST (FixtureKit, StateIsLargeAndForeignStatesAreRefused)
{
    ScopedEnv env ("TONMARR_FIXTURE_STATE_SIZE", juce::String (6 * 1024 * 1024));
    auto plugin = loadPlugin (fixture ("TonmarrTestState"));
    ASSERT_NE (plugin, nullptr);
    auto* level = parameter (*plugin, "Level");
    ASSERT_NE (level, nullptr);
    level->setValueNotifyingHost (0.75f);

    juce::MemoryBlock state;
    plugin->getStateInformation (state);
    // The state may exceed the 6 MiB asked for, but not fall short of it.
    EXPECT_GE (ownState (*plugin).getSize(), (size_t) 6 * 1024 * 1024);

    const char foreign[] = "NOT A STATE OF OURS";
    plugin->setStateInformation (foreign, sizeof (foreign));
    EXPECT_FLOAT_EQ (level->getValue(), 0.75f);

    // Moved away first, so that 0.75 can only return through the state saved above.
    level->setValueNotifyingHost (0.1f);
    plugin->setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_FLOAT_EQ (level->getValue(), 0.75f);
}

TEST (FixtureKit, ProbeRecordsPlayHeadAndMidi)
{
    // The test moves samples and ppq between blocks; the plug-in reads them through the pointer it
    // is given, so head is declared before the plug-in and outlives it.
    struct Head : juce::AudioPlayHead
    {
        juce::Optional<PositionInfo> getPosition() const override
        {
            PositionInfo info;
            info.setBpm (90.0);
            info.setTimeInSamples (samples);
            info.setPpqPosition (ppq);
            info.setIsPlaying (true);
            info.setTimeSignature (TimeSignature { 3, 4 });
            return info;
        }
        juce::int64 samples = 0;
        double ppq = 0.0;
    } head;

    auto plugin = loadPlugin (fixture ("TonmarrTestProbe"));
    ASSERT_NE (plugin, nullptr);
    plugin->setPlayHead (&head);

    juce::AudioBuffer<float> buffer (2, 128);
    for (int b = 0; b < 3; ++b)
    {
        head.samples = b * 128;
        // Half a beat per block is far more than 128 samples last at 90 bpm: the probe must record
        // the position it is told, not work one out.
        head.ppq = b * 0.5;
        juce::MidiBuffer midi;
        if (b == 1)
            midi.addEvent (juce::MidiMessage::noteOn (2, 60, (juce::uint8) 100), 17);
        buffer.clear();
        plugin->processBlock (buffer, midi);
    }

    const auto state = ownState (*plugin);
    auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getIntAttribute ("blockSize"), 128);

    // These pointers belong to xml.
    std::vector<juce::XmlElement*> blocks;
    for (auto* b : xml->getChildWithTagNameIterator ("BLOCK"))
        blocks.push_back (b);
    ASSERT_EQ (blocks.size(), 3u);
    EXPECT_TRUE (blocks[2]->getBoolAttribute ("hasPosition"));
    EXPECT_EQ (blocks[2]->getStringAttribute ("samples"), "256");
    EXPECT_DOUBLE_EQ (blocks[2]->getDoubleAttribute ("ppq"), 1.0);
    EXPECT_DOUBLE_EQ (blocks[2]->getDoubleAttribute ("bpm"), 90.0);
    EXPECT_EQ (blocks[2]->getIntAttribute ("numerator"), 3);

    auto* midi = xml->getChildByName ("MIDI");
    ASSERT_NE (midi, nullptr);
    EXPECT_EQ (midi->getIntAttribute ("block"), 1);
    EXPECT_EQ (midi->getIntAttribute ("offset"), 17);
    // 0x91 is a note-on on channel 2, 0x3c is note 60 and 0x64 is velocity 100.
    EXPECT_EQ (midi->getStringAttribute ("bytes"), "913c64");
}

// The faulting fixtures run in a child process of the test.
class FixtureKitFaults : public testing::Test
{
protected:
    // This style runs the test program anew for each child instead of going on from a bare fork,
    // which matters once the parent has threads.
    void SetUp() override { GTEST_FLAG_SET (death_test_style, "threadsafe"); }
};

TEST_F (FixtureKitFaults, CrashSegfaultsOnItsNthProcessCall)
{
    // The variable is set in the child, so the parent's environment stays as it was. The message
    // proves that the first call returned; if the second returns too, the child exits with 0 and
    // the test fails.
    EXPECT_EXIT ({
        ::setenv ("TONMARR_FIXTURE_CRASH_AT", "2", 1);
        auto plugin = loadPlugin (fixture ("TonmarrTestCrash"));
        juce::AudioBuffer<float> buffer (2, 64);
        juce::MidiBuffer midi;
        plugin->processBlock (buffer, midi);
        std::fprintf (stderr, "first call survived\n");
        plugin->processBlock (buffer, midi);
        std::_Exit (0);
    }, testing::KilledBySignal (SIGSEGV), "first call survived");
}

TEST_F (FixtureKitFaults, CreateFaultCrashesOrHangsWhileCreated)
{
    EXPECT_EXIT ({
        ::setenv ("TONMARR_FIXTURE_CREATE_FAULT", "crash", 1);
        scan (fixture ("TonmarrTestCreateFault"));
        std::_Exit (0);
    }, testing::KilledBySignal (SIGSEGV), "");

    // The alarm ends the hang after two seconds; a scan that returns would exit with 0 instead and
    // fail the test.
    EXPECT_EXIT ({
        ::setenv ("TONMARR_FIXTURE_CREATE_FAULT", "hang", 1);
        ::alarm (2);
        scan (fixture ("TonmarrTestCreateFault"));
        std::_Exit (0);
    }, testing::KilledBySignal (SIGALRM), "");

    // In the parent the test has not set the variable, and the same fixture scans normally as one
    // plug-in.
    EXPECT_EQ (scan (fixture ("TonmarrTestCreateFault")).size(), 1);
}
