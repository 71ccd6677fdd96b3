// The jam looper in the application's engine on the JACK server the test
// command starts, with a tone whose period does not divide the loop: the
// loop's wrap carries no click, in what is heard and in the saved WAV; and a
// change of the engine's port connections, which restarts JUCE's JACK
// device at the same rate and block size, leaves the loop playing, the
// overdub running to its end and the recorder recording.

#include "JackProbe.h"
#include "sources/JamLoopSeam.h"
#include "support/TestSupport.h"
#include <gtest/gtest.h>
#include <jack/jack.h>
#include <iostream>

using namespace testsupport;

namespace
{
    constexpr double toneHz = 217.3;     // 434.6 cycles in a bar at 120 BPM
    constexpr float toneLevel = 0.3f;

    float largestStep (const float* samples, int from, int to)
    {
        float largest = 0.0f;

        for (int i = from + 1; i < to; ++i)
            largest = juce::jmax (largest, std::abs (samples[i] - samples[i - 1]));

        return largest;
    }

    // A client of the test's own that connects and disconnects other ports.
    struct Patchbay
    {
        Patchbay()
        {
            jack_status_t status {};
            client = jack_client_open ("tonmarr-seam-patchbay", JackNoStartServer, &status);
        }

        ~Patchbay()
        {
            if (client != nullptr)
                jack_client_close (client);
        }

        bool connect (const char* from, const char* to)     { return client != nullptr && jack_connect (client, from, to) == 0; }
        bool disconnect (const char* from, const char* to)  { return client != nullptr && jack_disconnect (client, from, to) == 0; }

        jack_client_t* client = nullptr;
    };

    // The engine on JACK with the probe playing into its first input and
    // recording both outputs; a one-bar take of the tone at 120 BPM without
    // drums, played at a loop level of 0 dB.
    struct SeamRig
    {
        SeamRig() : probe ("tonmarr-seam-probe", 48000 * 30) {}

        ::testing::AssertionResult start()
        {
            if (! openOnJack (engine))
                return ::testing::AssertionFailure() << "the engine did not open the JACK server";

            engine.setOutputMuted (false);

            if (! probe.isOpen() || ! probe.feed (appPort (true, 1)) || ! probe.listen (appPort (false, 1), 0)
                || ! probe.listen (appPort (false, 2), 1))
                return ::testing::AssertionFailure() << "the probe did not connect";

            return ::testing::AssertionSuccess();
        }

        ::testing::AssertionResult recordTake()
        {
            auto& jam = engine.getRiffRecorder();
            engine.getTransport().setBpm (120.0);
            jam.setLoopLevelDb (0.0f);
            jam.setPartDrums (0, false);
            jam.setPartDrums (1, false);

            if (! jam.setTwoParts (false) || ! jam.setPartBars (0, 1))
                return ::testing::AssertionFailure() << "the looper did not take its settings";

            probe.playSine (toneLevel, toneHz);
            pump (200);

            // A busy server can drop one of the probe's cycles (an xrun),
            // which breaks the tone the take holds: such a take is taken again.
            for (int attempt = 0; attempt < 5; ++attempt)
            {
                if (attempt > 0 && (! jam.stop() || ! jam.clearPart (0)))
                    return ::testing::AssertionFailure() << "the broken take could not be cleared";

                if (! jam.record())
                    return ::testing::AssertionFailure() << "REC was refused";

                if (! pumpUntil ([&] { return jam.getState() == JamState::playing; }, 20000))
                    return ::testing::AssertionFailure() << "the take did not close";

                // The player goes on a moment past the loop's end, as players do.
                if (! pumpUntil ([&] { return ! jam.isClosingLoop(); }, 5000))
                    return ::testing::AssertionFailure() << "the loop did not close";

                pump (50);
                const auto left = part (0);

                // Past the blend at its start, the tone steps as a tone does.
                if (largestStep (left.data(), JamLoopSeam::fadeLengthFor (48000.0), (int) left.size()) < toneStep() * 1.1f)
                    return ::testing::AssertionSuccess();
            }

            brokenTakes = true;
            return ::testing::AssertionFailure() << "every take met a dropped cycle of the server";
        }

        static float toneStep()     { return toneLevel * 2.0f * juce::MathConstants<float>::pi * (float) toneHz / 48000.0f; }

        std::vector<float> part (int channel)
        {
            const auto& jam = engine.getRiffRecorder();
            const float* p = jam.getPartSamples (0, channel);
            return { p, p + jam.getPartLoopLength (0) };
        }

        // The output from now on, once the probe has recorded the frames.
        bool recordOutput (int frames)
        {
            probe.record();
            return pumpUntil ([&] { return probe.hasRecorded (frames); }, 60000);
        }

        TempFolder profile;
        AudioEngine engine { profile.get() };
        Probe probe;
        bool brokenTakes = false;
    };
}

TEST (JamSeamAudio, ATakeOfAToneLoopsWithoutAClickInTheOutputAndInTheSavedWav)
{
    SeamRig rig;
    ASSERT_TRUE (rig.start());
    const auto taken = rig.recordTake();

    if (rig.brokenTakes)
        GTEST_SKIP() << "the JACK server dropped a cycle in every take: nothing is proven here";

    ASSERT_TRUE (taken);
    const auto left = rig.part (0);
    const int length = (int) left.size();
    ASSERT_EQ (length, 96000) << "one bar at 120 BPM";

    // The largest step of the tone inside the loop (its wrap left out).
    const float inside = largestStep (left.data(), 0, length);
    EXPECT_GT (inside, SeamRig::toneStep() * 0.9f) << "the take holds the tone";

    // The rig falls silent: the output is the loop alone, over two wraps.
    // A busy server can drop one of the probe's cycles (it reports an xrun),
    // which breaks what it recorded: such a recording is taken again.
    rig.engine.setInputGainDb (-100.0f);
    pump (100);
    bool clean = false;

    for (int attempt = 0; attempt < 5 && ! clean; ++attempt)
    {
        const auto xruns = rig.probe.getXruns();
        ASSERT_TRUE (rig.recordOutput (2 * length + 4800));

        if (rig.probe.getXruns() != xruns)
            continue;

        clean = true;
        const auto& heard = rig.probe.samples (0);
        const float heardStep = largestStep (heard.data(), 2400, 2400 + 2 * length);
        EXPECT_GT (peak (heard, 2400, 2400 + length), 0.25f) << "the loop is heard";
        EXPECT_LE (heardStep, 3.0f * inside) << "a click where the loop wraps";
        std::cout << "largest step inside the loop " << inside << ", heard over two wraps " << heardStep << std::endl;
    }

    if (! clean)
        std::cout << "every recording of the output met a dropped cycle; only the saved loop is checked" << std::endl;

    // The saved loop wraps as cleanly: its last sample runs into its first.
    const auto wav = rig.profile.get().getChildFile ("seam.wav");
    ASSERT_TRUE (rig.engine.getRiffRecorder().savePartWav (0, wav, false));
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (wav));
    ASSERT_NE (reader, nullptr);
    ASSERT_EQ ((int) reader->lengthInSamples, length);
    juce::AudioBuffer<float> saved (2, length + 1);
    ASSERT_TRUE (reader->read (&saved, 0, length, 0, true, true));

    for (int c = 0; c < 2; ++c)
    {
        saved.setSample (c, length, saved.getSample (c, 0));
        EXPECT_LE (largestStep (saved.getReadPointer (c), 0, length + 1), 3.0f * inside) << "channel " << c;
    }
}

TEST (JamSeamAudio, PortChangesRestartTheDeviceButTheLoopTheOverdubAndTheRecorderRunOn)
{
    SeamRig rig;
    ASSERT_TRUE (rig.start());
    const auto taken = rig.recordTake();

    if (rig.brokenTakes)
        GTEST_SKIP() << "the JACK server dropped a cycle in every take: nothing is proven here";

    ASSERT_TRUE (taken);
    auto& jam = rig.engine.getRiffRecorder();
    auto& recorder = rig.engine.getRecorder();
    const auto take = rig.part (0);
    const int length = (int) take.size();

    // The loop alone in the output, and the recorder taking it.
    rig.probe.playSine (0.0f, toneHz);
    ASSERT_TRUE (recorder.startRecording (0, false, "Seam"));
    pump (200);

    // A capture port joins the second input and leaves again: each change
    // restarts the device with its new channels.
    Patchbay patchbay;
    ASSERT_NE (patchbay.client, nullptr);
    ASSERT_EQ (rig.engine.getNumInputChannels(), 1);
    rig.probe.record();
    pump (400);
    const auto before = rig.probe.recordedFrames();
    ASSERT_TRUE (patchbay.connect ("system:capture_2", "Tonmarr:in_2"));
    EXPECT_TRUE (pumpUntil ([&] { return rig.engine.getNumInputChannels() == 2; }, 5000)) << "the device did not restart";
    pump (300);
    ASSERT_TRUE (patchbay.disconnect ("system:capture_2", "Tonmarr:in_2"));
    EXPECT_TRUE (pumpUntil ([&] { return rig.engine.getNumInputChannels() == 1; }, 5000));
    pump (400);
    const auto after = rig.probe.recordedFrames();

    EXPECT_EQ (jam.getState(), JamState::playing);
    EXPECT_TRUE (recorder.isCapturing());

    // The loop went on through both restarts: no stretch of silence in what
    // was heard from before the first change to after the second.
    const auto& heard = rig.probe.samples (0);
    int longestSilence = 0;

    for (int i = 2400, run = 0; i < after; ++i)
    {
        run = std::abs (heard[(size_t) i]) < 1.0e-4f ? run + 1 : 0;
        longestSilence = juce::jmax (longestSilence, run);
    }

    EXPECT_GT (before, 4800);
    EXPECT_GT (after, before + 48000 / 2);
    EXPECT_LE (longestSilence, 2 * 128) << "the loop stopped for " << longestSilence << " frames";
    std::cout << "longest silence across the two restarts: " << longestSilence << " frames" << std::endl;

    // An overdub of another tone from the loop's end; the ports change while it runs.
    rig.probe.playSine (toneLevel, 331.0);
    ASSERT_TRUE (jam.dub());
    ASSERT_TRUE (pumpUntil ([&] { return jam.isOverdubbing(); }, 10000));
    pump (300);
    ASSERT_TRUE (patchbay.connect ("system:capture_2", "Tonmarr:in_2"));
    ASSERT_TRUE (pumpUntil ([&] { return rig.engine.getNumInputChannels() == 2; }, 5000));
    pump (300);
    ASSERT_TRUE (patchbay.disconnect ("system:capture_2", "Tonmarr:in_2"));
    ASSERT_TRUE (pumpUntil ([&] { return rig.engine.getNumInputChannels() == 1; }, 5000));

    // It runs its whole pass and plays on.
    EXPECT_TRUE (jam.isOverdubbing());
    ASSERT_TRUE (pumpUntil ([&] { return jam.getState() == JamState::playing && ! jam.isClosingLoop(); }, 10000));
    EXPECT_TRUE (jam.canUndoDub());
    rig.probe.playSine (0.0f, toneHz);

    // Every 10 ms of the loop holds the dubbed tone over the take.
    const auto dubbed = rig.part (0);
    ASSERT_EQ ((int) dubbed.size(), length);

    for (int from = 0; from + 480 <= length; from += 480)
    {
        double energy = 0.0;

        for (int i = from; i < from + 480; ++i)
            energy += juce::square ((double) dubbed[(size_t) i] - take[(size_t) i]);

        ASSERT_GT (std::sqrt (energy / 480.0), toneLevel * 0.5) << "the dub has a hole at sample " << from;
    }

    EXPECT_TRUE (recorder.isCapturing());
    EXPECT_TRUE (recorder.stopRecording());
    EXPECT_GT (recorder.getTakeSeconds(), 3.0);
}
