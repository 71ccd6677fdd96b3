/*
 * Searches the possible bar counts by cost and returns the cheapest tempo with its bars.
 */
#include "jam/JamLoopTempo.h"
#include <juce_core/juce_core.h>

JamLoopTempo JamLoopTempo::forLoop (double seconds, int quarterNotesPerBar)
{
    JamLoopTempo best;

    if (seconds <= 0.2)
        return best;

    const auto q = juce::jmax (1, quarterNotesPerBar);
    double bestCost = 0.0;

    for (int n = 1; n <= 12; ++n)
    {
        // With 8 s and 4 quarters, one bar gives 30 and is skipped; three give 90 (cost 20), four
        // 120 (cost 10), which wins.
        const auto t = q * 60.0 * n / seconds;

        if (t < 40.0 || t > 300.0)
            continue;

        const auto cost = std::abs (t - 110.0) + (t < 70.0 || t > 170.0 ? 100.0 : 0.0);

        if (best.bars == 0 || cost < bestCost)
        {
            bestCost = cost;
            best = { t, n };
        }
    }

    return best;
}
