/*
 * Tabulates normalised windowed-sinc kernels once, blends two neighbouring rows into the kernel
 * for a fraction, and slides that kernel over the input. The result of setFraction() stays in
 * force for the reads after it. At a fraction of exactly 0 the kernel is left stale and read()
 * copies samples instead, so both methods have to test for 0 alike.
 */
#include "sources/FractionalDelay.h"
#include "sources/KaiserWindow.h"
#include "sources/VectorSums.h"
#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
constexpr int reachBefore = FractionalDelay::taps / 2 - 1;
constexpr double kaiserBeta = 10.0;
}

FractionalDelay::FractionalDelay (int maxCount)
    : table ((size_t) (steps + 1) * taps),
      padded ((size_t) (std::max (0, maxCount) + taps))
{
    // Tap t weighs the sample (t - reachBefore) after the read position.
    constexpr double pi = 3.14159265358979323846;
    // Half a tap beyond taps / 2, so that the furthest tap, u = 16 + 0.5 at delay -0.5, lands on
    // the window's edge and not outside it.
    const double reach = taps / 2 + 0.5;
    const KaiserWindow window (kaiserBeta);

    for (int r = 0; r <= steps; ++r)
    {
        const double delay = -0.5 + (double) r / steps;
        double weights[taps], sum = 0.0;

        for (int t = 0; t < taps; ++t)
        {
            const double u = (t - reachBefore) - delay;
            const double sinc = std::abs (u) < 1.0e-12 ? 1.0 : std::sin (pi * u) / (pi * u);
            weights[t] = sinc * window (u / reach);
            sum += weights[t];
        }

        // Unit gain at DC.
        for (int t = 0; t < taps; ++t)
            table[(size_t) (r * taps + t)] = (float) (weights[t] / sum);
    }
}

void FractionalDelay::setFraction (float newFraction) noexcept
{
    fraction = std::clamp (newFraction, -0.5f, 0.5f);

    if (fraction == 0.0f)
        return;

    const float position = (fraction + 0.5f) * (float) steps;
    // At +0.5 the position is 512, which has no row above it; capping r at 511 gives f = 1 and so
    // row 512.
    const int r = std::min (steps - 1, (int) position);
    const float f = position - (float) r;
    const float* row = table.data() + (size_t) r * taps;

    for (int t = 0; t < taps; ++t)
        kernel[t] = row[t] + f * (row[t + taps] - row[t]);
}

void FractionalDelay::read (const float* x, int n, int start, float* out, int count) noexcept
{
    if (fraction == 0.0f && start >= 0 && start + count <= n)
    {
        std::memcpy (out, x + start, sizeof (float) * (size_t) count);
        return;
    }

    const int first = start - reachBefore;
    // The last output needs taps samples of its own, so 100 outputs read 131, which padded can
    // hold.
    const int needed = count + taps - 1;
    const float* source = x + first;

    if (first < 0 || first + needed > n)
    {
        // Near either end: the samples there, silence beyond them.
        std::fill (padded.begin(), padded.begin() + needed, 0.0f);
        const int from = std::max (0, first), to = std::min (n, first + needed);

        if (to > from)
            std::memcpy (padded.data() + (from - first), x + from, sizeof (float) * (size_t) (to - from));

        source = padded.data();
    }

    if (fraction == 0.0f)
    {
        std::memcpy (out, source + reachBefore, sizeof (float) * (size_t) count);
        return;
    }

    VectorSums::filter (source, kernel, taps, out, count);
}
