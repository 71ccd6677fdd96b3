#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// An audio buffer that is allocated once for a number of channels and a
// largest block, and then handed out at each block's own size without
// allocating. (A juce::AudioBuffer made to refer to existing channels
// allocates its channel list from 32 channels up; this one never does.)
//
// prepare() runs outside the audio callback (at device start); view() runs on
// the audio thread and neither allocates nor locks. Views share the memory:
// what a view held is lost when the next one is taken at another size.
class BlockBuffer
{
public:
    // Zeroed; the memory is only reallocated when it must grow.
    void prepare (int numChannels, int maxSamples);

    // The buffer as numChannels x numSamples, both within what was prepared.
    juce::AudioBuffer<float>& view (int numChannels, int numSamples) noexcept;

    int getNumChannels() const noexcept   { return maxChannels; }
    int getMaxSamples() const noexcept    { return maxSamples; }

private:
    juce::AudioBuffer<float> buffer;
    int maxChannels = 0, maxSamples = 0;
};
