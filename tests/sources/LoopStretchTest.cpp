// The loop stretch: exact lengths, the copy and interpolation paths, pitch
// kept when a loop is made longer or shorter in either channel alone.

#include "sources/LoopStretch.h"
#include "sources/SourcesTestAudio.h"
#include <gtest/gtest.h>
#include <cmath>

namespace
{
    std::vector<float> ramp (int n)
    {
        std::vector<float> v ((size_t) n);
        for (int i = 0; i < n; ++i)
            v[(size_t) i] = 0.1f + 0.8f * (float) i / (float) n;
        return v;
    }
}

TEST (LoopStretch, EqualLengthsCopyShortSourcesInterpolateAndMonoFillsBothChannels)
{
    struct Case { int from, to; };

    for (const auto& c : { Case { 48000, 48000 }, Case { 63, 100 }, Case { 1, 5 }, Case { 64, 100 },
                           Case { 200, 90 }, Case { 5000, 7000 } })
    {
        const auto source = ramp (c.from);
        // One extra sample each: nothing past destLength is written.
        std::vector<float> left ((size_t) c.to + 1, 9.0f), right ((size_t) c.to + 1, 9.0f);

        ASSERT_TRUE (LoopStretch::timeStretch (source.data(), nullptr, c.from, left.data(), right.data(), c.to)) << c.from;
        EXPECT_EQ (left[(size_t) c.to], 9.0f);
        EXPECT_EQ (right[(size_t) c.to], 9.0f);

        for (int i = 0; i < c.to; ++i)
        {
            ASSERT_EQ (left[(size_t) i], right[(size_t) i]) << c.from << " -> " << c.to << " at " << i;
            ASSERT_TRUE (std::isfinite (left[(size_t) i]));
        }

        if (c.from == c.to)
        {
            for (int i = 0; i < c.to; ++i)
                ASSERT_EQ (left[(size_t) i], source[(size_t) i]);
        }
        else if (c.from < LoopStretch::minWindowedLength)
        {
            // Linear interpolation from the first sample to the last.
            for (int i = 0; i < c.to; ++i)
            {
                const double position = (double) (c.from - 1) * i / std::max (c.to - 1, 1);
                const int index = (int) position;
                const double fraction = position - index;
                const double expected = (1.0 - fraction) * source[(size_t) index]
                                      + fraction * source[(size_t) std::min (index + 1, c.from - 1)];
                ASSERT_NEAR (left[(size_t) i], expected, 1e-6) << c.from << " -> " << c.to << " at " << i;
            }
        }
        else
        {
            // The windowed path: a ramp stays between its ends, and the loop
            // starts on its first sample (no dropout at the loop point).
            EXPECT_NEAR (left[0], source[0], 1e-6);

            for (int i = 0; i < c.to; ++i)
                ASSERT_TRUE (left[(size_t) i] >= 0.09f && left[(size_t) i] <= 0.91f) << left[(size_t) i];
        }
    }

    float out[4] {};
    const auto source = ramp (100);
    EXPECT_FALSE (LoopStretch::timeStretch (nullptr, nullptr, 100, out, nullptr, 4));
    EXPECT_FALSE (LoopStretch::timeStretch (source.data(), nullptr, 100, nullptr, nullptr, 4));
    EXPECT_FALSE (LoopStretch::timeStretch (source.data(), nullptr, 0, out, nullptr, 4));
    EXPECT_FALSE (LoopStretch::timeStretch (source.data(), nullptr, 100, out, nullptr, 0));

    // Asked to stop, a long stretch ends early and says so.
    const auto longSource = ramp (48000);
    std::vector<float> longOut (60000);
    int asked = 0;
    EXPECT_FALSE (LoopStretch::timeStretch (longSource.data(), nullptr, 48000, longOut.data(), nullptr, 60000,
                                            [&] { return ++asked < 3; }));
    EXPECT_EQ (asked, 3);
}

TEST (LoopStretch, AStretchedToneKeepsItsPitchInEitherChannelAlone)
{
    const double rate = 48000.0;
    const int n = (int) (4.0 * rate);

    for (double ratio : { 0.8, 0.97, 1.05, 1.25 })
        for (int channel : { 0, 1 })
            for (double hz : { 82.41, 196.0, 440.0 })
            {
                // The tone in one channel, the other silent.
                const auto tone = sourcestest::sine (1, n, hz, rate, 0.4f);
                std::vector<float> silent ((size_t) n, 0.0f);
                const float* source[2] = { channel == 0 ? tone.getReadPointer (0) : silent.data(),
                                           channel == 1 ? tone.getReadPointer (0) : silent.data() };
                const int target = (int) std::lround (n * ratio);
                std::vector<float> left ((size_t) target), right ((size_t) target);

                ASSERT_TRUE (LoopStretch::timeStretch (source[0], source[1], n, left.data(), right.data(), target));

                const auto& heard = channel == 0 ? left : right;
                const double measured = sourcestest::zeroCrossingFrequency (heard.data(), target / 10, target - target / 10, rate);
                EXPECT_NEAR (1200.0 * std::log2 (measured / hz), 0.0, 5.0)
                    << hz << " Hz in channel " << channel << " stretched by " << ratio;

                // The level holds: no frame was laid out of phase with the one before.
                const double level = sourcestest::toneAmplitude (heard.data(), target / 2, 8192, hz, rate);
                EXPECT_NEAR (level, 0.4, 0.04) << hz << " Hz in channel " << channel << " stretched by " << ratio;
            }
}
