#pragma once

#include <vector>

// Reads audio between its samples, for the backing track's time stretch: a
// Kaiser-windowed sinc of 32 taps, exact at whole samples, within -80 dB of
// the ideal delay up to 40 % of the Nyquist frequency and -74 dB up to 75 %.
//
// Made once per stretch (it allocates its scratch then); read() allocates
// nothing.
class FractionalDelay
{
public:
    static constexpr int taps = 32;

    explicit FractionalDelay (int maxCount);

    // The delay for the reads that follow, in (-1, 1) samples.
    void setFraction (float fraction) noexcept;

    // out[i] = x at (start + fraction + i), for i below count (at most the
    // maxCount given when made); samples outside [0, n) count as silence.
    void read (const float* x, int n, int start, float* out, int count) noexcept;

private:
    float fraction = 0.0f;
    float kernel[taps] {};
    std::vector<float> padded;
};
