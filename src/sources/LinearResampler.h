#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <cmath>

// Carries a buffer's audio to another device rate by linear interpolation:
// what the recorder and the jam looper do with their takes and loops when
// the device starts at a new rate.
namespace LinearResampler
{
    inline bool isUsableRate (double rate)
    {
        return std::isfinite (rate) && rate > 0.0;
    }

    // The length n samples have at another rate, within [0, cap].
    inline int resampledLength (int n, double from, double to, int cap)
    {
        if (n < 1 || cap < 1 || ! isUsableRate (from) || ! isUsableRate (to))
            return 0;

        const double x = (double) n * to / from;

        if (! std::isfinite (x) || x >= (double) cap)
            return cap;

        return juce::jlimit (0, cap, (int) std::round (x));
    }

    // Fills a zeroed buffer of cap samples with n source samples at another
    // rate; a plain copy at the same rate.
    inline void resampleInto (float* destination, const float* source, int n, double from, double to, int cap)
    {
        const int count = resampledLength (n, from, to, cap);

        if (count <= 0 || source == nullptr || destination == nullptr)
            return;

        if (from == to)
        {
            juce::FloatVectorOperations::copy (destination, source, count);
            return;
        }

        const double step = from / to;

        for (int i = 0; i < count; ++i)
        {
            const double x = (double) i * step;
            const int a = juce::jmin ((int) x, n - 1);
            const int b = juce::jmin (a + 1, n - 1);
            destination[i] = source[a] + (source[b] - source[a]) * (float) (x - (double) a);
        }
    }
}
