#include "sources/TrackRenderer.h"
#include "sources/BandLimitedResampler.h"
#include "sources/FractionalDelay.h"
#include "sources/FrameAligner.h"
#include <cmath>
#include <vector>

namespace
{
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

    const auto m = juce::jmax (1.0, std::floor (n / r));
    // A stretch holds its input and its output, and the frames' weights when
    // its window has an odd length (inputs below 2048 samples).
    const auto stretchBytes = [] (double in, double out)
    {
        const auto window = juce::jmin (in, 2048.0);
        return 2.0 * in + 2.0 * out + (std::fmod (window, 2.0) != 0.0 ? out : 0.0);
    };

    if (stretchesFirst (key, r))
    {
        // Stretched first, then the stretched copy with the output (in the
        // source's memory when that is large enough).
        const auto stretched = (double) stretchedLengthBeforeKey ((int) juce::jmin (m, 2147483647.0), keyStep (key));
        return (juce::int64) (juce::jmax (stretchBytes (n, stretched), 2.0 * stretched + 2.0 * m) * sizeof (float));
    }

    // Source and shifted copy live together, then the shifted copy with the
    // stretched output.
    const auto shifted = key == 0 ? n : juce::jmax (1.0, std::floor (n / keyStep (key)));
    const auto keyStepBytes = key == 0 ? source : source + 2.0 * shifted;
    return (juce::int64) (juce::jmax (keyStepBytes, stretchBytes (shifted, m)) * sizeof (float));
}

BandLimitedResampler::Fraction TrackRenderer::keyFraction (int keySemitones)
{
    return BandLimitedResampler::nearestFraction (pitchFactor (keySemitones), maxKeyDenominator);
}

double TrackRenderer::keyStep (int keySemitones)
{
    const auto f = keyFraction (keySemitones);
    return (double) f.numerator / (double) f.denominator;
}

bool TrackRenderer::stretchesFirst (int keySemitones, double tempoRatio)
{
    const auto key = clampKey (keySemitones);

    if (key == 0)
        return false;

    // Work per sample of the source: the resampler's taps for each sample it
    // makes, and for each stretched sample about as much as 76 taps (the
    // frame search, the fractional reads and the overlap-add, as measured).
    constexpr double stretchCost = 76.0;
    const auto h = keyStep (key);
    const auto r = clampTempoRatio (tempoRatio);
    const auto taps = 2.0 * BandLimitedResampler::reachFor (h);
    const auto resampleFirst = taps / h + stretchCost / r;
    const auto stretchFirst = stretchCost * h / r + taps / r;
    return stretchFirst < resampleFirst;
}

int TrackRenderer::stretchedLengthBeforeKey (int outputLength, double factor)
{
    return juce::jmax (1, (int) std::ceil ((double) juce::jmax (1, outputLength) * factor));
}

bool TrackRenderer::render (juce::AudioBuffer<float>& audio, double sampleRate, double tempoRatio, int keySemitones,
                            const std::atomic<bool>& cancel)
{
    const auto r = clampTempoRatio (tempoRatio);
    const auto key = clampKey (keySemitones);
    const auto n = audio.getNumSamples();
    const auto m = renderedLength (n, r);

    if (key == 0 && r == 1.0)
        return true;

    if (stretchesFirst (key, r))
    {
        // The stretch makes the tempo's length shortened by the factor, and
        // reading that at the factor's speed gives the output its length and
        // its key.
        const auto fraction = keyFraction (key);
        const BandLimitedResampler resampler (fraction.numerator, fraction.denominator);
        juce::AudioBuffer<float> stretched;

        if (! stretch (audio, sampleRate, stretchedLengthBeforeKey (m, resampler.getStep()), stretched, cancel))
            return false;

        // The source's memory takes the output where it is large enough.
        return resampleTo (stretched, resampler, m, audio, cancel);
    }

    juce::AudioBuffer<float> shifted;

    if (key != 0)
    {
        const auto fraction = keyFraction (key);
        const BandLimitedResampler resampler (fraction.numerator, fraction.denominator);

        if (! resampleTo (audio, resampler, resampledLength (n, resampler.getStep()), shifted, cancel))
            return false;
    }
    else
    {
        shifted = std::move (audio);
    }

    // The output length comes from the source length, so the stretch both
    // undoes the length change of the key step and applies the tempo. The
    // source's memory, when still held, takes the output.
    return stretch (shifted, sampleRate, m, audio, cancel);
}

bool TrackRenderer::resample (const juce::AudioBuffer<float>& source, double factor,
                              juce::AudioBuffer<float>& dest, const std::atomic<bool>& cancel)
{
    const BandLimitedResampler resampler (factor);
    return resampleTo (source, resampler, resampledLength (source.getNumSamples(), factor), dest, cancel);
}

bool TrackRenderer::resampleTo (const juce::AudioBuffer<float>& source, const BandLimitedResampler& resampler, int length,
                                juce::AudioBuffer<float>& dest, const std::atomic<bool>& cancel)
{
    const int n = source.getNumSamples();
    dest.setSize (2, length, false, false, true);

    if (n <= 0)
    {
        dest.clear();
        return true;
    }

    const float* in0 = source.getReadPointer (0);
    const float* in1 = source.getReadPointer (source.getNumChannels() > 1 ? 1 : 0);

    const auto fromSource = [&] (juce::int64 start, int count, float* left, float* right)
    {
        juce::FloatVectorOperations::copy (left, in0 + start, count);
        juce::FloatVectorOperations::copy (right, in1 + start, count);
        return true;
    };

    // The conversion writes every output sample.
    return resampler.convert (fromSource, n, dest.getWritePointer (0), dest.getWritePointer (1), length,
                              [&] { return ! cancelled (cancel); });
}

bool TrackRenderer::stretch (const juce::AudioBuffer<float>& input, double sampleRate, int outputLength,
                             juce::AudioBuffer<float>& dest, const std::atomic<bool>& cancel)
{
    const int l = input.getNumSamples();
    const int m = juce::jmax (1, outputLength);

    dest.setSize (2, m, false, false, true);

    if (l <= 0)
    {
        dest.clear();
        return true;
    }

    const int window = juce::jmin (l, 2048);
    const int hop = juce::jmax (1, window / 2);
    const int lastStart = l - window;

    // The window's two halves add up to one where frames overlap, so with an
    // even window only the opening half-window, covered by the first frame
    // alone, needs dividing by its weight; an odd one keeps every frame's
    // weights.
    const bool evenWindow = window == 2 * hop;
    std::vector<float> weights;

    if (! evenWindow)
    {
        dest.clear();
        weights.assign ((size_t) m, 0.0f);
    }

    std::vector<float> hann ((size_t) window);

    for (int g = 0; g < window; ++g)
        hann[(size_t) g] = 0.5f - 0.5f * std::cos (((float) g + 0.5f) * juce::MathConstants<float>::twoPi / (float) window);

    const float* p0 = input.getReadPointer (0);
    const float* p1 = input.getReadPointer (input.getNumChannels() > 1 ? 1 : 0);
    float* y0 = dest.getWritePointer (0);
    float* y1 = dest.getWritePointer (1);

    FrameAligner aligner (p0, p1, l, hop, FrameAligner::rangeFor (sampleRate));
    FractionalDelay reader (window);
    std::vector<float> frame0 ((size_t) window), frame1 ((size_t) window);
    int prev = 0;
    // How far past prev the previous frame was read, within half a sample.
    double prevFraction = 0.0;

    for (int v = 0; v < m; v += hop)
    {
        if (cancelled (cancel))
            return false;

        const auto nominal = (juce::int64) ((double) v * (double) l / (double) m);
        int s = (int) juce::jlimit ((juce::int64) 0, (juce::int64) lastStart, nominal);
        double fraction = 0.0;

        // Every frame but the first continues where the previous frame's
        // natural continuation would have gone, between samples where that
        // lies between them: the match of the template at prev + hop, moved
        // by the part of a sample the previous frame was read off the grid.
        if (v > 0)
        {
            const auto match = aligner.findBetweenSamples (prev + hop, s, lastStart);
            const double exact = match.start + (double) match.fraction + prevFraction;
            s = (int) juce::jlimit ((juce::int64) 0, (juce::int64) lastStart, (juce::int64) std::floor (exact + 0.5));
            fraction = juce::jlimit (-0.5, 0.5, exact - s);
        }

        const int count = juce::jmin (window, m - v);
        reader.setFraction ((float) fraction);
        reader.read (p0, l, s, frame0.data(), count);
        reader.read (p1, l, s, frame1.data(), count);

        if (evenWindow)
        {
            // The first half overlaps the previous frame (the first frame's
            // has nothing before it); the second is this frame's alone.
            const int opening = juce::jmin (hop, count);

            if (v == 0)
            {
                juce::FloatVectorOperations::multiply (y0, hann.data(), frame0.data(), opening);
                juce::FloatVectorOperations::multiply (y1, hann.data(), frame1.data(), opening);
            }
            else
            {
                juce::FloatVectorOperations::addWithMultiply (y0 + v, hann.data(), frame0.data(), opening);
                juce::FloatVectorOperations::addWithMultiply (y1 + v, hann.data(), frame1.data(), opening);
            }

            if (count > hop)
            {
                juce::FloatVectorOperations::multiply (y0 + v + hop, hann.data() + hop, frame0.data() + hop, count - hop);
                juce::FloatVectorOperations::multiply (y1 + v + hop, hann.data() + hop, frame1.data() + hop, count - hop);
            }
        }
        else
        {
            juce::FloatVectorOperations::addWithMultiply (y0 + v, hann.data(), frame0.data(), count);
            juce::FloatVectorOperations::addWithMultiply (y1 + v, hann.data(), frame1.data(), count);
            juce::FloatVectorOperations::add (weights.data() + v, hann.data(), count);
        }

        prev = s;
        prevFraction = fraction;
    }

    if (evenWindow)
    {
        for (int i = 0; i < juce::jmin (hop, m); ++i)
        {
            const float w = 1.0f / juce::jmax (hann[(size_t) i], 1.0e-8f);
            y0[i] *= w;
            y1[i] *= w;
        }

        return true;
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
