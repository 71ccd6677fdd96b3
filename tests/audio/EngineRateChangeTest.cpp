// A device that starts again at another rate while the recorder holds a
// take or the jam looper holds loops: they are converted on threads of their
// own, and the new rate's drum kits are made on one, so the message thread
// (where the device starts) never stops for long, and afterwards the take
// and the loops play at the new rate as they sounded before.

#include "audio/AudioEngine.h"
#include "jam/JamPartDisplay.h"
#include "sources/DrumKitBank.h"
#include "sources/TakeFile.h"
#include "support/FakeAudioDevice.h"
#include "support/TestSupport.h"
#include <gtest/gtest.h>
#include <atomic>
#include <cmath>
#include <thread>

using namespace testsupport;

namespace
{
    // The frequency of a tone from its zero crossings.
    double crossingFrequency (const float* x, int n, double rate)
    {
        int first = -1, last = -1, crossings = 0;

        for (int i = 1; i < n; ++i)
        {
            if ((x[i - 1] < 0.0f) != (x[i] < 0.0f))
            {
                if (first < 0)
                    first = i;

                last = i;
                ++crossings;
            }
        }

        return crossings > 1 ? 0.5 * (crossings - 1) * rate / (last - first) : 0.0;
    }

    constexpr double before = 48000.0, after = 44100.0;

    // A 1 kHz tone at half scale on both channels.
    juce::AudioBuffer<float> toneOf (double seconds, double rate)
    {
        juce::AudioBuffer<float> tone (2, (int) (seconds * rate));

        for (int i = 0; i < tone.getNumSamples(); ++i)
            tone.setSample (0, i, 0.5f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 1000.0 * i / rate));

        tone.copyFrom (1, 0, tone, 0, 0, tone.getNumSamples());
        return tone;
    }

    // What the engine plays over 100 blocks of silent input, left channel.
    juce::AudioBuffer<float> listen (AudioEngine& engine)
    {
        juce::AudioBuffer<float> in (2, 128), out (2, 128), heard (1, 128 * 100);
        in.clear();

        for (int b = 0; b < 100; ++b)
        {
            engine.audioDeviceIOCallbackWithContext (in.getArrayOfReadPointers(), 2, out.getArrayOfWritePointers(), 2, 128, {});
            heard.copyFrom (0, b * 128, out, 0, 0, 128);
        }

        return heard;
    }

    // Runs the body while a thread calls the engine back as a device does:
    // the looper's commands are taken by the audio thread.
    template <typename Body>
    auto whileCalledBack (AudioEngine& engine, Body&& body)
    {
        std::atomic<bool> running { true };
        std::thread device ([&]
        {
            juce::AudioBuffer<float> in (2, 128), out (2, 128);
            in.clear();

            while (running.load())
            {
                engine.audioDeviceIOCallbackWithContext (in.getArrayOfReadPointers(), 2, out.getArrayOfWritePointers(), 2, 128, {});
                std::this_thread::sleep_for (std::chrono::milliseconds (1));
            }
        });

        const auto result = body();
        running = false;
        device.join();
        return result;
    }

    // Stops the device and starts it again as the one given; the start's milliseconds.
    double restartAt (AudioEngine& engine, FakeAudioDevice& device)
    {
        engine.audioDeviceStopped();
        const auto start = juce::Time::getMillisecondCounterHiRes();
        engine.audioDeviceAboutToStart (&device);
        return juce::Time::getMillisecondCounterHiRes() - start;
    }

    // The longest the message thread went without running a 5 ms timer.
    struct StallMeter : juce::Timer
    {
        StallMeter()                  { last = juce::Time::getMillisecondCounterHiRes(); startTimer (5); }
        void timerCallback() override
        {
            const auto now = juce::Time::getMillisecondCounterHiRes();
            longest = juce::jmax (longest, now - last);
            last = now;
        }
        double last = 0.0, longest = 0.0;
    };
}

TEST (EngineRateChange, AFiveMinuteTakeIsConvertedOffTheMessageThreadAndPlaysAfterwards)
{
    TempFolder profile;
    AudioEngine engine (profile.get());
    engine.start();
    engine.getDeviceManager().closeAudioDevice();

    // Five minutes of a 1 kHz tone at 48 kHz, kept as the take.
    const auto file = profile / "take.wav";
    ASSERT_EQ (TakeFile::writeWav (file, toneOf (300.0, before), before), "");

    FakeAudioDevice at48 (2, 2, 128, before), at44 (2, 2, 128, after);
    engine.audioDeviceAboutToStart (&at48);
    auto& recorder = engine.getRecorder();
    ASSERT_TRUE (recorder.loadTake (file));
    ASSERT_NEAR (recorder.getTakeSeconds(), 300.0, 0.01);

    // The device starts again at 44.1 kHz.
    const StallMeter meter;
    const auto startMs = restartAt (engine, at44);
    EXPECT_LT (startMs, 50.0);
    EXPECT_TRUE (recorder.isConverting());
    EXPECT_FALSE (recorder.play());   // declined while it converts
    ASSERT_TRUE (pumpUntil ([&] { return ! recorder.isConverting(); }, 60000));
    pumpUntil ([] { return false; }, 20);
    EXPECT_LT (meter.longest, 50.0) << "the device start took " << startMs << " ms";

    // It plays converted: five minutes at the new rate, the same tone.
    EXPECT_NEAR (recorder.getTakeSeconds(), 300.0, 0.01);
    engine.setOutputMuted (false);
    ASSERT_TRUE (recorder.play());

    const auto heard = listen (engine);
    EXPECT_GT (heard.getMagnitude (0, 0, heard.getNumSamples()), 0.05f);
    EXPECT_NEAR (crossingFrequency (heard.getReadPointer (0) + 2048, heard.getNumSamples() - 2048, after), 1000.0, 2.0);
    engine.audioDeviceStopped();
}

TEST (EngineRateChange, JamLoopsAreConvertedOffTheMessageThreadAndPlayAfterwards)
{
    TempFolder profile;
    AudioEngine engine (profile.get());
    engine.start();
    engine.getDeviceManager().closeAudioDevice();

    FakeAudioDevice at48 (2, 2, 128, before), at44 (2, 2, 128, after);
    engine.audioDeviceAboutToStart (&at48);
    auto& jam = engine.getRiffRecorder();

    // Both parts hold almost a minute of the tone, the most a part holds.
    constexpr double seconds = 59.5;
    const auto tone = toneOf (seconds, before);

    ASSERT_TRUE (whileCalledBack (engine, [&]
    {
        bool done = jam.activate() && jam.setLooperMode (true, 120.0) && jam.setTwoParts (true);

        for (int part = 0; part < 2 && done; ++part)
        {
            done = jam.replacePartAudio (part, tone.getReadPointer (0), tone.getReadPointer (1), tone.getNumSamples(), 4);
            jam.setPartDrums (part, false);
        }

        return done;
    }));

    // The device starts again at 44.1 kHz; nothing was made ahead for it.
    const StallMeter meter;
    const auto startMs = restartAt (engine, at44);
    EXPECT_LT (startMs, 50.0);
    EXPECT_TRUE (jam.isConverting());
    // The parts say so (read while it still converts).
    const auto word = JamPartDisplay::of (jam, 1).stateWord();
    if (jam.isConverting())
        EXPECT_EQ (word, "CONVERTING");
    // The drums play the new rate's kits once made, never the old ones.
    const auto& kits = engine.getMetronome().getDrumBank();
    EXPECT_NE (kits.getLoadedRate(), before);
    EXPECT_FALSE (whileCalledBack (engine, [&] { return jam.play(); }));   // declined while it converts
    ASSERT_TRUE (pumpUntil ([&] { return ! jam.isConverting(); }, 60000));
    pumpUntil ([] { return false; }, 20);
    EXPECT_LT (meter.longest, 50.0) << "the device start took " << startMs << " ms";
    ASSERT_TRUE (pumpUntil ([&] { return ! kits.isLoading(); }, 10000));
    EXPECT_EQ (kits.getLoadedRate(), after);

    // Each part keeps its duration and plays converted: the same tone.
    for (int part = 0; part < 2; ++part)
    {
        EXPECT_NEAR (jam.getPartRecordedSeconds (part), seconds, 0.001);
        EXPECT_EQ (jam.getPartLoopLength (part), (int) std::lround (tone.getNumSamples() * after / before));
    }

    engine.setOutputMuted (false);
    ASSERT_TRUE (whileCalledBack (engine, [&] { return jam.play(); }));
    const auto heard = listen (engine);
    EXPECT_GT (heard.getMagnitude (0, 0, heard.getNumSamples()), 0.05f);
    EXPECT_NEAR (crossingFrequency (heard.getReadPointer (0) + 2048, heard.getNumSamples() - 2048, after), 1000.0, 2.0);
    engine.audioDeviceStopped();
}
