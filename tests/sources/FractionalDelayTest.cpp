// Reading audio between its samples: close to the ideal delay across the
// band, exact on whole samples, silent past either end.

#include "sources/FractionalDelay.h"
#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace
{
constexpr double twoPi = 6.283185307179586;

std::vector<float> cosine (int n, double cyclesPerSample, double phase = 0.3)
{
    std::vector<float> x ((size_t) n);

    for (int i = 0; i < n; ++i)
        x[(size_t) i] = (float) std::cos (twoPi * cyclesPerSample * i + phase);

    return x;
}
}

TEST (FractionalDelay, ReadsTonesBetweenSamplesAcrossTheBand)
{
    constexpr int n = 4096, count = 2048, start = 1000;
    FractionalDelay reader (count);
    std::vector<float> out ((size_t) count);

    // Frequencies as a share of the Nyquist frequency, with the error allowed.
    struct Case { double share; double maxError; };

    for (auto c : { Case { 0.002, 1.0e-4 }, Case { 0.05, 1.0e-4 }, Case { 0.4, 1.0e-4 }, Case { 0.75, 2.0e-4 } })
        for (float fraction : { -0.5f, -0.27f, 0.01f, 0.33f, 0.5f })
        {
            SCOPED_TRACE (std::to_string (c.share) + " of Nyquist, fraction " + std::to_string (fraction));
            const double f = c.share / 2.0;
            const auto x = cosine (n, f);
            reader.setFraction (fraction);
            reader.read (x.data(), n, start, out.data(), count);

            double worst = 0.0;

            for (int i = 0; i < count; ++i)
                worst = std::max (worst, std::abs (out[(size_t) i] - std::cos (twoPi * f * (start + fraction + i) + 0.3)));

            EXPECT_LT (worst, c.maxError);
        }
}

TEST (FractionalDelay, WholeSamplesAreCopiedAndPastEitherEndIsSilence)
{
    constexpr int n = 300;
    const auto x = cosine (n, 0.01);
    FractionalDelay reader (64);
    std::vector<float> out (64);

    reader.setFraction (0.0f);
    reader.read (x.data(), n, 17, out.data(), 64);
    EXPECT_EQ (0, std::memcmp (out.data(), x.data() + 17, sizeof (float) * 64));

    // A read that starts before the first sample: silence, then the samples.
    reader.read (x.data(), n, -10, out.data(), 64);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ (out[(size_t) i], 0.0f);
    EXPECT_EQ (out[10], x[0]);

    // Between samples at the end: the last samples fade into silence and
    // nothing is read past the source.
    reader.setFraction (0.5f);
    reader.read (x.data(), n, n - 32, out.data(), 64);
    for (int i = 48; i < 64; ++i)
        EXPECT_EQ (out[(size_t) i], 0.0f);
    EXPECT_NEAR (out[8], std::cos (twoPi * 0.01 * (n - 32 + 8.5) + 0.3), 1.0e-4);

    // A silent channel stays silent between samples.
    const std::vector<float> silence ((size_t) n, 0.0f);
    reader.read (silence.data(), n, 100, out.data(), 64);
    for (float v : out)
        EXPECT_EQ (v, 0.0f);
}
