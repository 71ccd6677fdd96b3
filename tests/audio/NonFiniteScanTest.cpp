// The scan for NaN and infinity that guards every slot's output: a hit in any
// lane of the vector code or its scalar rest, in any channel, and no hit on
// the largest, smallest and signed finite values.

#include "audio/NonFiniteScan.h"
#include <gtest/gtest.h>
#include <limits>

namespace
{
// Runs NonFiniteScan::anyIn over two-channel buffers holding either one bad sample among zeros or
// one finite value throughout, then over empty and null input. The lengths lie on and one to
// either side of 8, 16, 32 and 128, so a block-wise scan meets whole blocks, blocks with a rest,
// and buffers too short for a block.
constexpr int lengths[] = { 1, 3, 7, 8, 9, 15, 16, 17, 31, 32, 33, 64, 127, 128, 129 };

TEST (NonFiniteScan, FindsEveryNonFiniteValueAtEveryPosition)
{
    // Both signs of NaN and of infinity count as hits, so the result must not depend on the sign
    // bit.
    const float bad[] = { std::numeric_limits<float>::quiet_NaN(), -std::numeric_limits<float>::quiet_NaN(),
                          std::numeric_limits<float>::signaling_NaN(),
                          std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity() };

    for (const int n : lengths)
        for (const float value : bad)
            for (int channel = 0; channel < 2; ++channel)
                for (int at = 0; at < n; ++at)
                {
                    // A new buffer for each position leaves no earlier bad value behind: the
                    // sample set below is the only one that can cause the hit.
                    juce::AudioBuffer<float> buffer (2, n);
                    buffer.clear();
                    buffer.setSample (channel, at, value);
                    ASSERT_TRUE (NonFiniteScan::anyIn (buffer)) << "length " << n << ", channel " << channel << ", sample " << at;
                }
}

TEST (NonFiniteScan, PassesFiniteExtremes)
{
    const float good[] = { 0.0f, -0.0f, 1.0f, -1.0f, std::numeric_limits<float>::max(), std::numeric_limits<float>::lowest(),
                           std::numeric_limits<float>::min(), std::numeric_limits<float>::denorm_min(),
                           -std::numeric_limits<float>::denorm_min() };

    for (const int n : lengths)
        for (const float value : good)
        {
            juce::AudioBuffer<float> buffer (2, n);

            // Each sample gets the value, so a scan that added samples up would fail here: max() +
            // max() overflows to infinity although both are finite.
            for (int ch = 0; ch < 2; ++ch)
                juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), value, n);

            EXPECT_FALSE (NonFiniteScan::anyIn (buffer)) << "length " << n << ", value " << value;
        }
}

TEST (NonFiniteScan, EmptyBuffersHoldNothing)
{
    juce::AudioBuffer<float> none (2, 0), noChannels (0, 128);
    EXPECT_FALSE (NonFiniteScan::anyIn (none));
    EXPECT_FALSE (NonFiniteScan::anyIn (noChannels));
    // The count is 16, not 0, so the null pointer itself has to give the answer.
    EXPECT_FALSE (NonFiniteScan::anyIn (nullptr, 16));
}
}
