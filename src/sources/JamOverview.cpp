/*
 * Folds the samples of a part into a fixed number of peak bins by their position in the part, and
 * spreads those bins over the number of peaks a caller asks for. Writing the same stretch again
 * can only raise a bin.
 */
#include "sources/JamOverview.h"
#include <juce_core/juce_core.h>
#include <cmath>

void JamOverview::clear (int part) noexcept
{
    for (auto& bin : bins[(size_t) (part != 0 ? 1 : 0)])
        bin.store (0.0f, std::memory_order_relaxed);
}

void JamOverview::update (int part, int start, const float* inL, const float* inR, int n, int total) noexcept
{
    total = juce::jmax (total, 1);
    auto& partBins = bins[(size_t) (part != 0 ? 1 : 0)];
    int currentBin = -1;
    float peak = 0.0f;

    auto flush = [&]
    {
        if (currentBin >= 0 && peak > partBins[(size_t) currentBin].load (std::memory_order_relaxed))
            partBins[(size_t) currentBin].store (peak, std::memory_order_relaxed);
    };

    for (int k = 0; k < n; ++k)
    {
        const long long position = (long long) start + k;

        if (position < 0 || position >= total)
            continue;

        // Sample 48000 of 96000 falls in bin 256; the 64-bit product cannot overflow on long
        // parts.
        const int bin = juce::jlimit (0, overviewBins - 1, (int) (position * overviewBins / total));

        if (bin != currentBin)
        {
            flush();
            currentBin = bin;
            peak = 0.0f;
        }

        peak = juce::jmax (peak, std::abs (inL[k]), std::abs (inR[k]));
    }

    flush();
}

void JamOverview::peaks (int part, int used, float* out, int count) const noexcept
{
    const auto& partBins = bins[(size_t) (part != 0 ? 1 : 0)];

    for (int i = 0; i < count; ++i)
    {
        // With 512 bins and 100 peaks, the first peak covers bins 0 to 4. With fewer bins than
        // peaks each peak still reads one bin, so neighbours repeat; with none used, all are 0.
        const int from = i * used / count;
        const int to = juce::jmin (used, juce::jmax (from + 1, (i + 1) * used / count));
        float peak = 0.0f;

        for (int b = from; b < to; ++b)
            peak = juce::jmax (peak, partBins[(size_t) b].load (std::memory_order_relaxed));

        out[i] = juce::jlimit (0.0f, 1.0f, peak);
    }
}
