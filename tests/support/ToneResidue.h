#pragma once

// What is left of a signal once the best-fitting tone of a known frequency
// (amplitude, phase and offset by least squares) is taken out: the measure of
// a resampler's spurs, images and noise. Header-only, for tests and benchmarks.

#include <cmath>

namespace testsupport
{
struct ToneResidue
{
    double toneRms = 0.0;      // of the fitted tone
    double residueRms = 0.0;   // of everything else

    // The residue against the tone, in dB (dBc).
    double dBc() const { return 20.0 * std::log10 (residueRms / toneRms); }
};

// All that is left when nothing should be (a tone above the new band, and
// what of it folded down), against a full-scale sine, in dB (dBFS).
inline double remainderDbfs (const float* x, int n)
{
    double sum = 0.0;
    for (int i = 0; i < n; ++i)
        sum += (double) x[i] * x[i];
    return 10.0 * std::log10 (2.0 * sum / n + 1.0e-300);
}

inline ToneResidue toneResidue (const float* x, int n, double frequency, double sampleRate)
{
    // Normal equations of x ~ a cos + b sin + c.
    double m[3][3] {}, v[3] {};

    for (int i = 0; i < n; ++i)
    {
        const double phase = 2.0 * M_PI * frequency * i / sampleRate;
        const double basis[3] = { std::cos (phase), std::sin (phase), 1.0 };

        for (int r = 0; r < 3; ++r)
        {
            v[r] += basis[r] * x[i];
            for (int c = 0; c < 3; ++c)
                m[r][c] += basis[r] * basis[c];
        }
    }

    // Gaussian elimination; the system is well conditioned over many periods.
    double coefficients[3] {};
    for (int col = 0; col < 3; ++col)
        for (int r = col + 1; r < 3; ++r)
        {
            const double f = m[r][col] / m[col][col];
            for (int c = col; c < 3; ++c)
                m[r][c] -= f * m[col][c];
            v[r] -= f * v[col];
        }
    for (int r = 2; r >= 0; --r)
    {
        double s = v[r];
        for (int c = r + 1; c < 3; ++c)
            s -= m[r][c] * coefficients[c];
        coefficients[r] = s / m[r][r];
    }

    double residue = 0.0;
    for (int i = 0; i < n; ++i)
    {
        const double phase = 2.0 * M_PI * frequency * i / sampleRate;
        const double e = x[i] - (coefficients[0] * std::cos (phase) + coefficients[1] * std::sin (phase) + coefficients[2]);
        residue += e * e;
    }

    ToneResidue result;
    result.toneRms = std::sqrt ((coefficients[0] * coefficients[0] + coefficients[1] * coefficients[1]) / 2.0);
    result.residueRms = std::sqrt (residue / n);
    return result;
}
}
