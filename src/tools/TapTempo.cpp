/*
 * Keeps the recent tap times and turns their mean spacing into a tempo, with tap() building on
 * tapInterval().
 */
#include "tools/TapTempo.h"

double TapTempo::tapInterval (double nowMs)
{
    if (! taps.empty() && nowMs - taps.front() > seriesGapMs)
        taps.clear();

    taps.insert (taps.begin(), nowMs);

    if ((int) taps.size() > limit)
        taps.resize ((size_t) limit);

    if (taps.size() < 2)
        return 0.0;

    // The taps between cancel out: 0, 500 and 1000 ms give 1000 / 2 = 500 ms, which is 120 BPM.
    return juce::jmax (0.0, (taps.front() - taps.back()) / (double) (taps.size() - 1));
}

double TapTempo::tap (double nowMs)
{
    const double interval = tapInterval (nowMs);

    if (interval <= 0.0)
        return 0.0;

    const double bpm = 60000.0 / interval;
    return bpm >= 40.0 && bpm <= 300.0 ? bpm : 0.0;
}
