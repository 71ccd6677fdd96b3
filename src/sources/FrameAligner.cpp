/*
 * Slides a template over a stretch of the input and scores each position by correlation divided by
 * the root of the candidate's energy. search() clips the range to the input, then either scans it
 * directly or lets coarseSearch() pick a position on an eight-sample grid for fineSearch() to
 * refine. Energies are carried along from one candidate to the next instead of being summed anew.
 * The scratch buffers are overwritten by the next search, so one aligner serves one thread at a
 * time.
 */
#include "sources/FrameAligner.h"
#include "sources/VectorSums.h"
#include <algorithm>
#include <cmath>

namespace
{
// Keeps the division finite over silence, where the energy is 0 and the score then comes out as 0.
constexpr double energyFloor = 1.0e-9;

// Coarse templates shorter than this say too little to be worth a pass.
constexpr int minimumCoarseLength = 16;
}

int FrameAligner::rangeFor (double sampleRate)
{
    // At 48000 Hz this gives 48000 / 40 / 2 = 600 samples to either side.
    return std::max (256, (int) std::ceil (sampleRate / lowestNoteHz / 2.0));
}

// Without a right channel the left one is scored twice, so the scoring loops need no case for
// mono.
FrameAligner::FrameAligner (const float* left, const float* right, int n, int templateLength, int searchRange)
    : channels { left, right != nullptr ? right : left },
      numSamples (n),
      length (std::max (1, templateLength)),
      range (std::max (0, searchRange)),
      coarseLength (length / decimation)
{
    if (coarseLength >= minimumCoarseLength)
        for (int c = 0; c < 2; ++c)
        {
            coarseTemplate[c].resize ((size_t) coarseLength);
            coarseRegion[c].resize ((size_t) (2 * range / decimation + 1 + coarseLength));
        }

    // Room for the wider of the two calls in search(): the range plus one neighbour at each end,
    // or one coarse step to either side of the coarse winner.
    fineScores.resize ((size_t) (2 * std::max (range + 1, decimation) + 1));
}

int FrameAligner::find (int templateStart, int nominal, int lastStart) noexcept
{
    return search (templateStart, nominal, lastStart, false).start;
}

FrameAligner::Match FrameAligner::findBetweenSamples (int templateStart, int nominal, int lastStart) noexcept
{
    return search (templateStart, nominal, lastStart, true);
}

FrameAligner::Match FrameAligner::search (int templateStart, int nominal, int lastStart, bool beyondRange) noexcept
{
    const int low = std::max (0, nominal - range);
    const int high = std::min (nominal + range, lastStart);

    if (low >= high)
        return { low == high ? low : nominal, 0.0f };

    // Placing the match between samples needs the peak with a start on
    // either side, so the fine pass may then look past the range, as far as
    // the input allows: a peak just outside it is better than the range's
    // end, which lies up to a coarse step off the peak.
    const int fineLow = beyondRange ? 0 : low;
    const int fineHigh = beyondRange ? lastStart : high;

    if (coarseLength >= minimumCoarseLength && high - low > 4 * decimation)
    {
        const int best = coarseSearch (templateStart, low, high);
        return fineSearch (templateStart, std::max (fineLow, best - decimation), std::min (fineHigh, best + decimation));
    }

    return fineSearch (templateStart, std::max (fineLow, low - 1), std::min (fineHigh, high + 1));
}

int FrameAligner::coarseSearch (int templateStart, int low, int high) noexcept
{
    const int candidates = (high - low) / decimation + 1;
    // The windows of neighbouring candidates overlap, so the region is one template plus one block
    // for each further candidate; it stays within the samples of the candidate at high.
    const int regionLength = candidates - 1 + coarseLength;

    for (int c = 0; c < 2; ++c)
    {
        VectorSums::sumsOfEight (channels[c] + templateStart, coarseLength, coarseTemplate[c].data());
        VectorSums::sumsOfEight (channels[c] + low, regionLength, coarseRegion[c].data());
    }

    const float* r0 = coarseRegion[0].data();
    const float* r1 = coarseRegion[1].data();
    double energy = (double) VectorSums::dot (r0, r0, coarseLength) + (double) VectorSums::dot (r1, r1, coarseLength);
    double bestScore = -1.0e100;
    int best = 0;

    for (int u = 0; u < candidates; ++u)
    {
        const double d = (double) VectorSums::dot (r0 + u, coarseTemplate[0].data(), coarseLength)
                       + (double) VectorSums::dot (r1 + u, coarseTemplate[1].data(), coarseLength);
        const double score = d / std::sqrt (std::max (0.0, energy) + energyFloor);

        if (score > bestScore)
        {
            bestScore = score;
            best = u;
        }

        if (u + 1 < candidates)
        {
            // Moving one block on adds the block that enters the window and drops the one that
            // leaves it. Rounding can push the running sum just below 0, hence the max in the
            // score.
            const int out = u, in = u + coarseLength;
            energy += (double) r0[in] * r0[in] + (double) r1[in] * r1[in]
                    - (double) r0[out] * r0[out] - (double) r1[out] * r1[out];
        }
    }

    return low + best * decimation;
}

FrameAligner::Match FrameAligner::fineSearch (int templateStart, int low, int high) noexcept
{
    const float* x0 = channels[0];
    const float* x1 = channels[1];
    const float* t0 = x0 + templateStart;
    const float* t1 = x1 + templateStart;

    double energy = (double) VectorSums::dot (x0 + low, x0 + low, length)
                  + (double) VectorSums::dot (x1 + low, x1 + low, length);
    double bestScore = -1.0e100;
    int best = low;

    for (int k = low; k <= high; ++k)
    {
        const double d = (double) VectorSums::dot (x0 + k, t0, length) + (double) VectorSums::dot (x1 + k, t1, length);
        const double score = d / std::sqrt (std::max (0.0, energy) + energyFloor);
        fineScores[(size_t) (k - low)] = score;

        if (score > bestScore)
        {
            bestScore = score;
            best = k;
        }

        if (k < high)
        {
            const int in = k + length;
            energy += (double) x0[in] * x0[in] + (double) x1[in] * x1[in]
                    - (double) x0[k] * x0[k] - (double) x1[k] * x1[k];
        }
    }

    if (best == low || best == high)
        return { best, 0.0f };

    const double before = fineScores[(size_t) (best - 1 - low)], after = fineScores[(size_t) (best + 1 - low)];
    // Scores of 0.8, 1.0 and 0.9 give a curvature of -0.3 and a fraction of 0.5 * -0.1 / -0.3 =
    // 0.17, towards the better neighbour.
    const double curvature = before - 2.0 * bestScore + after;

    // Written as a negation so that a NaN from a neighbour's score, like a flat top, ends here.
    if (! (curvature < 0.0))
        return { best, 0.0f };

    return { best, (float) std::clamp (0.5 * (before - after) / curvature, -0.5, 0.5) };
}
