#include "audio/BlockBuffer.h"

void BlockBuffer::prepare (int numChannels, int numSamples)
{
    numChannels = juce::jmax (0, numChannels);
    numSamples = juce::jmax (0, numSamples);
    const bool fits = numChannels <= maxChannels && numSamples <= maxSamples;

    // Kept when it fits: the memory then serves every view up to the new size.
    if (! fits)
        buffer.setSize (numChannels, numSamples);
    else
        buffer.setSize (numChannels, numSamples, false, false, true);

    buffer.clear();
    maxChannels = numChannels;
    maxSamples = numSamples;
}

juce::AudioBuffer<float>& BlockBuffer::view (int numChannels, int numSamples) noexcept
{
    jassert (numChannels <= maxChannels && numSamples <= maxSamples);
    numChannels = juce::jlimit (0, maxChannels, numChannels);
    numSamples = juce::jlimit (0, maxSamples, numSamples);

    if (numChannels == buffer.getNumChannels() && numSamples == buffer.getNumSamples())
        return buffer;

    // Shrinking keeps the channel pointers; growing lays the channels out
    // again inside the memory prepared for the largest size. Neither allocates.
    if (numChannels <= buffer.getNumChannels() && numSamples <= buffer.getNumSamples())
        buffer.setSize (numChannels, numSamples, true, false, true);
    else
        buffer.setSize (numChannels, numSamples, false, false, true);

    return buffer;
}
