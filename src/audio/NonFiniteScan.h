#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// Whether a buffer holds a NaN or an infinity: the chain's check on every
// slot's output, every block. Audio thread; allocates nothing. Uses 256-bit
// vector code where the processor has it, 128-bit otherwise.
class NonFiniteScan
{
public:
    static bool anyIn (const juce::AudioBuffer<float>& buffer) noexcept;

    // The same over one channel's samples.
    static bool anyIn (const float* data, int numSamples) noexcept;

private:
    NonFiniteScan() = delete;
};
