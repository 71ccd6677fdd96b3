#include "sources/TrackRenderer.h"
#include "sources/FrameAligner.h"
#include "sources/VectorSums.h"
#include <cmath>
#include <vector>

namespace
{
// The interpolation kernel: a Kaiser-windowed sinc over this many zero
// crossings on each side.
constexpr int kernelZeroCrossings = 20;
constexpr double kernelBeta = 8.0;
// The sinc's cut-off as a fraction of the lower of the two Nyquist
// frequencies; with this kernel length the stop band starts just below it.
constexpr double passBand = 0.85;
// Fractional positions between two samples are tabulated at this many
// phases and interpolated linearly between neighbouring phases.
constexpr int kernelPhases = 256;

double besselI0 (double x)
{
    double sum = 1.0, term = 1.0;

    for (int k = 1; k < 64; ++k)
    {
        const auto t = x / (2.0 * k);
        term *= t * t;
        sum += term;

        if (term < sum * 1.0e-17)
            break;
    }

    return sum;
}

// The kernel at x zero crossings from its centre.
double kernelValue (double x)
{
    const auto ax = std::abs (x);

    if (ax >= kernelZeroCrossings)
        return 0.0;

    const auto u = ax / kernelZeroCrossings;
    const auto pix = juce::MathConstants<double>::pi * ax;
    const auto sinc = ax < 1.0e-12 ? 1.0 : std::sin (pix) / pix;
    return sinc * besselI0 (kernelBeta * std::sqrt (1.0 - u * u)) / besselI0 (kernelBeta);
}

bool cancelled (const std::atomic<bool>& cancel)
{
    return cancel.load();
}
}

double TrackRenderer::clampTempoRatio (double ratio)
{
    return juce::jlimit (minTempoRatio, maxTempoRatio, ratio);
}

int TrackRenderer::clampKey (int semitones)
{
    return juce::jlimit (-maxKeySemitones, maxKeySemitones, semitones);
}

double TrackRenderer::pitchFactor (int keySemitones)
{
    return std::pow (2.0, clampKey (keySemitones) / 12.0);
}

int TrackRenderer::resampledLength (int numSamples, double factor)
{
    return juce::jmax (1, (int) ((double) numSamples / factor));
}

int TrackRenderer::renderedLength (int numSamples, double tempoRatio)
{
    return juce::jmax (1, (int) ((double) numSamples / tempoRatio));
}

juce::int64 TrackRenderer::peakBytes (juce::int64 numSamples, double tempoRatio, int keySemitones)
{
    const auto n = (double) juce::jmax ((juce::int64) 1, numSamples);
    const auto r = clampTempoRatio (tempoRatio);
    const auto key = clampKey (keySemitones);
    const auto source = 2.0 * n;

    if (key == 0 && r == 1.0)
        return (juce::int64) (source * sizeof (float));

    const auto shifted = key == 0 ? n : juce::jmax (1.0, std::floor (n / pitchFactor (key)));
    const auto m = juce::jmax (1.0, std::floor (n / r));
    // Source and shifted copy live together, then the shifted copy with the
    // stretched output and its weights.
    const auto keyStep = key == 0 ? source : source + 2.0 * shifted;
    const auto stretchStep = 2.0 * shifted + 3.0 * m;
    return (juce::int64) (juce::jmax (keyStep, stretchStep) * sizeof (float));
}

bool TrackRenderer::render (juce::AudioBuffer<float>& audio, double sampleRate, double tempoRatio, int keySemitones,
                            const std::atomic<bool>& cancel)
{
    const auto r = clampTempoRatio (tempoRatio);
    const auto key = clampKey (keySemitones);
    const auto n = audio.getNumSamples();

    if (key == 0 && r == 1.0)
        return true;

    juce::AudioBuffer<float> shifted;

    if (key != 0)
    {
        if (! resample (audio, pitchFactor (key), shifted, cancel))
            return false;

        audio.setSize (0, 0);
    }
    else
    {
        shifted = std::move (audio);
    }

    // The output length comes from the source length, so the stretch both
    // undoes the length change of the key step and applies the tempo.
    juce::AudioBuffer<float> output;

    if (! stretch (shifted, sampleRate, renderedLength (n, r), output, cancel))
        return false;

    audio = std::move (output);
    return true;
}

bool TrackRenderer::resample (const juce::AudioBuffer<float>& source, double factor,
                              juce::AudioBuffer<float>& dest, const std::atomic<bool>& cancel)
{
    const int n = source.getNumSamples();
    const int length = resampledLength (n, factor);
    dest.setSize (2, length);
    dest.clear();

    if (n <= 0)
        return true;

    // Kernel width follows the lower Nyquist frequency: reading faster
    // (factor above 1) narrows the pass band by the factor.
    const double scale = juce::jmin (1.0, 1.0 / factor);
    const double crossingsPerSample = passBand * scale;
    const int half = (int) std::ceil (kernelZeroCrossings / crossingsPerSample) + 1;
    const int taps = 2 * half;
    // Rows are padded with zero taps to whole vectors.
    const int stride = (taps + 7) / 8 * 8;

    // Per phase p, a row of taps and a row of their differences to phase
    // p + 1 (the last phase's neighbour is the next whole sample): tap t
    // weighs the source sample (half - 1 - t) samples before the output
    // position when that lies p / phases past a whole sample.
    std::vector<float> bank ((size_t) kernelPhases * 2 * (size_t) stride, 0.0f);
    std::vector<float> row ((size_t) taps), next ((size_t) taps);

    const auto fillRow = [&] (int p, std::vector<float>& out)
    {
        for (int t = 0; t < taps; ++t)
        {
            const double distance = (double) p / kernelPhases + (half - 1 - t);
            out[(size_t) t] = (float) (crossingsPerSample * kernelValue (distance * crossingsPerSample));
        }
    };

    fillRow (0, row);

    for (int p = 0; p < kernelPhases; ++p)
    {
        fillRow (p + 1, next);
        float* k0 = bank.data() + (size_t) p * 2 * (size_t) stride;
        float* dk = k0 + stride;

        for (int t = 0; t < taps; ++t)
        {
            k0[t] = row[(size_t) t];
            dk[t] = next[(size_t) t] - row[(size_t) t];
        }

        std::swap (row, next);
    }

    const float* in0 = source.getReadPointer (0);
    const float* in1 = source.getReadPointer (source.getNumChannels() > 1 ? 1 : 0);
    float* out0 = dest.getWritePointer (0);
    float* out1 = dest.getWritePointer (1);

    for (int blockStart = 0; blockStart < length; blockStart += cancelCheckInterval)
    {
        if (cancelled (cancel))
            return false;

        const int blockEnd = juce::jmin (length, blockStart + cancelCheckInterval);

        for (int j = blockStart; j < blockEnd; ++j)
        {
            const double centre = j * factor;
            const auto whole = (juce::int64) centre;
            const double phase = (centre - (double) whole) * kernelPhases;
            const int p = juce::jmin ((int) phase, kernelPhases - 1);
            const auto f = (float) (phase - p);
            const float* k0 = bank.data() + (size_t) p * 2 * (size_t) stride;
            const float* dk = k0 + stride;
            const auto first = whole - half + 1;

            if (first >= 0 && first + stride <= n)
            {
                VectorSums::blendedDot (k0, dk, f, in0 + first, in1 + first, stride, out0[j], out1[j]);
                continue;
            }

            // Near the ends: samples outside the source count as silence.
            float a0 = 0.0f, a1 = 0.0f;

            for (int t = 0; t < taps; ++t)
            {
                const auto i = first + t;

                if (i < 0 || i >= n)
                    continue;

                const float k = k0[t] + f * dk[t];
                a0 += k * in0[i];
                a1 += k * in1[i];
            }

            out0[j] = a0;
            out1[j] = a1;
        }
    }

    return true;
}

bool TrackRenderer::stretch (const juce::AudioBuffer<float>& input, double sampleRate, int outputLength,
                             juce::AudioBuffer<float>& dest, const std::atomic<bool>& cancel)
{
    const int l = input.getNumSamples();
    const int m = juce::jmax (1, outputLength);

    dest.setSize (2, m);
    dest.clear();

    if (l <= 0)
        return true;

    std::vector<float> weights ((size_t) m, 0.0f);

    const int window = juce::jmin (l, 2048);
    const int hop = juce::jmax (1, window / 2);
    const int lastStart = l - window;

    std::vector<float> hann ((size_t) window);

    for (int g = 0; g < window; ++g)
        hann[(size_t) g] = 0.5f - 0.5f * std::cos (((float) g + 0.5f) * juce::MathConstants<float>::twoPi / (float) window);

    const float* p0 = input.getReadPointer (0);
    const float* p1 = input.getReadPointer (input.getNumChannels() > 1 ? 1 : 0);
    float* y0 = dest.getWritePointer (0);
    float* y1 = dest.getWritePointer (1);

    FrameAligner aligner (p0, p1, l, hop, FrameAligner::rangeFor (sampleRate));
    int prev = 0;

    for (int v = 0; v < m; v += hop)
    {
        if (cancelled (cancel))
            return false;

        const auto nominal = (juce::int64) ((double) v * (double) l / (double) m);
        int s = (int) juce::jlimit ((juce::int64) 0, (juce::int64) lastStart, nominal);

        // Every frame but the first continues where the previous frame's
        // natural continuation would have gone.
        if (v > 0)
            s = aligner.find (prev + hop, s, lastStart);

        const int count = juce::jmin (window, m - v);
        juce::FloatVectorOperations::addWithMultiply (y0 + v, hann.data(), p0 + s, count);
        juce::FloatVectorOperations::addWithMultiply (y1 + v, hann.data(), p1 + s, count);
        juce::FloatVectorOperations::add (weights.data() + v, hann.data(), count);
        prev = s;
    }

    for (int start = 0; start < m; start += cancelCheckInterval)
    {
        if (cancelled (cancel))
            return false;

        const int count = juce::jmin (cancelCheckInterval, m - start);
        float* w = weights.data() + start;

        for (int i = 0; i < count; ++i)
            w[i] = 1.0f / juce::jmax (w[i], 1.0e-8f);

        juce::FloatVectorOperations::multiply (y0 + start, w, count);
        juce::FloatVectorOperations::multiply (y1 + start, w, count);
    }

    return true;
}
