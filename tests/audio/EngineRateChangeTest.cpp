// A device that starts again at another rate while the recorder holds a
// take: the take is converted on a thread of its own, so the message thread
// (where the device starts) never stops for long, and afterwards the take
// plays at the new rate as it sounded before.

#include "audio/AudioEngine.h"
#include "sources/DrumKitBank.h"
#include "sources/TakeFile.h"
#include "support/FakeAudioDevice.h"
#include "support/TestSupport.h"
#include <gtest/gtest.h>
#include <cmath>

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
    constexpr double before = 48000.0, after = 44100.0;
    const auto file = profile / "take.wav";
    {
        juce::AudioBuffer<float> tone (2, (int) (300.0 * before));

        for (int i = 0; i < tone.getNumSamples(); ++i)
            tone.setSample (0, i, 0.5f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 1000.0 * i / before));

        tone.copyFrom (1, 0, tone, 0, 0, tone.getNumSamples());
        ASSERT_EQ (TakeFile::writeWav (file, tone, before), "");
    }

    FakeAudioDevice at48 (2, 2, 128, before), at44 (2, 2, 128, after);
    engine.audioDeviceAboutToStart (&at48);
    auto& recorder = engine.getRecorder();
    ASSERT_TRUE (recorder.loadTake (file));
    ASSERT_NEAR (recorder.getTakeSeconds(), 300.0, 0.01);

    // The drum kits at the new rate are made ahead here (held while the
    // test runs): this test measures what the take costs the device start.
    const auto kits = DrumKitBank::loadAhead (after).get();

    // The device starts again at 44.1 kHz.
    const StallMeter meter;
    engine.audioDeviceStopped();
    const auto start = juce::Time::getMillisecondCounterHiRes();
    engine.audioDeviceAboutToStart (&at44);
    const auto startMs = juce::Time::getMillisecondCounterHiRes() - start;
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

    juce::AudioBuffer<float> in (2, 128), out (2, 128), heard (1, 128 * 100);
    in.clear();

    for (int b = 0; b < 100; ++b)
    {
        engine.audioDeviceIOCallbackWithContext (in.getArrayOfReadPointers(), 2, out.getArrayOfWritePointers(), 2, 128, {});
        heard.copyFrom (0, b * 128, out, 0, 0, 128);
    }

    EXPECT_GT (heard.getMagnitude (0, 0, heard.getNumSamples()), 0.05f);
    EXPECT_NEAR (crossingFrequency (heard.getReadPointer (0) + 2048, heard.getNumSamples() - 2048, after), 1000.0, 2.0);
    engine.audioDeviceStopped();
}
