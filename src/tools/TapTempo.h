#pragma once

#include <juce_core/juce_core.h>
#include <vector>

// A series of tempo taps: the newest five taps, a series ending after a pause
// of more than two seconds. The caller gives the tap times in milliseconds of
// a monotonic clock (the panel uses the high-resolution counter, so a clock
// adjustment never turns two taps into a wild tempo). Message thread only.
class TapTempo
{
public:
    // How many of the newest taps count (the Jam window keeps eight).
    explicit TapTempo (int tapsKept = maxTaps) : limit (tapsKept) {}

    // Records a tap; the tempo of the series in BPM when it lies within
    // 40..300, else 0 (a first tap alone, or taps too fast or slow).
    double tap (double nowMs);
    // Records a tap; the mean interval of the series in ms, 0 for a first tap.
    double tapInterval (double nowMs);

    int getNumTaps() const noexcept    { return (int) taps.size(); }

    static constexpr int maxTaps = 5;
    static constexpr double seriesGapMs = 2000.0;

private:
    std::vector<double> taps;   // newest first
    int limit;
};
