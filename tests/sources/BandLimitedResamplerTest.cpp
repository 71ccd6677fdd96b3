// The band-limited resampler: tones across rates keep no spurs, images or
// folded content; windowed conversion matches reading one sample at a time.

#include "sources/BandLimitedResampler.h"
#include "support/ToneResidue.h"
#include <gtest/gtest.h>
#include <cmath>
#include <vector>

using namespace testsupport;

namespace
{
// Sine tones are converted between sample rates and the result is split into the wanted tone and
// everything else, which must stay 100 dB down. Single reads serve as the reference: the windowed
// conversion, which fetches its input through a callback, has to give the same values, and so does
// the variant built from an exact fraction. The remaining checks cover output lengths, early ends
// and the search for fractions. This source tone starts at phase zero and has the given peak
// level.
std::vector<float> tone (double frequency, double rate, int n, float level)
{
    std::vector<float> x ((size_t) n);
    for (int i = 0; i < n; ++i)
        x[(size_t) i] = level * (float) std::sin (2.0 * M_PI * frequency * i / rate);
    return x;
}

// The source converted to the output rate, one second, read sample by sample.
std::vector<float> converted (const std::vector<float>& x, double from, double to)
{
    // The step is the distance in input samples between two outputs: 44100 to 48000 gives 0.91875.
    const BandLimitedResampler resampler (from / to);
    const int count = (int) ((double) x.size() * to / from);
    std::vector<float> y ((size_t) count);
    // Each position is computed as i times the step and not by adding up, so rounding errors do
    // not accumulate over the second.
    for (int i = 0; i < count; ++i)
        y[(size_t) i] = resampler.readAt (x.data(), (int) x.size(), i * resampler.getStep());
    return y;
}
}

TEST (BandLimitedResampler, TonesKeepNoSpursAndNothingFoldsBack)
{
    // A tone passes if it lies below half the output rate; otherwise it has to vanish. At 44100
    // Hz, 23000 Hz is above the limit of 22050 and would fold to 21100.
    struct Case { double from, to, frequency; bool passes; };
    const Case cases[] = {
        { 44100.0, 48000.0, 1000.0, true },
        { 44100.0, 48000.0, 10000.0, true },
        { 44100.0, 48000.0, 15000.0, true },
        { 48000.0, 44100.0, 15000.0, true },
        { 96000.0, 48000.0, 10000.0, true },
        { 22050.0, 48000.0, 9000.0, true },
        { 96000.0, 48000.0, 30000.0, false },   // would fold to 18 kHz
        { 96000.0, 44100.0, 40000.0, false },
        { 48000.0, 44100.0, 23000.0, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.from) + " -> " + juce::String (c.to) + ", " + juce::String (c.frequency) + " Hz");
        // As many samples as the source rate, so one second, at full level.
        const auto y = converted (tone (c.frequency, c.from, (int) c.from, 1.0f), c.from, c.to);
        // The middle, away from the ends' silence.
        const int skip = (int) (c.to * 0.1);

        if (c.passes)
        {
            const auto r = toneResidue (y.data() + skip, (int) y.size() - 2 * skip, c.frequency, c.to);
            // A sine's peak is its RMS times the square root of 2, so the passed tone must keep
            // its level of 1.0 within 0.1 percent.
            EXPECT_NEAR (r.toneRms * std::sqrt (2.0), 1.0, 0.001);
            EXPECT_LT (r.dBc(), -100.0);
        }
        else
        {
            // Nothing of a tone above the new band is left, folded or not.
            EXPECT_LT (remainderDbfs (y.data() + skip, (int) y.size() - 2 * skip), -100.0);
        }
    }
}

TEST (BandLimitedResampler, WindowedConversionMatchesSingleReadsAndLengthsFollowTheRates)
{
    const auto x = tone (997.0, 44100.0, 100000, 0.5f);
    // The right channel is the left one inverted, so swapped or mixed channels cannot go
    // unnoticed.
    std::vector<float> right (x.size());
    for (size_t i = 0; i < x.size(); ++i)
        right[i] = -x[i];

    // Steps below 1 raise the rate and steps above 1 lower it; 3.3 lands between input samples.
    for (double step : { 44100.0 / 48000.0, 2.0, 0.5, 3.3 })
    {
        SCOPED_TRACE (step);
        const BandLimitedResampler resampler (step);
        // Runs past the end, beyond the kernel's reach, into silence.
        const int count = (int) ((double) x.size() / step) + (int) (resampler.getReach() / step) + 10;
        std::vector<float> l ((size_t) count), r ((size_t) count);
        int reads = 0;

        ASSERT_TRUE (resampler.convert ([&] (juce::int64 start, int n, float* a, float* b)
                                        {
                                            // The callback is asked only for samples that exist.
                                            // Positions before the start or past the end are the
                                            // resampler's to fill with silence, so the copies
                                            // below need no bounds checks.
                                            EXPECT_GE (start, 0);
                                            EXPECT_LE (start + n, (juce::int64) x.size());
                                            std::copy (x.begin() + start, x.begin() + start + n, a);
                                            std::copy (right.begin() + start, right.begin() + start + n, b);
                                            ++reads;
                                            return true;
                                        },
                                        (juce::int64) x.size(), l.data(), r.data(), count));
        // More than one read proves that the input came in windows, so the comparison below also
        // covers the joints between them.
        EXPECT_GT (reads, 1);

        for (int i = 0; i < count; ++i)
        {
            float a = 0.0f, b = 0.0f;
            // Three ways of reading must agree at each position: windowed, single stereo and
            // single mono.
            resampler.readAt (x.data(), right.data(), (int) x.size(), i * step, a, b);
            ASSERT_NEAR (l[(size_t) i], a, 1.0e-6f) << i;
            ASSERT_NEAR (r[(size_t) i], b, 1.0e-6f) << i;
            ASSERT_NEAR (a, resampler.readAt (x.data(), (int) x.size(), i * step), 1.0e-6f) << i;
        }

        // The last output lies further past the input than the kernel reaches, so it is exactly
        // zero, not merely small.
        EXPECT_EQ (l.back(), 0.0f);
    }

    // A failed read or a stop request ends the conversion.
    const BandLimitedResampler resampler (2.0);
    std::vector<float> l (40000), r (40000);
    // The failing read alone ends this conversion. In the next call the reads succeed, so the
    // false result must come from the last argument, which is asked whether to go on.
    EXPECT_FALSE (resampler.convert ([] (juce::int64, int, float*, float*) { return false; }, 80000, l.data(), r.data(), 40000));
    EXPECT_FALSE (resampler.convert ([] (juce::int64, int, float*, float*) { return true; }, 80000, l.data(), r.data(), 40000,
                                     [] { return false; }));

    // One second stays one second, 48000 samples, as long as the limit in the last argument allows
    // it. The next line is cut to 1000, and a rate of zero gives length 0 instead of a division by
    // zero.
    EXPECT_EQ (BandLimitedResampler::resampledLength (44100, 44100.0, 48000.0, 1000000), 48000);
    EXPECT_EQ (BandLimitedResampler::resampledLength (44100, 44100.0, 48000.0, 1000), 1000);
    EXPECT_EQ (BandLimitedResampler::resampledLength (44100, 0.0, 48000.0, 1000), 0);

    // At the same rate a plain copy.
    std::vector<float> copy (x.size(), 0.0f);
    BandLimitedResampler::resampleInto (copy.data(), x.data(), (int) x.size(), 48000.0, 48000.0, (int) x.size());
    // Compared for exact equality: at equal rates no filter may touch the samples.
    EXPECT_EQ (copy, x);
}

TEST (BandLimitedResampler, ExactStepsConvertOnTheTableWithoutSpurs)
{
    constexpr double rate = 48000.0;
    struct Case { int numerator, denominator; };

    // 147/160 is 44100 to 48000 and 160/147 the way back. 221/295 and 295/221 are close to five
    // semitones down and up.
    for (auto c : { Case { 147, 160 }, Case { 160, 147 }, Case { 221, 295 }, Case { 295, 221 }, Case { 2, 1 }, Case { 1, 2 } })
    {
        SCOPED_TRACE (juce::String (c.numerator) + "/" + juce::String (c.denominator));
        const BandLimitedResampler exact (c.numerator, c.denominator);
        // The reference for every 97th output. 97 shares no factor with these denominators, so the
        // comparison passes through all fractional positions of each step.
        const BandLimitedResampler plain ((double) c.numerator / c.denominator);
        ASSERT_DOUBLE_EQ (exact.getStep(), plain.getStep());

        for (double hz : { 1000.0, 9000.0 })
        {
            const auto x = tone (hz, rate, (int) rate, 0.9f);
            // With a step of 2 the 48000 input samples give 24000 outputs, with a step of 1/2 they
            // give 96000.
            const int count = (int) (x.size() / exact.getStep());
            std::vector<float> l ((size_t) count), r ((size_t) count);

            ASSERT_TRUE (exact.convert ([&] (juce::int64 start, int n, float* a, float* b)
                                        {
                                            std::copy (x.begin() + start, x.begin() + start + n, a);
                                            std::copy (x.begin() + start, x.begin() + start + n, b);
                                            return true;
                                        },
                                        (juce::int64) x.size(), l.data(), r.data(), count));

            // The same values the blended table gives, up to its blend.
            for (int i = 0; i < count; i += 97)
                ASSERT_NEAR (l[(size_t) i], plain.readAt (x.data(), (int) x.size(), i * plain.getStep()), 2.0e-6f) << i;

            // Both channels were given the same input, so they must match bit for bit.
            ASSERT_EQ (l, r);
            const int skip = count / 10;
            // The output is judged at the input's rate, so the tone moves with the step: 9000 Hz
            // at a step of 2 becomes 18000 Hz, still below the limit of 24000.
            const auto residue = toneResidue (l.data() + skip, count - 2 * skip, hz * exact.getStep(), rate);
            EXPECT_NEAR (residue.toneRms * std::sqrt (2.0), 0.9, 0.001);
            EXPECT_LT (residue.dBc(), -100.0);
        }
    }

    // Fractions for common rates and key steps.
    const auto rates = BandLimitedResampler::nearestFraction (44100.0 / 48000.0, 1024);
    EXPECT_EQ (rates.numerator, 147);
    EXPECT_EQ (rates.denominator, 160);
    const auto octave = BandLimitedResampler::nearestFraction (2.0, 512);
    EXPECT_EQ (octave.numerator, 2);
    EXPECT_EQ (octave.denominator, 1);

    // An octave down to an octave up in semitones.
    for (int key = -12; key <= 12; ++key)
    {
        const double factor = std::pow (2.0, key / 12.0);
        const auto f = BandLimitedResampler::nearestFraction (factor, 512);
        EXPECT_LE (f.denominator, 512);
        // The error is measured in cents, 1200 to the octave. For key 5 the fraction 295/221 is
        // off by only about 0.002 cents.
        EXPECT_LT (std::abs (1200.0 * std::log2 ((double) f.numerator / f.denominator / factor)), 0.03) << key;
    }
}
