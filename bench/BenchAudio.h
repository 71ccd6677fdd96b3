#pragma once

// Generated audio and tone measurements shared by the comparison benchmarks:
// a three-minute backing track, steady and plucked test tones, and a fit that
// tells a rendered tone's pitch, its residue (energy away from its harmonics)
// and its level wobble. Everything is deterministic, so every engine of a run
// gets the same input.

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>
#include <algorithm>
#include <cmath>
#include <complex>
#include <vector>

namespace benchaudio
{
constexpr double twoPi = juce::MathConstants<double>::twoPi;

// A song-like stereo track at 120 BPM: a plucked bass line down to the low E,
// held chords, kick, snare and hi-hat, panned apart so the channels differ.
inline juce::AudioBuffer<float> backingTrack (double rate, double seconds)
{
    const int n = (int) (rate * seconds);
    juce::AudioBuffer<float> audio (2, n);
    audio.clear();
    juce::Random random (38);

    const int beat = (int) (rate * 0.5);
    static constexpr double bassNotes[] = { 41.20, 41.20, 55.00, 61.74, 73.42, 55.00, 49.00, 46.25 };
    static constexpr double chordRoots[] = { 164.81, 220.0, 196.0, 146.83 };

    float* l = audio.getWritePointer (0);
    float* r = audio.getWritePointer (1);
    double bassPhase = 0.0, hatLevel = 0.0, snareLevel = 0.0, kickPhase = 0.0;

    for (int i = 0; i < n; ++i)
    {
        const int beatIndex = i / beat;
        const int inBeat = i % beat;
        const double tb = inBeat / rate;
        const double t = i / rate;

        // Bass: a bright plucked tone with a few decaying harmonics.
        const double bassHz = bassNotes[beatIndex % 8];
        bassPhase += twoPi * bassHz / rate;
        double bass = 0.0;
        for (int k = 1; k <= 5; ++k)
            bass += std::sin (k * bassPhase) * std::exp (-tb * (1.5 + k)) / k;

        // Chords: three sines per bar, slow attack.
        const double root = chordRoots[(beatIndex / 4) % 4];
        const double chord = (std::sin (twoPi * root * t) + std::sin (twoPi * root * 1.26 * t)
                              + std::sin (twoPi * root * 1.5 * t)) * (1.0 - std::exp (-tb * 20.0)) / 3.0;

        // Kick on 1 and 3, snare on 2 and 4, hi-hat on every eighth.
        if (inBeat == 0)
        {
            kickPhase = 0.0;
            if (beatIndex % 2 == 1)
                snareLevel = 0.5;
        }

        if (inBeat % (beat / 2) == 0)
            hatLevel = 0.25;

        kickPhase += twoPi * (50.0 + 90.0 * std::exp (-tb * 30.0)) / rate;
        const double kick = beatIndex % 2 == 0 ? std::sin (kickPhase) * std::exp (-tb * 9.0) : 0.0;
        const double noise = random.nextDouble() * 2.0 - 1.0;
        const double snare = noise * snareLevel;
        const double hat = (random.nextDouble() * 2.0 - 1.0) * hatLevel;
        snareLevel *= 0.9995;
        hatLevel *= 0.997;

        l[i] = (float) (0.30 * bass + 0.12 * chord + 0.35 * kick + 0.10 * snare + 0.05 * hat);
        r[i] = (float) (0.30 * bass + 0.08 * chord + 0.35 * kick + 0.14 * snare + 0.09 * hat);
    }

    return audio;
}

// Which channels carry a test tone; the others stay silent.
enum class Layout { both, leftOnly, rightOnly };

inline const char* layoutName (Layout layout)
{
    return layout == Layout::both ? "both" : layout == Layout::leftOnly ? "left" : "right";
}

// A steady tone with harmonics falling as 1/k (a held bass or guitar note).
inline juce::AudioBuffer<float> steadyTone (double hz, double rate, double seconds, Layout layout, int harmonics = 4)
{
    const int n = (int) (rate * seconds);
    juce::AudioBuffer<float> audio (2, n);
    audio.clear();

    for (int i = 0; i < n; ++i)
    {
        double s = 0.0;
        for (int k = 1; k <= harmonics; ++k)
            s += std::sin (twoPi * k * hz * i / rate) / k;

        const auto v = (float) (0.35 * s);
        if (layout != Layout::rightOnly) audio.setSample (0, i, v);
        if (layout != Layout::leftOnly)  audio.setSample (1, i, v);
    }

    return audio;
}

// The same audio as a 16-bit file would hold it: rounded to 16-bit steps
// with triangular dither, so that a noise floor sits under every tone as
// under real recordings.
inline void quantiseTo16Bits (juce::AudioBuffer<float>& audio, juce::int64 seed = 16)
{
    juce::Random random (seed);
    constexpr double step = 1.0 / 32768.0;

    for (int c = 0; c < audio.getNumChannels(); ++c)
    {
        auto* data = audio.getWritePointer (c);

        for (int i = 0; i < audio.getNumSamples(); ++i)
        {
            const double dither = random.nextDouble() - random.nextDouble();
            data[i] = (float) (step * std::round (data[i] / step + dither));
        }
    }
}

// What a fit of a tone found in a rendered segment.
struct ToneFit
{
    double cents = 0.0;          // pitch against the expected frequency
    double residueDb = 0.0;      // energy farther than 12 Hz from every harmonic, against the total
    double strictResidueDb = 0.0;  // energy farther than 4 Hz from each of the first 8 harmonics, against the total
    double wobblePercent = 0.0;  // (max - min) / mean of the fundamental's level in 50 ms blocks
};

namespace detail
{
// Least-squares amplitudes of harmonics 1 .. count of a fundamental at omega
// (radians per sample) over x[0, n), fitted jointly so that a short block
// with a fraction of a period left over is measured without bias.
inline std::vector<std::complex<double>> fitHarmonics (const float* x, int n, double omega, int count)
{
    const int size = 2 * count;
    std::vector<double> gram ((size_t) (size * size), 0.0), rhs ((size_t) size, 0.0), basis ((size_t) size);

    for (int i = 0; i < n; ++i)
    {
        for (int k = 0; k < count; ++k)
        {
            basis[(size_t) (2 * k)] = std::cos ((k + 1) * omega * i);
            basis[(size_t) (2 * k + 1)] = std::sin ((k + 1) * omega * i);
        }

        for (int r = 0; r < size; ++r)
        {
            rhs[(size_t) r] += basis[(size_t) r] * x[i];

            for (int c = 0; c < size; ++c)
                gram[(size_t) (r * size + c)] += basis[(size_t) r] * basis[(size_t) c];
        }
    }

    // Gaussian elimination with partial pivoting.
    for (int col = 0; col < size; ++col)
    {
        int pivot = col;
        for (int r = col + 1; r < size; ++r)
            if (std::abs (gram[(size_t) (r * size + col)]) > std::abs (gram[(size_t) (pivot * size + col)]))
                pivot = r;

        for (int c = 0; c < size; ++c)
            std::swap (gram[(size_t) (col * size + c)], gram[(size_t) (pivot * size + c)]);
        std::swap (rhs[(size_t) col], rhs[(size_t) pivot]);

        const double d = gram[(size_t) (col * size + col)];
        if (std::abs (d) < 1.0e-12)
            return {};

        for (int r = col + 1; r < size; ++r)
        {
            const double factor = gram[(size_t) (r * size + col)] / d;
            for (int c = col; c < size; ++c)
                gram[(size_t) (r * size + c)] -= factor * gram[(size_t) (col * size + c)];
            rhs[(size_t) r] -= factor * rhs[(size_t) col];
        }
    }

    std::vector<double> solution ((size_t) size);
    for (int r = size - 1; r >= 0; --r)
    {
        double v = rhs[(size_t) r];
        for (int c = r + 1; c < size; ++c)
            v -= gram[(size_t) (r * size + c)] * solution[(size_t) c];
        solution[(size_t) r] = v / gram[(size_t) (r * size + r)];
    }

    std::vector<std::complex<double>> amplitudes;
    for (int k = 0; k < count; ++k)
        amplitudes.emplace_back (solution[(size_t) (2 * k)], solution[(size_t) (2 * k + 1)]);

    return amplitudes;
}
}

// Measures a tone near expectedHz with its harmonics in x[0, n) from one long
// Blackman-Harris windowed spectrum (side lobes below -90 dB, zero-padded
// four times): the pitch from the interpolated peaks of the harmonics, the
// residue as the energy outside 12 Hz bands around them.
inline ToneFit fitTone (const float* x, int n, double rate, double expectedHz, int harmonics = 4)
{
    ToneFit fit;
    int order = 1;
    while ((1 << order) < 4 * n)
        ++order;

    const int size = 1 << order;
    juce::dsp::FFT fft (order);
    std::vector<float> data ((size_t) size * 2, 0.0f);

    for (int i = 0; i < n; ++i)
    {
        const double u = twoPi * i / (n - 1);
        const double w = 0.35875 - 0.48829 * std::cos (u) + 0.14128 * std::cos (2 * u) - 0.01168 * std::cos (3 * u);
        data[(size_t) i] = (float) (w * x[i]);
    }

    fft.performFrequencyOnlyForwardTransform (data.data());
    const int bins = size / 2 + 1;
    const double binHz = rate / size;
    std::vector<double> power ((size_t) bins);
    double total = 0.0;

    for (int b = 0; b < bins; ++b)
    {
        power[(size_t) b] = (double) data[(size_t) b] * (double) data[(size_t) b];
        total += power[(size_t) b];
    }

    // Each harmonic's peak within 60 cents of where it should be, refined by
    // a parabola through the log powers; the pitch is their power-weighted mean.
    double weightedHz = 0.0, weights = 0.0;

    for (int k = 1; k <= harmonics && k * expectedHz * 1.04 < rate / 2; ++k)
    {
        const int lo = (int) (k * expectedHz * std::pow (2.0, -0.05) / binHz);
        const int hi = (int) (k * expectedHz * std::pow (2.0, 0.05) / binHz) + 1;
        int peak = lo;

        for (int b = lo; b <= hi; ++b)
            if (power[(size_t) b] > power[(size_t) peak])
                peak = b;

        if (peak <= 0 || peak >= bins - 1 || power[(size_t) peak] <= 0.0)
            continue;

        const double a = std::log (power[(size_t) peak - 1] + 1.0e-300), c = std::log (power[(size_t) peak] + 1.0e-300),
                     d = std::log (power[(size_t) peak + 1] + 1.0e-300);
        const double denominator = a - 2.0 * c + d;
        const double offset = std::abs (denominator) > 1.0e-12 ? 0.5 * (a - d) / denominator : 0.0;
        weightedHz += power[(size_t) peak] * (peak + offset) * binHz / k;
        weights += power[(size_t) peak];
    }

    const double hz = weights > 0.0 ? weightedHz / weights : expectedHz;
    fit.cents = 1200.0 * std::log2 (hz / expectedHz);

    // The share of the power outside bands of the given half-width around
    // the first harmonics, in dB.
    auto residueOutside = [&] (double halfWidth, int count)
    {
        double inBands = 0.0;
        const double band = std::min (halfWidth, 0.3 * hz);

        for (int k = 1; k <= count && k * hz + band < rate / 2; ++k)
        {
            const int lo = std::max (0, (int) std::ceil ((k * hz - band) / binHz));
            const int hi = std::min (bins - 1, (int) ((k * hz + band) / binHz));

            for (int b = lo; b <= hi; ++b)
                inBands += power[(size_t) b];
        }

        return total > 0.0 ? 10.0 * std::log10 (std::max (total - inBands, total * 1.0e-15) / total) : 0.0;
    };

    fit.residueDb = residueOutside (12.0, harmonics);
    fit.strictResidueDb = residueOutside (4.0, 8);

    // Level wobble of the fundamental, fitted with its harmonics.
    const int shortBlock = (int) (rate * 0.05);
    int fitted = 1;
    while (fitted < harmonics && (fitted + 1) * hz < rate * 0.45)
        ++fitted;

    double lowest = 1.0e30, highest = 0.0, sum = 0.0;
    int shortBlocks = 0;

    for (int start = 0; start + shortBlock <= n; start += shortBlock, ++shortBlocks)
    {
        const auto amplitudes = detail::fitHarmonics (x + start, shortBlock, twoPi * hz / rate, fitted);
        const double level = amplitudes.empty() ? 0.0 : std::abs (amplitudes[0]);
        lowest = std::min (lowest, level);
        highest = std::max (highest, level);
        sum += level;
    }

    if (shortBlocks > 0 && sum > 0.0)
        fit.wobblePercent = 100.0 * (highest - lowest) / (sum / shortBlocks);

    return fit;
}
}
