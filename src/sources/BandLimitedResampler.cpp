/*
 * Tabulates a low-pass kernel once per resampler and weighs source samples with it to get values
 * between them. Both constructors settle the step first and then call buildBank, which derives the
 * kernel's width and row count from it; after that the object is only read. readAt finds its row
 * through rowFor and blends towards the next one. convert walks the output in windows, fetches the
 * source each window reaches, and hands it either to readExactRun, when the step is an exact
 * fraction, or to readAt. resampleInto is the one-call form for a single channel already in
 * memory.
 */
#include "sources/BandLimitedResampler.h"
#include "sources/KaiserWindow.h"
#include "sources/VectorSums.h"
#include <cmath>

namespace
{
// A Kaiser-windowed sinc over this many zero crossings on each side.
constexpr int zeroCrossings = 48;
// About 110 dB of stop band for this window.
constexpr double kaiserBeta = 11.2;
// The sinc's cut-off as a fraction of the lower Nyquist frequency; with the
// window above, the stop band then starts at that frequency.
constexpr double cutOff = 0.93;
// Fractional positions tabulated per source sample when reading at or below
// the source's speed (fewer when faster: the kernel is then wider and
// smoother), interpolated linearly between neighbouring phases.
constexpr int fullPhases = 512;

// The kernel at x zero crossings from its centre.
double kernelValue (double x)
{
    const auto ax = std::abs (x);

    // Returning here keeps the window's argument below 1, the edge of its range.
    if (ax >= zeroCrossings)
        return 0.0;

    const auto pix = juce::MathConstants<double>::pi * ax;
    // The sinc tends to 1 at its centre, where the quotient itself would be 0 / 0.
    const auto sinc = ax < 1.0e-12 ? 1.0 : std::sin (pix) / pix;
    static const KaiserWindow window (kaiserBeta);
    return sinc * window (ax / zeroCrossings);
}
}

// A zero, negative, infinite or NaN step becomes 1, so buildBank never divides by zero. The
// denominator stays 0, which sends convert down the blended path.
BandLimitedResampler::BandLimitedResampler (double stepToUse)
    : step (stepToUse > 0.0 && std::isfinite (stepToUse) ? stepToUse : 1.0)
{
    buildBank (1);
}

BandLimitedResampler::BandLimitedResampler (int stepNumerator, int stepDenominator)
    : step (stepNumerator > 0 && stepDenominator > 0 ? (double) stepNumerator / (double) stepDenominator : 1.0)
{
    if (stepNumerator > 0 && stepDenominator > 0 && stepDenominator <= maxExactDenominator)
    {
        numerator = stepNumerator;
        denominator = stepDenominator;
    }

    // With no exact fraction the denominator is still 0, and buildBank divides by its argument,
    // hence the floor of 1.
    buildBank (juce::jmax ((juce::int64) 1, denominator));
}

BandLimitedResampler::Fraction BandLimitedResampler::nearestFraction (double stepToMatch, int maxDenominator) noexcept
{
    Fraction best { 1, 1 };
    double bestError = 1.0e300;

    // Written as a negated comparison so that NaN is caught as well; the answer is then 1 / 1.
    if (! (stepToMatch > 0.0) || ! std::isfinite (stepToMatch))
        return best;

    for (int q = 1; q <= juce::jmax (1, maxDenominator); ++q)
    {
        const double p = std::round (stepToMatch * q);

        // A numerator of 0 would be no step at all, and one above the int range could not be
        // stored. For a step of 0.1 the denominators 1 to 4 are passed over this way.
        if (p < 1.0 || p > 2147483647.0)
            continue;

        const double error = std::abs (p / q - stepToMatch) / stepToMatch;

        // The strict comparison keeps the earlier, smaller denominator on a tie: 0.91875 gives 147
        // / 160, and 294 / 320 cannot replace it.
        if (error < bestError)
        {
            bestError = error;
            best = { (int) p, q };
        }
    }

    return best;
}

int BandLimitedResampler::reachFor (double stepToUse) noexcept
{
    // Reading faster than the source narrows the pass band by the step.
    const double scale = stepToUse > 1.0 && std::isfinite (stepToUse) ? 1.0 / stepToUse : 1.0;
    // At step 1 this is 48 / 0.93 = 51.6, rounded up to 52, plus one: 53. At step 2 the kernel is
    // twice as wide and the reach is 105.
    return (int) std::ceil (zeroCrossings / (cutOff * scale)) + 1;
}

void BandLimitedResampler::buildBank (int phasesMultipleOf)
{
    const double scale = juce::jmin (1.0, 1.0 / step);
    const double crossingsPerSample = cutOff * scale;
    half = reachFor (step);
    taps = 2 * half;
    // Rounded up to a multiple of 8: 106 taps take a stride of 112. The six extra places stay
    // zero, so the vector sums may run over them without changing the result.
    stride = (taps + 7) / 8 * 8;
    phases = juce::jmax (4, (int) std::ceil (fullPhases * scale));
    // An exact step's outputs fall on multiples of 1 / denominator.
    phases = (phases + phasesMultipleOf - 1) / phasesMultipleOf * phasesMultipleOf;
    bank.assign ((size_t) phases * 2 * (size_t) stride, 0.0f);

    // Tap t weighs the source sample (half - 1 - t) samples before the
    // position when that lies p / phases past a whole sample.
    std::vector<double> row ((size_t) taps), next ((size_t) taps);

    // The factor in front of the kernel keeps the sum of a row near 1, so the level does not
    // change with the cut-off.
    const auto fillRow = [&] (int p, std::vector<double>& out)
    {
        for (int t = 0; t < taps; ++t)
        {
            const double distance = (double) p / phases + (half - 1 - t);
            out[(size_t) t] = crossingsPerSample * kernelValue (distance * crossingsPerSample);
        }
    };

    fillRow (0, row);

    // Row p + 1 is needed for the differences and then becomes the current row by the swap, so
    // each row is computed once. The last difference leads to row number phases, which is row 0
    // moved by one sample, so the blend stays continuous across whole samples.
    for (int p = 0; p < phases; ++p)
    {
        fillRow (p + 1, next);
        float* k0 = bank.data() + (size_t) p * 2 * (size_t) stride;
        float* dk = k0 + stride;

        for (int t = 0; t < taps; ++t)
        {
            k0[t] = (float) row[(size_t) t];
            dk[t] = (float) (next[(size_t) t] - row[(size_t) t]);
        }

        std::swap (row, next);
    }
}

const float* BandLimitedResampler::rowFor (double position, juce::int64& first, float& fraction) const noexcept
{
    const double whole = std::floor (position);
    const double phase = (position - whole) * phases;
    // For a tiny negative position the subtraction can round to exactly 1, giving a phase equal to
    // phases. The limit then picks the last row with a fraction of 1, which is the right value and
    // stays inside the table.
    const int p = juce::jlimit (0, phases - 1, (int) phase);
    fraction = (float) (phase - p);
    first = (juce::int64) whole - half + 1;
    return bank.data() + (size_t) p * 2 * (size_t) stride;
}

void BandLimitedResampler::readAt (const float* left, const float* right, int n, double position,
                                   float& outLeft, float& outRight) const noexcept
{
    juce::int64 first = 0;
    float f = 0.0f;
    const float* k0 = rowFor (position, first, f);
    const float* dk = k0 + stride;

    // The vector sum reads a whole stride, padding included, so all of it must lie inside the
    // buffer, not just the taps.
    if (first >= 0 && first + stride <= n)
    {
        VectorSums::blendedDot (k0, dk, f, left + first, right + first, stride, outLeft, outRight);
        return;
    }

    // Near the ends.
    float a0 = 0.0f, a1 = 0.0f;
    // Only taps that fall on samples in [0, n) are summed. A position beyond the kernel's reach
    // leaves the loop empty and gives 0.
    const auto from = (int) juce::jmax ((juce::int64) 0, -first);
    const auto to = (int) juce::jmin ((juce::int64) taps, (juce::int64) n - first);

    for (int t = from; t < to; ++t)
    {
        const float k = k0[t] + f * dk[t];
        a0 += k * left[first + t];
        a1 += k * right[first + t];
    }

    outLeft = a0;
    outRight = a1;
}

float BandLimitedResampler::readAt (const float* samples, int n, double position) const noexcept
{
    juce::int64 first = 0;
    float f = 0.0f;
    const float* k0 = rowFor (position, first, f);
    const float* dk = k0 + stride;

    if (first >= 0 && first + stride <= n)
        return VectorSums::dot (k0, samples + first, stride) + f * VectorSums::dot (dk, samples + first, stride);

    float a = 0.0f;
    const auto from = (int) juce::jmax ((juce::int64) 0, -first);
    const auto to = (int) juce::jmin ((juce::int64) taps, (juce::int64) n - first);

    for (int t = from; t < to; ++t)
        a += (k0[t] + f * dk[t]) * samples[first + t];

    return a;
}

bool BandLimitedResampler::convert (const Source& source, juce::int64 sourceLength, float* outLeft, float* outRight,
                                    int count, const std::function<bool()>& keepGoing) const
{
    if (count <= 0)
        return true;

    // A window holds the source samples one run of outputs reaches.
    const auto windowLength = (size_t) std::ceil (outputsPerWindow * step) + (size_t) (2 * half + stride + 2);
    std::vector<float> windowLeft (windowLength), windowRight (windowLength);

    // The source sample at or before output j.
    const auto sampleBefore = [this] (juce::int64 j)
    {
        return denominator > 0 ? j * numerator / denominator : (juce::int64) std::floor ((double) j * step);
    };

    for (int o = 0; o < count; o += outputsPerWindow)
    {
        if (keepGoing && ! keepGoing())
            return false;

        const int made = juce::jmin (outputsPerWindow, count - o);
        // The first output's kernel starts half - 1 samples before its position: with a reach of
        // 53 the first window begins at -52. Neighbouring windows overlap by the kernel's width,
        // so the source must be able to deliver the same frames twice.
        const auto firstNeeded = sampleBefore (o) - half + 1;
        const auto lastNeeded = juce::jmin (sampleBefore (o + made - 1) + half + stride,
                                            firstNeeded + (juce::int64) windowLength - 1);
        const auto width = (int) (lastNeeded - firstNeeded + 1);

        // Frames before the source's start or past its end are never requested, so these zeros are
        // the silence there; without them the previous window's samples would remain.
        std::fill (windowLeft.begin(), windowLeft.end(), 0.0f);
        std::fill (windowRight.begin(), windowRight.end(), 0.0f);

        const auto readFrom = juce::jmax ((juce::int64) 0, firstNeeded);
        const auto readTo = juce::jmin (sourceLength, lastNeeded + 1);

        if (readTo > readFrom)
        {
            const auto offset = (size_t) (readFrom - firstNeeded);

            if (! source (readFrom, (int) (readTo - readFrom), windowLeft.data() + offset, windowRight.data() + offset))
                return false;
        }

        if (denominator > 0)
        {
            readExactRun (windowLeft.data(), windowRight.data(), width, firstNeeded, o, made, outLeft + o, outRight + o);
            continue;
        }

        for (int j = 0; j < made; ++j)
        {
            // Computed from the output's index rather than by adding up steps, so rounding errors
            // do not accumulate over a long conversion.
            const double position = (double) (o + j) * step - (double) firstNeeded;
            readAt (windowLeft.data(), windowRight.data(), width, position, outLeft[o + j], outRight[o + j]);
        }
    }

    return true;
}

// Output J lies (J numerator mod denominator) / denominator past source
// sample (J numerator div denominator): on a row of the table.
void BandLimitedResampler::readExactRun (const float* left, const float* right, int width, juce::int64 firstNeeded,
                                         juce::int64 firstOutput, int made, float* outLeft, float* outRight) const noexcept
{
    // buildBank made phases a multiple of the denominator, so this division is exact. For 147 /
    // 160 there are 640 phases and 4 rows per step.
    const auto rowsPerStep = (juce::int64) phases / denominator;
    const auto product = firstOutput * numerator;
    auto whole = product / denominator;
    auto remainder = product - whole * denominator;
    const auto wholeStep = numerator / denominator, remainderStep = numerator % denominator;

    for (int j = 0; j < made; ++j)
    {
        const auto first = whole - half + 1 - firstNeeded;
        const float* k = bank.data() + (size_t) (remainder * rowsPerStep) * 2 * (size_t) stride;

        if (first >= 0 && first + stride <= width)
            VectorSums::stereoDot (k, left + first, right + first, stride, outLeft[j], outRight[j]);
        else
            readAt (left, right, width, (double) (whole - firstNeeded) + (double) remainder / (double) denominator,
                    outLeft[j], outRight[j]);

        whole += wholeStep;
        remainder += remainderStep;

        // Both parts were below the denominator, so one subtraction is enough. For 147 / 160 the
        // remainders run 0, 147, 134, the last with whole raised to 1.
        if (remainder >= denominator)
        {
            remainder -= denominator;
            ++whole;
        }
    }
}

bool BandLimitedResampler::isUsableRate (double rate) noexcept
{
    return std::isfinite (rate) && rate > 0.0;
}

int BandLimitedResampler::resampledLength (int n, double from, double to, int cap) noexcept
{
    if (n < 1 || cap < 1 || ! isUsableRate (from) || ! isUsableRate (to))
        return 0;

    const double x = (double) n * to / from;

    // Tested before the cast, since converting a double beyond the int range is undefined. 100
    // samples from 44100 to 48000 give 108.8, hence 109.
    if (! std::isfinite (x) || x >= (double) cap)
        return cap;

    return juce::jlimit (0, cap, (int) std::round (x));
}

void BandLimitedResampler::resampleInto (float* destination, const float* source, int n, double from, double to, int cap)
{
    const int count = resampledLength (n, from, to, cap);

    if (count <= 0 || source == nullptr || destination == nullptr)
        return;

    // Equal rates skip the kernel, whose cut-off below the Nyquist frequency would dull the top of
    // the band.
    if (from == to)
    {
        juce::FloatVectorOperations::copy (destination, source, count);
        return;
    }

    const BandLimitedResampler resampler (from / to);

    for (int i = 0; i < count; ++i)
        destination[i] = resampler.readAt (source, n, (double) i * resampler.getStep());
}
