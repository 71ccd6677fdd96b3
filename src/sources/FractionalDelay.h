#pragma once

#include <vector>

// Reads audio between its samples, for the backing track's time stretch: a
// Kaiser-windowed sinc of 32 taps, exact at whole samples, within -80 dB of
// the ideal delay up to 40 % of the Nyquist frequency and -74 dB up to 75 %.
// The kernels are tabulated at 512 steps across a sample and blended
// linearly between them.
//
// Made once per stretch (it allocates its table and scratch then);
// setFraction() and read() allocate nothing.
class FractionalDelay
{
public:
    static constexpr int taps = 32;

    explicit FractionalDelay (int maxCount);

    // The delay for the reads that follow, within half a sample.
    void setFraction (float fraction) noexcept;

    // out[i] = x at (start + fraction + i), for i below count (at most the
    // maxCount given when made); samples outside [0, n) count as silence.
    void read (const float* x, int n, int start, float* out, int count) noexcept;

    static constexpr int steps = 512;

private:
    float fraction = 0.0f;
    float kernel[taps] {};
    // Rows for the fractions -0.5 + r / steps, r = 0 .. steps.
    std::vector<float> table;
    std::vector<float> padded;
};
