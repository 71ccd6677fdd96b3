#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// A gain that moves toward its target by a fixed step per sample, so that a
// full change takes 5 ms: the ramps of the chain's duck, of a slot's bypass
// and of the engine's mutes. Audio thread; allocates nothing.
class GainRamp
{
public:
    static constexpr double rampSeconds = 0.005;

    // The per-sample step of a full ramp at the rate.
    static float stepFor (double sampleRate) noexcept
    {
        return (float) (1.0 / juce::jmax (juce::jmax (sampleRate, 1.0) * rampSeconds, 1.0));
    }

    // One step of value toward target (both within 0 to 1).
    static float toward (float value, float target, float step) noexcept
    {
        // Float rounding must not leave a ramp one sample short of its end.
        constexpr float snap = 1.0e-5f;

        if (value < target)
            return value + step < target - snap ? value + step : target;

        if (value > target)
            return value - step > target + snap ? value - step : target;

        return value;
    }

    // Multiplies the channels by the gain as it ramps toward target, sample
    // by sample; gain is left where the ramp got to.
    static void apply (float* const* channels, int numChannels, int numSamples,
                       float& gain, float target, float step) noexcept
    {
        if (gain == target)
        {
            if (target == 1.0f)
                return;

            for (int ch = 0; ch < numChannels; ++ch)
                if (channels[ch] != nullptr)
                    juce::FloatVectorOperations::multiply (channels[ch], target, numSamples);

            return;
        }

        for (int i = 0; i < numSamples; ++i)
        {
            gain = toward (gain, target, step);

            for (int ch = 0; ch < numChannels; ++ch)
                if (channels[ch] != nullptr)
                    channels[ch][i] *= gain;
        }
    }

    // Mixes dry into wet by a share that ramps toward target (0 = all wet,
    // 1 = all dry), sample by sample; share is left where the ramp got to.
    static void mixToward (juce::AudioBuffer<float>& wet, const juce::AudioBuffer<float>& dry,
                           float& share, float target, float step) noexcept
    {
        const auto channels = juce::jmin (wet.getNumChannels(), dry.getNumChannels());
        const auto n = juce::jmin (wet.getNumSamples(), dry.getNumSamples());

        for (int i = 0; i < n; ++i)
        {
            share = toward (share, target, step);

            for (int ch = 0; ch < channels; ++ch)
            {
                auto* w = wet.getWritePointer (ch);
                w[i] += share * (dry.getReadPointer (ch)[i] - w[i]);
            }
        }
    }
};
