// Where a take or an overdub closes its loop, driven offline as the engine
// drives the looper, with tones whose period does not divide the loop: the
// loop's start is blended with what the player played after its end, so the
// wrap runs on without a step, a dub from mid-loop fades in and out where it
// starts and ends, and material that already wraps cleanly is left as it was.

#include "JamRig.h"
#include "sources/JamLoopSeam.h"
#include <gtest/gtest.h>

using jamtest::Rig;

namespace
{
    constexpr double rate = 48000.0;
    const int fade = JamLoopSeam::fadeLengthFor (rate);

    float tone (juce::int64 t, double hz, float level = 0.3f)
    {
        return level * (float) std::sin (2.0 * juce::MathConstants<double>::pi * hz * (double) t / rate);
    }

    float largestStep (const float* samples, int from, int to)
    {
        float largest = 0.0f;

        for (int i = from + 1; i < to; ++i)
            largest = juce::jmax (largest, std::abs (samples[i] - samples[i - 1]));

        return largest;
    }

    // The step from the loop's last sample into its first.
    float wrapStep (const float* samples, int length)
    {
        return std::abs (samples[0] - samples[length - 1]);
    }

    void plainLoops (Rig& rig)
    {
        rig.jam.setLoopLevelDb (0.0f);
        rig.jam.setPartDrums (0, false);
        rig.jam.setPartDrums (1, false);
        ASSERT_TRUE (rig.jam.setTwoParts (false));
    }

    bool runUntilClosed (Rig& rig)
    {
        for (int i = 0; i < 100 && rig.jam.isClosingLoop(); ++i)
            rig.run (rig.block);

        return ! rig.jam.isClosingLoop();
    }
}

TEST (JamLoopSeam, TheFadesSumToOneAndLastAFewMilliseconds)
{
    EXPECT_EQ (fade, 192);
    EXPECT_EQ (JamLoopSeam::fadeLengthFor (44100.0), 176);

    for (int k = 0; k < fade; ++k)
    {
        EXPECT_EQ (JamLoopSeam::fadeInGain (k, fade) + JamLoopSeam::fadeOutGain (k, fade), 1.0f);
        EXPECT_GT (JamLoopSeam::fadeInGain (k, fade), k > 0 ? JamLoopSeam::fadeInGain (k - 1, fade) : 0.0f);
    }

    EXPECT_EQ (JamLoopSeam::fadeInGain (fade, fade), 1.0f);
}

TEST (JamLoopSeam, ASyncTakeRunsFromItsEndIntoWhatCameAfterIt)
{
    Rig rig (rate, 128);
    plainLoops (rig);
    rig.input = [] (juce::int64 t, int c) { return tone (t, c == 0 ? 217.3 : 331.7); };
    rig.jam.setPartBars (0, 1);
    ASSERT_TRUE (rig.jam.record());
    const auto asked = rig.now;
    ASSERT_TRUE (rig.runUntilState (JamState::playing, 4.0));
    const auto end = rig.now;
    ASSERT_TRUE (runUntilClosed (rig));

    const int length = rig.jam.getPartLoopLength (0);
    ASSERT_EQ (length, 96000);

    for (int c = 0; c < 2; ++c)
    {
        SCOPED_TRACE ("channel " + juce::String (c));
        const float* part = rig.jam.getPartSamples (0, c);

        // The take began at the first loud block: find it past the blend.
        juce::int64 start = -1;
        for (auto t = asked; t < end && start < 0; ++t)
            if (part[fade] == rig.input (t + fade, c) && part[fade + 1] == rig.input (t + fade + 1, c))
                start = t;
        ASSERT_GE (start, 0);

        for (int k = 0; k < length; ++k)
        {
            const float expected = k < fade ? rig.input (start + k, c) * JamLoopSeam::fadeInGain (k, fade)
                                                  + rig.input (start + length + k, c) * JamLoopSeam::fadeOutGain (k, fade)
                                            : rig.input (start + k, c);
            ASSERT_EQ (part[k], expected) << k;
        }

        const float inside = largestStep (part, 0, length);
        EXPECT_LE (wrapStep (part, length), inside * 1.5f);
    }

    // What plays is the loop as it is stored, from the first pass on: it
    // starts where the take ended.
    juce::int64 start = -1;
    const float* left = rig.jam.getPartSamples (0, 0);
    for (auto t = asked; t < end && start < 0; ++t)
        if (left[fade] == rig.input (t + fade, 0) && left[fade + 1] == rig.input (t + fade + 1, 0))
            start = t;
    ASSERT_GE (start, 0);
    rig.run (2 * length);
    for (int k = 0; k < 2 * length; ++k)
        ASSERT_EQ (rig.out.getSample (0, (int) (start + length + k)), left[k % length]) << k;
}

TEST (JamLoopSeam, MaterialThatWrapsCleanlyIsLeftAsItWas)
{
    // 120 whole cycles in a bar: the input after the end is the loop's start.
    Rig rig (rate, 96);
    plainLoops (rig);
    rig.input = [] (juce::int64 t, int) { return tone (t, 60.0); };
    rig.jam.setPartBars (0, 1);
    ASSERT_TRUE (rig.jam.record());
    ASSERT_TRUE (rig.runUntilState (JamState::playing, 4.0));
    ASSERT_TRUE (runUntilClosed (rig));

    const float* part = rig.jam.getPartSamples (0, 0);
    const int length = rig.jam.getPartLoopLength (0);
    juce::int64 start = 0;
    while (std::abs (part[fade] - tone (start + fade, 60.0)) > 1.0e-6f
           || std::abs (part[fade + 1] - tone (start + fade + 1, 60.0)) > 1.0e-6f)
        ++start;

    for (int k = 0; k < length; k += 7)
        ASSERT_NEAR (part[k], tone (start + k, 60.0), 1.0e-6f) << k;
}

TEST (JamLoopSeam, ALooperDubFromMidLoopFadesInWhereItStartsAndOutWhereItEnds)
{
    Rig rig (rate, 128);
    plainLoops (rig);
    ASSERT_TRUE (rig.jam.setLooperMode (true, 0.0));
    rig.input = [] (juce::int64 t, int) { return tone (t, 217.3); };

    // A free take of about 1.3 s, closed with PLAY.
    ASSERT_TRUE (rig.jam.record());
    rig.run (62400);
    ASSERT_TRUE (rig.jam.togglePlay());
    ASSERT_TRUE (rig.runUntilState (JamState::playing, 1.0));
    ASSERT_TRUE (runUntilClosed (rig));
    const int length = rig.jam.getPartLoopLength (0);
    const std::vector<float> take (rig.jam.getPartSamples (0, 0), rig.jam.getPartSamples (0, 0) + length);
    EXPECT_LE (wrapStep (take.data(), length), largestStep (take.data(), 0, length) * 1.5f);

    // Another tone dubbed from mid-loop for one and a half passes.
    rig.run (length / 3);
    rig.input = [] (juce::int64 t, int) { return tone (t, 331.7); };
    ASSERT_TRUE (rig.jam.dub());
    ASSERT_TRUE (rig.jam.isOverdubbing());
    rig.run (length * 3 / 2);
    ASSERT_TRUE (rig.jam.togglePlay());
    rig.run (rig.block);
    ASSERT_TRUE (runUntilClosed (rig));
    rig.input = nullptr;

    // The layer the dub left ramps in and out: nowhere a step larger than the tone's own.
    const float* part = rig.jam.getPartSamples (0, 0);
    std::vector<float> layer ((size_t) length);
    for (int k = 0; k < length; ++k)
        layer[(size_t) k] = part[k] - take[(size_t) k];

    const float toneStep = 0.3f * 2.0f * juce::MathConstants<float>::pi * 331.7f / (float) rate;
    EXPECT_LE (largestStep (layer.data(), 0, length), toneStep * 1.5f);
    EXPECT_LE (wrapStep (layer.data(), length), toneStep * 1.5f);
    EXPECT_GT (*std::max_element (layer.begin(), layer.end()), 0.25f) << "the dub is in";

    // Undo gives the take back as it was.
    ASSERT_TRUE (rig.jam.undoDub());
    for (int k = 0; k < length; ++k)
        ASSERT_EQ (rig.jam.getPartSamples (0, 0)[k], take[(size_t) k]) << k;
}

TEST (JamLoopSeam, ATakeThatRunsIntoItsOwnDubIsClosedInTheUndoCopyToo)
{
    Rig rig (rate, 128);
    plainLoops (rig);
    ASSERT_TRUE (rig.jam.setLooperMode (true, 0.0));
    rig.jam.setRecEndsWithDub (true);
    rig.input = [] (juce::int64 t, int) { return tone (t, 217.3); };

    ASSERT_TRUE (rig.jam.record());
    rig.run (50000);
    ASSERT_TRUE (rig.jam.togglePlay());
    rig.run (rig.block);
    ASSERT_TRUE (rig.jam.isOverdubbing());
    const int length = rig.jam.getPartLoopLength (0);
    rig.run (length / 2);
    ASSERT_TRUE (rig.jam.togglePlay());
    rig.run (rig.block);
    ASSERT_TRUE (runUntilClosed (rig));

    // Without the dub the take wraps into what was played after it.
    ASSERT_TRUE (rig.jam.undoDub());
    const float* take = rig.jam.getPartSamples (0, 0);
    ASSERT_EQ (rig.jam.getPartLoopLength (0), length);
    EXPECT_LE (wrapStep (take, length), largestStep (take, 0, length) * 1.5f);
}
