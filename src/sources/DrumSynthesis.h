#pragma once

#include <juce_core/juce_core.h>
#include <cmath>

// Building blocks of the synthesised drum and click sounds.

// A sine whose frequency falls by a factor after every sample, down to a
// floor: the body of the synthesised kicks and snares. Starts at phase 0.
struct FallingTone
{
    double frequency, factor, lowest, rate;
    double phase = 0.0;

    double next() noexcept
    {
        const double value = std::sin (phase);
        phase += juce::MathConstants<double>::twoPi * frequency / rate;
        frequency = juce::jmax (frequency * factor, lowest);
        return value;
    }
};

// Scales a sound so that its peak is target; near-silence is left alone.
inline void normalisePeak (float* samples, int numSamples, float target) noexcept
{
    float peak = 0.0f;
    for (int i = 0; i < numSamples; ++i)
        peak = juce::jmax (peak, std::abs (samples[i]));

    if (peak > 1.0e-6f)
        for (int i = 0; i < numSamples; ++i)
            samples[i] *= target / peak;
}
