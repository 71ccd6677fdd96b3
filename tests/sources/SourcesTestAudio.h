#pragma once

// Test signals and measurements shared by the sources tests.

#include <juce_audio_formats/juce_audio_formats.h>
#include <cmath>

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

// Writes the audio with one of JUCE's formats.
inline bool writeAudio (juce::AudioFormat& format, const juce::File& file, const juce::AudioBuffer<float>& audio,
                        double sampleRate, int bits)
{
    file.deleteFile();
    std::unique_ptr<juce::OutputStream> stream (new juce::FileOutputStream (file));

    if (! static_cast<juce::FileOutputStream*> (stream.get())->openedOk())
        return false;

    std::unique_ptr<juce::AudioFormatWriter> writer (
        format.createWriterFor (stream.get(), sampleRate, (unsigned int) audio.getNumChannels(), bits, {}, 0));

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
