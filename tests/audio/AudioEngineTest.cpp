// The engine's callback driven block by block on a device of the test's own,
// with real plug-ins of the test kit in its chains.

#include "audio/AudioEngine.h"
#include "app/Diagnostics.h"
#include "AllocationCounter.h"
#include "support/FakeAudioDevice.h"
#include "support/FakeMidiPorts.h"
#include "audio/InsertFixture.h"
#include "support/TestSupport.h"
#include <gtest/gtest.h>
#include <vector>
#include <thread>
#include <cstdio>
#include <cstdlib>
#include <sys/resource.h>
#include <unistd.h>

using namespace testsupport;

namespace
{
    struct Capture : AudioEngine::OutputCapture
    {
        void captureOutput (const float* const* channels, int, int n, Transport&) override
        {
            captured = n > 0 ? channels[0][0] : 0.0f;
        }
        float captured = -1.0f;
    };

    // Drives the callback with given inputs, block by block.
    struct Rig
    {
        Rig (int ins, int outs, int block = 128)
            : device (ins, outs, block), in ((juce::jmax (1, ins)), block), out (juce::jmax (1, outs), block),
              numIns (ins), numOuts (outs)
        {
        }

        void start (AudioEngine& engine) { engine.audioDeviceAboutToStart (&device); }

        void run (AudioEngine& engine, int n)
        {
            out.clear();
            engine.audioDeviceIOCallbackWithContext (in.getArrayOfReadPointers(), numIns,
                                                     out.getArrayOfWritePointers(), numOuts, n, {});
        }

        FakeAudioDevice device;
        juce::AudioBuffer<float> in, out;
        int numIns, numOuts;
    };

    // An engine on a profile of its own, with test plug-ins for its chains.
    struct EngineWithPlugins
    {
        EngineWithPlugins() { formats.addDefaultFormats(); }
        void add (PluginChain& chain, const char* name) { insert (chain, fixture (name), formats); }

        TempFolder profile;
        juce::AudioPluginFormatManager formats;
        AudioEngine engine { profile.get() };
    };

}

TEST (AudioEngine, GainsInDecibels)
{
    TempFolder profile;
    AudioEngine engine (profile.get());

    const std::pair<float, float> table[] = { { -100.0f, 0.0f }, { -120.0f, 0.0f }, { -99.9f, 1.0116e-5f },
                                              { 0.0f, 1.0f }, { 6.0f, 1.99526f } };
    for (auto [dB, gain] : table)
    {
        engine.setOutputGainDb (dB);
        EXPECT_NEAR (engine.getOutputGain(), gain, gain * 1.0e-3f + 1.0e-9f) << dB;
    }

    engine.setInputGainDb (-6.0f);
    engine.setGuitarGainDb (-100.0f);
    engine.setKeysGainDb (0.0f);
    EXPECT_NEAR (engine.getInputGain(), 0.501187f, 1.0e-5f);
    EXPECT_EQ (engine.getGuitarGain(), 0.0f);
    EXPECT_EQ (engine.getKeysGain(), 1.0f);
    EXPECT_TRUE (engine.isOutputMuted()); // until the session decides
}

TEST (AudioEngine, MonoInputReachesBothOutputsAndMeters)
{
    TempFolder profile;
    AudioEngine engine (profile.get());
    Rig rig (1, 2);
    rig.start (engine);
    engine.setOutputMuted (false);
    engine.setInputGainDb (-6.0206f);

    for (int i = 0; i < 128; ++i)
        rig.in.setSample (0, i, i == 5 ? -0.8f : 0.1f);

    rig.run (engine, 128);
    EXPECT_FLOAT_EQ (engine.getInputLevel (0), 0.8f);   // before the input gain
    EXPECT_EQ (engine.getInputLevel (1), 0.0f);
    EXPECT_EQ (engine.getInputLevel (2), 0.0f);
    EXPECT_NEAR (rig.out.getSample (0, 5), -0.4f, 1.0e-4f);
    EXPECT_NEAR (rig.out.getSample (1, 5), -0.4f, 1.0e-4f);
    EXPECT_NEAR (engine.getOutputLevel (0), 0.4f, 1.0e-4f);
    EXPECT_NEAR (engine.getOutputLevel (1), 0.4f, 1.0e-4f);
    EXPECT_EQ (engine.getNumInputChannels(), 1);
    EXPECT_EQ (engine.getNumOutputChannels(), 2);

    // A block longer than prepared: silence, input meters keep their values.
    juce::AudioBuffer<float> bigIn (1, 256), bigOut (2, 256);
    bigIn.clear();
    bigOut.clear();
    for (int i = 0; i < 256; ++i)
        bigOut.setSample (0, i, 1.0f);
    engine.audioDeviceIOCallbackWithContext (bigIn.getArrayOfReadPointers(), 1, bigOut.getArrayOfWritePointers(),
                                             2, 256, {});
    EXPECT_EQ (bigOut.getMagnitude (0, 256), 0.0f);
    EXPECT_FLOAT_EQ (engine.getInputLevel (0), 0.8f);
    EXPECT_EQ (engine.getOutputLevel (0), 0.0f);

    // A device that stopped (or failed) has no last block: the meters fall.
    rig.run (engine, 128);
    ASSERT_GT (engine.getOutputLevel (0), 0.3f);
    engine.audioDeviceStopped();
    EXPECT_EQ (engine.getInputLevel (0), 0.0f);
    EXPECT_EQ (engine.getOutputLevel (0), 0.0f);
    EXPECT_EQ (engine.getOutputLevel (1), 0.0f);
}

TEST (AudioEngine, MutesTunerToneAndCaptureOrder)
{
    TempFolder profile;
    AudioEngine engine (profile.get());
    Capture capture;
    engine.setOutputCapture (&capture);

    Rig rig (2, 2);
    rig.start (engine);
    for (int i = 0; i < 128; ++i)
    {
        rig.in.setSample (0, i, 0.1f);
        rig.in.setSample (1, i, 0.1f);
    }

    // What reaches output 0, as: signal only, tone only, both, or silence.
    auto outputPeakWith = [&] (bool outputMuted, bool tunerMute, bool drone)
    {
        engine.setOutputMuted (outputMuted);
        engine.setTunerMute (tunerMute);
        engine.getTuner().setDroneOn (drone);
        // The mutes ramp over 5 ms (240 samples) before they hold.
        float peak = 0.0f;
        for (int b = 0; b < 40; ++b)
        {
            rig.run (engine, 128);
            if (b >= 2)
                peak = juce::jmax (peak, rig.out.getMagnitude (0, 0, 128));
        }
        EXPECT_NEAR (engine.getOutputLevel (0), rig.out.getMagnitude (0, 0, 128), 1.0e-6f);
        return peak;
    };

    EXPECT_NEAR (outputPeakWith (false, false, false), 0.1f, 1.0e-6f);
    EXPECT_EQ (outputPeakWith (false, true, false), 0.0f);       // tuner mute
    const float tone = outputPeakWith (false, true, true);         // the reference tone alone
    EXPECT_GT (tone, 0.01f);
    EXPECT_GT (outputPeakWith (false, false, true), tone);        // tone on top of the signal
    EXPECT_EQ (outputPeakWith (true, false, true), 0.0f);         // output mute silences the tone too
    EXPECT_EQ (outputPeakWith (true, true, true), 0.0f);

    // The capture hears the rig after the output gain and before what the
    // outputs add after it: the chime and the reference tone. (Without
    // start() the chime is not mixed in here; the tone is.)
    engine.getTuner().setDroneOn (false);
    engine.setOutputMuted (false);
    engine.setTunerMute (false);
    engine.setOutputGainDb (-6.0206f);
    rig.run (engine, 128);   // the mutes ramp open
    rig.run (engine, 128);
    engine.getTuner().setDroneOn (true);
    engine.timerChime.requestChime();
    rig.run (engine, 128);
    EXPECT_NEAR (capture.captured, 0.05f, 1.0e-5f);
    EXPECT_GT (rig.out.getMagnitude (0, 0, 128), 0.05f);
}

TEST (AudioEngine, AnalyserTapTakesBothPathsAfterTheOutputGain)
{
    TempFolder profile;
    AudioEngine engine (profile.get());
    Rig rig (2, 2);
    rig.start (engine);
    for (int i = 0; i < 128; ++i)
    {
        rig.in.setSample (0, i, 0.2f);
        rig.in.setSample (1, i, 0.6f);
    }

    rig.run (engine, 128);
    EXPECT_EQ (engine.analyserTap.writePositions[0].load(), 0);   // off until the view shows

    engine.analyserTap.enabled = true;
    engine.setOutputGainDb (-6.0206f);
    rig.run (engine, 128);
    EXPECT_EQ (engine.analyserTap.writePositions[0].load(), 128);
    EXPECT_EQ (engine.analyserTap.writePositions[1].load(), 128);
    EXPECT_NEAR (engine.analyserTap.rings[0][7], 0.2f, 1.0e-5f);   // (0.2 + 0.6) / 2 x 0.5
    EXPECT_EQ (engine.analyserTap.rings[1][7], 0.0f);
    EXPECT_EQ (engine.analyserTap.sampleRate.load(), 48000.0);
}

TEST (AudioEngine, LatencyDelayIsCappedAt32768)
{
    juce::AudioBuffer<float> ring (2, 128 + 32769), block (2, 128);
    ring.clear();
    int position = 0;
    int found = -1;

    for (int b = 0; b < 300 && found < 0; ++b)
    {
        block.clear();
        if (b == 0)
            block.setSample (1, 0, 1.0f);
        AudioEngine::applyLatencyDelay (block, ring, position, 128, 40000);
        for (int i = 0; i < 128; ++i)
            if (block.getSample (1, i) == 1.0f)
                found = b * 128 + i;
    }

    EXPECT_EQ (found, 32768);
}

// The delay as it is meant, one sample at a time: each sample goes into the
// ring and the one written `delay` samples before comes out.
TEST (AudioEngine, LatencyDelayGivesEachSampleTheSampleOfItsDelayBefore)
{
    struct Case { int ringLength; std::vector<int> blockSizes, delays; };
    const Case cases[] {
        { 1000, { 128 }, { 0, 0, 5, 5, 300, 300, 0 } },               // delay changes, wraps
        { 1000, { 100, 37, 128, 1 }, { 871, 871, 871, 999, 999 } },   // a block that does not fit beside the delay
        { 129, { 128 }, { 1, 1, 0, 128, 128 } },                       // a ring just a block long
        { 256, { 128, 3, 255 }, { 0, 7, 7, 7, 2 } },
    };

    for (const auto& c : cases)
    {
        juce::AudioBuffer<float> ring (2, c.ringLength);
        ring.clear();
        std::vector<float> written[2];
        int position = 0;
        float next = 1.0f;

        for (size_t b = 0; b < c.delays.size(); ++b)
        {
            const int n = c.blockSizes[b % c.blockSizes.size()];
            const int delay = c.delays[b];
            juce::AudioBuffer<float> block (2, n);

            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < n; ++i)
                {
                    block.setSample (ch, i, ch == 0 ? next : -next);
                    written[ch].push_back (block.getSample (ch, i));
                    next += 1.0f;
                }

            AudioEngine::applyLatencyDelay (block, ring, position, n, delay);

            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < n; ++i)
                {
                    const auto at = (int) written[ch].size() - n + i - delay;
                    const auto expected = at >= 0 ? written[ch][(size_t) at] : 0.0f;
                    ASSERT_EQ (block.getSample (ch, i), expected)
                        << "ring " << c.ringLength << ", block " << b << ", channel " << ch << ", sample " << i;
                }
        }
    }
}

TEST (AudioEngine, KeysRigAlignsTheGuitarPathToTheKeysLatency)
{
    EngineWithPlugins e;
    auto& engine = e.engine;
    {
        ScopedEnv latency ("TONMARR_FIXTURE_LATENCY", "256");
        e.add (engine.getGuitarChain(), "TonmarrTestLatency");
    }
    {
        ScopedEnv latency ("TONMARR_FIXTURE_LATENCY", "1024");
        e.add (engine.keysChain, "TonmarrTestSynth");
        e.add (engine.keysChain, "TonmarrTestLatency");
    }

    Rig rig (1, 2);
    rig.start (engine);
    engine.setOutputMuted (false);

    auto impulseArrival = [&]
    {
        for (int b = 0; b < 40; ++b)
        {
            rig.in.clear();
            if (b == 0)
                rig.in.setSample (0, 0, 1.0f);
            rig.run (engine, 128);
            for (int i = 0; i < 128; ++i)
                if (rig.out.getSample (0, i) > 0.5f)
                    return b * 128 + i;
        }
        return -1;
    };

    EXPECT_EQ (impulseArrival(), 256);    // keys off: the guitar chain's own latency only

    engine.setKeysEnabled (true);
    EXPECT_EQ (impulseArrival(), 1024);   // delayed by 1024 - 256 more

    engine.setGuitarBypassed (true);
    EXPECT_EQ (impulseArrival(), 1024);   // dry guitar, delayed by the whole keys latency
}

TEST (AudioEngine, ChainsThatAreNotHeardStillGetTheirNotesOff)
{
    EngineWithPlugins e;
    auto& engine = e.engine;
    e.add (engine.getGuitarChain(), "TonmarrTestProbe");
    e.add (engine.keysChain, "TonmarrTestSynth");
    e.add (engine.keysChain, "TonmarrTestProbe");

    Rig rig (1, 2);
    rig.start (engine);
    engine.setOutputMuted (false);

    // All-notes-off messages a probe has received, one per channel for each reset.
    auto allNotesOff = [] (PluginChain& chain, int slot)
    {
        int n = 0;
        const auto state = ownState (*chain.getInstance (slot));
        auto record = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
        if (record != nullptr)
            for (auto* e : record->getChildWithTagNameIterator ("MIDI"))
                if (const auto bytes = e->getStringAttribute ("bytes"); bytes.length() == 6 && bytes[0] == 'b'
                                                                         && bytes.substring (2, 4) == "7b")
                    ++n;
        return n;
    };

    engine.setKeysEnabled (true);
    rig.run (engine, 128);
    EXPECT_EQ (allNotesOff (engine.keysChain, 1), 0);

    // Keys off: a held note stops now, not when the keys come back.
    engine.setKeysEnabled (false);
    rig.run (engine, 128);
    EXPECT_EQ (allNotesOff (engine.keysChain, 1), 16);

    // A slot edit on the switched-off keys chain still reaches its plug-ins.
    engine.keysChain.setSlotBypassed (1, true);
    rig.run (engine, 128);
    EXPECT_EQ (allNotesOff (engine.keysChain, 1), 32);

    // The same for the guitar chain while its rig is bypassed: once for the
    // bypass itself, and again for a routing edit made during it.
    auto& guitar = engine.getGuitarChain();
    engine.setGuitarBypassed (true);
    rig.run (engine, 128);
    EXPECT_EQ (allNotesOff (guitar, 0), 16);

    guitar.setSlotMidiRouted (0, true);
    guitar.setSlotMidiRouted (0, false);
    rig.run (engine, 128);
    EXPECT_EQ (allNotesOff (guitar, 0), 32);

    rig.run (engine, 128);
    EXPECT_EQ (allNotesOff (guitar, 0), 32);   // once only
}

TEST (AudioEngine, TheCallbackAllocatesNothingOfItsOwn)
{
    TempFolder profile;
    juce::PluginDescription absent;
    absent.name = "Absent";

    // An interface of 40 channels, a rig whose plug-in is not installed (so
    // that only the engine's and the chain's own work is counted), and a
    // preset crossfade, so that the old rig's tail plays too.
    AudioEngine engine (profile.get());
    auto& guitar = engine.getGuitarChain();
    guitar.addUnavailableSlot (absent, {}, false, "Not installed", -1);
    Rig rig (40, 40);
    rig.start (engine);
    engine.setOutputMuted (false);
    rig.run (engine, 128);

    PluginChain staging (PluginChain::guitar);
    staging.copyPrepareSettingsFrom (guitar);
    staging.addUnavailableSlot (absent, {}, false, "Not installed", -1);
    guitar.adoptSlotsFrom (staging);
    ASSERT_FALSE (guitar.isTailFinished());

    // Blocks of the prepared size and shorter.
    const AllocationCounter counter;
    for (const int n : { 128, 64, 128, 32, 128 })
        rig.run (engine, n);
    EXPECT_EQ (counter.getAllocations(), 0);
    EXPECT_FALSE (guitar.isTailFinished());
}

TEST (AudioEngine, TheDeviceThreadsFirstBlockMapsNoMemory)
{
    EngineWithPlugins e;
    auto& engine = e.engine;
    e.add (engine.getGuitarChain(), "TonmarrTestGain");
    Rig rig (2, 2);
    rig.start (engine);
    engine.setOutputMuted (false);

    // The device's thread is new at every start: its first guarded plug-in
    // call installs the fault guard's stack made at device start.
    long maps = -1;
    std::thread deviceThread ([&]
    {
        const AllocationCounter counter;
        rig.run (engine, 128);
        maps = counter.getMaps();
    });
    deviceThread.join();
    EXPECT_EQ (maps, 0);
}

namespace
{
    // The MIDI messages a probe slot has received, as hex bytes.
    juce::StringArray probeMidi (PluginChain& chain, int slot)
    {
        juce::StringArray bytes;
        const auto state = ownState (*chain.getInstance (slot));
        if (auto record = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize()))
            for (auto* e : record->getChildWithTagNameIterator ("MIDI"))
                bytes.add (e->getStringAttribute ("bytes"));
        return bytes;
    }

    float peakOfBlocks (Rig& rig, AudioEngine& engine, int blocks)
    {
        float peak = 0.0f;
        for (int b = 0; b < blocks; ++b)
        {
            rig.run (engine, 128);
            peak = juce::jmax (peak, rig.out.getMagnitude (0, 0, 128));
        }
        return peak;
    }
}

TEST (AudioEngine, MidiInputsPlayTheKeysInstrumentAndReachTheGuitarChain)
{
    const juce::String keys ("alsa:Keys:0"), pedal ("alsa:Pedal:0");
    auto ports = std::make_shared<FakeMidiPorts>();
    ports->plug (keys, "Keys");
    ports->plug (pedal, "Pedal");

    TempFolder profile;
    juce::AudioPluginFormatManager formats;
    formats.addDefaultFormats();
    AudioEngine engine (profile.get(), ports);
    insert (engine.keysChain, fixture ("TonmarrTestSynth"), formats);
    engine.keysChain.setSlotMidiRouted (0, true);
    insert (engine.getGuitarChain(), fixture ("TonmarrTestProbe"), formats);
    engine.getGuitarChain().setSlotMidiRouted (0, true);

    Rig rig (1, 2);
    rig.in.clear();   // the guitar is silent: what sounds is the keys
    rig.start (engine);
    engine.setOutputMuted (false);
    engine.setKeysEnabled (true);

    // The keys play from the keyboard; the pedal's MIDI goes to the guitar chain.
    auto& midi = engine.getMidiManager();
    midi.start();
    midi.setKeysMidiInput (keys, 0, true);
    ASSERT_TRUE (pumpUntil ([&] { return midi.getDevices().size() == 2 && ports->isOpen (keys); }, 10000));
    midi.setDeviceRoles (pedal, false, true);
    ASSERT_TRUE (pumpUntil ([&] { return ports->isOpen (pedal); }, 10000));

    EXPECT_LT (peakOfBlocks (rig, engine, 4), 0.001f);
    ASSERT_TRUE (ports->send (keys, juce::MidiMessage::noteOn (1, 69, (juce::uint8) 127)));
    EXPECT_GT (peakOfBlocks (rig, engine, 4), 0.2f);
    ASSERT_TRUE (ports->send (keys, juce::MidiMessage::noteOff (1, 69)));
    rig.run (engine, 128);
    EXPECT_LT (peakOfBlocks (rig, engine, 2), 0.001f);

    ASSERT_TRUE (ports->send (pedal, juce::MidiMessage::noteOn (2, 60, (juce::uint8) 100)));
    rig.run (engine, 128);
    EXPECT_TRUE (probeMidi (engine.getGuitarChain(), 0).contains ("913c64"));

    // A keys panic (the keys rig switched off) silences the instrument at once.
    ASSERT_TRUE (ports->send (keys, juce::MidiMessage::noteOn (1, 69, (juce::uint8) 127)));
    EXPECT_GT (peakOfBlocks (rig, engine, 2), 0.2f);
    midi.setKeysMidiInput (keys, 0, false);
    rig.run (engine, 128);
    EXPECT_LT (peakOfBlocks (rig, engine, 2), 0.001f);
}

TEST (AudioEngine, TakingQueuedMidiAllocatesNothing)
{
    const juce::String pedal ("alsa:Pedal:0");
    auto ports = std::make_shared<FakeMidiPorts>();
    ports->plug (pedal, "Pedal");
    TempFolder profile;
    AudioEngine engine (profile.get(), ports);
    Rig rig (1, 2);
    rig.in.clear();
    rig.start (engine);

    auto& midi = engine.getMidiManager();
    midi.start();
    midi.setKeysMidiInput ({}, 0, true);   // with a keys panic waiting
    ASSERT_TRUE (pumpUntil ([&] { return ! midi.getDevices().empty(); }, 10000));
    midi.setDeviceRoles (pedal, false, true);
    ASSERT_TRUE (pumpUntil ([&] { return ports->isOpen (pedal); }, 10000));

    // Both queues as full as they get.
    for (int i = 0; i < 1023; ++i)
        ASSERT_TRUE (ports->send (pedal, juce::MidiMessage::noteOn (1 + i % 16, i % 128, (juce::uint8) 100)));

    const AllocationCounter counter;
    rig.run (engine, 128);
    EXPECT_EQ (counter.getAllocations(), 0);
}

TEST (AudioEngine, NothingBeyondFullScaleLeavesTheOutput)
{
    TempFolder profile;
    AudioEngine engine (profile.get());
    Rig rig (1, 2);
    rig.start (engine);
    engine.setOutputMuted (false);

    // The rig driven past full scale: clipped at the output, the meters
    // still show the overload.
    engine.setInputGainDb (12.0f);
    for (int i = 0; i < 128; ++i)
        rig.in.setSample (0, i, i % 2 == 0 ? 0.9f : -0.1f);
    rig.run (engine, 128);
    EXPECT_EQ (rig.out.getSample (0, 0), 1.0f);
    EXPECT_NEAR (rig.out.getSample (0, 1), -0.398f, 1.0e-3f);
    EXPECT_GT (engine.getOutputLevel (0), 3.0f);

    // Nor does a value that is not a number.
    rig.in.setSample (0, 3, std::numeric_limits<float>::quiet_NaN());
    rig.run (engine, 128);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 128; ++i)
            ASSERT_TRUE (std::abs (rig.out.getSample (c, i)) <= 1.0f) << c << " " << i;
}

TEST (AudioEngineDeathTest, BuffersThatCannotBeAllocatedAreLoggedAndTheDeviceStarts)
{
    GTEST_FLAG_SET (death_test_style, "threadsafe");

    // In a child of its own: the address space is capped just above what the
    // process uses, so the recorder's and the jam looper's buffers (hundreds
    // of megabytes at 48 kHz) cannot be had, while the rest of the start can.
    EXPECT_EXIT (
        {
            TempFolder profile;
            AudioEngine engine (profile.get());
            testsupport::FakeAudioDevice device (1, 2, 128);
            engine.start();   // registers the sources; no device opens here
            engine.getDeviceManager().closeAudioDevice();

            long pages = 0;
            if (auto* statm = std::fopen ("/proc/self/statm", "r"))
            {
                if (std::fscanf (statm, "%ld", &pages) != 1)
                    pages = 0;
                std::fclose (statm);
            }

            rlimit before {};
            ::getrlimit (RLIMIT_AS, &before);
            rlimit capped = before;
            capped.rlim_cur = (rlim_t) pages * (rlim_t) ::sysconf (_SC_PAGESIZE) + (rlim_t) 32 * 1024 * 1024;
            ::setrlimit (RLIMIT_AS, &capped);
            engine.audioDeviceAboutToStart (&device);

            // The looper allocates only when the Jam is first used, and then
            // reports that it could not.
            auto& jam = engine.getRiffRecorder();
            const bool jamWaited = jam.isDormant() && ! jam.isUnavailable();
            const bool jamRefused = ! jam.activate() && jam.isUnavailable();
            ::setrlimit (RLIMIT_AS, &before);

            const bool running = engine.isRunning();
            const auto logged = [] { for (const auto& line : Diagnostics::getLastLines())
                                         if (line.endsWith ("Out of memory preparing Recorder buffers; previous audio kept, recording paused."))
                                             return true;
                                     return false; };
            const bool said = pumpUntil (logged, 5000);
            if (! running || ! said || ! jamWaited || ! jamRefused)
                std::fprintf (stderr, "running %d, recorder failed %d, jam waited %d, jam refused %d, last line: %s\n", (int) running,
                              (int) engine.getRecorder().didBufferAllocationFail(), (int) jamWaited, (int) jamRefused,
                              Diagnostics::getLastLines().strings.getLast().toRawUTF8());
            std::exit (running && said && jamWaited && jamRefused ? 0 : 1);
        },
        testing::ExitedWithCode (0), "");
}

TEST (AudioEngine, ARestartAtTheSameFormatKeepsTheSourcesPlayingAndANewFormatPreparesThem)
{
    TempFolder profile;
    AudioEngine engine (profile.get());
    engine.start();

    if (engine.getDeviceManager().getCurrentAudioDevice() != nullptr)
        GTEST_SKIP() << "a real device is open here";

    Rig rig (1, 2);
    rig.start (engine);
    auto& jam = engine.getRiffRecorder();
    juce::AudioBuffer<float> loop (2, 96000);
    for (int i = 0; i < loop.getNumSamples(); ++i)
        for (int c = 0; c < 2; ++c)
            loop.setSample (c, i, 0.1f);


    // The device calls back while the commands wait for it.
    {
        std::atomic<bool> calling { true };
        std::thread device ([&]
        {
            while (calling.load())
            {
                rig.run (engine, 128);
                std::this_thread::sleep_for (std::chrono::microseconds (500));
            }
        });

        EXPECT_TRUE (jam.setTwoParts (false));
        EXPECT_TRUE (jam.replacePartAudio (0, loop.getReadPointer (0), loop.getReadPointer (1), loop.getNumSamples(), 1));
        EXPECT_TRUE (jam.play());
        EXPECT_TRUE (engine.getRecorder().startRecording (0, false, "Restart"));
        std::this_thread::sleep_for (std::chrono::milliseconds (50));
        calling = false;
        device.join();
    }

    ASSERT_TRUE (jam.isPlaying());
    const auto position = engine.getTransport().getPpqPosition();
    EXPECT_GT (position, 0.0);

    // JACK's port change: the device stops and starts again at its rate and block size.
    engine.audioDeviceStopped();
    rig.start (engine);
    EXPECT_TRUE (jam.isPlaying());
    EXPECT_TRUE (engine.getRecorder().isCapturing());
    EXPECT_EQ (engine.getTransport().getPpqPosition(), position);
    rig.run (engine, 128);
    EXPECT_GT (engine.getTransport().getPpqPosition(), position);

    // Another block size is another format: the sources start afresh.
    Rig other (1, 2, 256);
    engine.audioDeviceStopped();
    other.start (engine);
    EXPECT_FALSE (jam.isPlaying());
    EXPECT_FALSE (engine.getRecorder().isCapturing());
    EXPECT_EQ (engine.getTransport().getPpqPosition(), 0.0);
    EXPECT_TRUE (jam.partHasLoop (0)) << "the loop itself is kept";
}
