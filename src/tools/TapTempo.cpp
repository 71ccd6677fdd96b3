#include "tools/TapTempo.h"

double TapTempo::tap (double nowMs)
{
    if (! taps.empty() && nowMs - taps.front() > seriesGapMs)
        taps.clear();

    taps.insert (taps.begin(), nowMs);

    if ((int) taps.size() > maxTaps)
        taps.resize ((size_t) maxTaps);

    if (taps.size() < 2)
        return 0.0;

    const double span = taps.front() - taps.back();

    if (span <= 0.0)
        return 0.0;

    const double bpm = 60000.0 / (span / (double) (taps.size() - 1));
    return bpm >= 40.0 && bpm <= 300.0 ? bpm : 0.0;
}
