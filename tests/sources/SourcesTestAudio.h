#pragma once

// Test signals and measurements shared by the sources tests.

#include <juce_audio_formats/juce_audio_formats.h>
#include <algorithm>
#include <cmath>
#include <vector>

namespace sourcestest
{
inline juce::AudioBuffer<float> sine (int channels, int samples, double frequency, double sampleRate, float level = 0.5f)
{
    juce::AudioBuffer<float> buffer (channels, samples);

    for (int i = 0; i < samples; ++i)
    {
        const auto v = level * (float) std::sin (juce::MathConstants<double>::twoPi * frequency * i / sampleRate);

        for (int ch = 0; ch < channels; ++ch)
            buffer.setSample (ch, i, v);
    }

    return buffer;
}

// A tone a channel, told apart by pitch: 440 Hz on the left, 660 Hz on the
// right, at half scale.
inline double stereoToneHz (int channel) { return channel == 0 ? 440.0 : 660.0; }

inline float stereoTone (int channel, juce::int64 frame, double sampleRate)
{
    return 0.5f * (float) std::sin (juce::MathConstants<double>::twoPi * stereoToneHz (channel) * (double) frame / sampleRate);
}

inline juce::AudioBuffer<float> stereoToneBuffer (int channels, int frames, double sampleRate)
{
    juce::AudioBuffer<float> audio (channels, frames);

    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < frames; ++i)
            audio.setSample (c, i, stereoTone (c, i, sampleRate));

    return audio;
}

// A mono plucked string after leadSeconds of faint noise: a sharp attack with
// a short burst of noise, and twelve exactly harmonic partials shaped by the
// plucking point and dying faster the higher they are. glideCents adds the
// sharpness a hard-plucked string starts with, gone within a few tenths of a
// second (time constant 0.12 s). Its pitch is hz once the string rings.
inline std::vector<float> pluckedString (double hz, double sampleRate, double leadSeconds, double seconds,
                                         double glideCents = 0.0)
{
    const int lead = (int) (sampleRate * leadSeconds);
    const int n = lead + (int) (sampleRate * seconds);
    std::vector<float> out ((size_t) n, 0.0f);
    juce::Random random (7);

    for (int i = 0; i < n; ++i)
    {
        const double t = (i - lead) / sampleRate;
        const double burst = t >= 0.0 ? 0.05 * std::exp (-t / 0.004) : 0.0;
        out[(size_t) i] = (float) ((1.0e-4 + burst) * (random.nextDouble() - 0.5));
    }

    // Low strings ring longer.
    const double tau1 = hz < 100.0 ? 2.5 : hz < 250.0 ? 1.8 : 1.2;
    const double pluckPoint = 0.18;
    const double glide = std::pow (2.0, glideCents / 1200.0) - 1.0, glideTime = 0.12;

    for (int k = 1; k <= 12 && k * hz < sampleRate * 0.45; ++k)
    {
        const double amplitude = std::abs (std::sin (juce::MathConstants<double>::pi * k * pluckPoint)) / k;
        const double tau = tau1 / (1.0 + 0.6 * (k - 1));

        for (int i = lead; i < n; ++i)
        {
            const double t = (i - lead) / sampleRate;
            const double attack = std::min (1.0, t / 0.002);
            const double phase = juce::MathConstants<double>::twoPi * k * hz * (t + glide * glideTime * (1.0 - std::exp (-t / glideTime)));
            out[(size_t) i] += (float) (0.4 * attack * amplitude * std::exp (-t / tau) * std::sin (phase + 0.7 * k));
        }
    }

    return out;
}

// Writes the audio with one of JUCE's formats.
inline bool writeAudio (juce::AudioFormat& format, const juce::File& file, const juce::AudioBuffer<float>& audio,
                        double sampleRate, int bits, int qualityIndex = 0)
{
    file.deleteFile();
    std::unique_ptr<juce::OutputStream> stream (new juce::FileOutputStream (file));

    if (! static_cast<juce::FileOutputStream*> (stream.get())->openedOk())
        return false;

    std::unique_ptr<juce::AudioFormatWriter> writer (
        format.createWriterFor (stream.get(), sampleRate, (unsigned int) audio.getNumChannels(), bits, {}, qualityIndex));

    if (writer == nullptr)
        return false;

    stream.release();
    return writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
}

// Writes 32-bit float WAV, so the decoded samples equal the written ones.
inline bool writeWav (const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate, int bits = 32)
{
    juce::WavAudioFormat wav;
    return writeAudio (wav, file, audio, sampleRate, bits);
}

// The whole of a WAV file, with the reader's description.
struct WavContent
{
    juce::AudioBuffer<float> audio;
    double sampleRate = 0.0;
    unsigned int bitsPerSample = 0;
    bool floatingPoint = false;
};

inline WavContent readWav (const juce::File& file)
{
    WavContent content;
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (new juce::FileInputStream (file), true));

    if (reader == nullptr)
        return content;

    content.sampleRate = reader->sampleRate;
    content.bitsPerSample = reader->bitsPerSample;
    content.floatingPoint = reader->usesFloatingPointData;
    content.audio.setSize ((int) reader->numChannels, (int) reader->lengthInSamples);
    reader->read (&content.audio, 0, (int) reader->lengthInSamples, 0, true, true);
    return content;
}

// Frequency from rising zero crossings (linearly interpolated) in [start, end).
inline double zeroCrossingFrequency (const float* x, int start, int end, double sampleRate)
{
    double first = -1.0, last = -1.0;
    int count = 0;

    for (int i = juce::jmax (1, start); i < end; ++i)
    {
        if (x[i - 1] < 0.0f && x[i] >= 0.0f)
        {
            const double at = (i - 1) + (double) -x[i - 1] / (double) (x[i] - x[i - 1]);

            if (first < 0.0)
                first = at;

            last = at;
            ++count;
        }
    }

    return count > 1 ? (count - 1) * sampleRate / (last - first) : 0.0;
}

// Amplitude of one frequency in [start, start + length), Hann-windowed.
inline double toneAmplitude (const float* x, int start, int length, double frequency, double sampleRate)
{
    double re = 0.0, im = 0.0, windowSum = 0.0;

    for (int i = 0; i < length; ++i)
    {
        const double w = 0.5 - 0.5 * std::cos (juce::MathConstants<double>::twoPi * i / length);
        const double phase = juce::MathConstants<double>::twoPi * frequency * i / sampleRate;
        re += w * x[start + i] * std::cos (phase);
        im += w * x[start + i] * std::sin (phase);
        windowSum += w;
    }

    return 2.0 * std::sqrt (re * re + im * im) / windowSum;
}
}
