/*
 * Mixes the looper's block into the output at a gain that moves toward 0 or 1. Each block runs
 * begin, the rendering, then end, which notes whether anything was heard; readyForCommand decides
 * from those notes whether a command may run or must wait for the fade.
 */
#include "sources/JamOutputRamp.h"
#include "audio/GainRamp.h"

void JamOutputRamp::prepare (int numChannels, int blockSize, double sampleRate)
{
    scratch.prepare (juce::jlimit (1, (int) std::size (channelList), numChannels), juce::jmax (1, blockSize));
    step = GainRamp::stepFor (sampleRate);
    gain = 1.0f;
    fadingOut = heard = renderedSinceCommandCheck = lastBlockRamped = false;
}

float* const* JamOutputRamp::begin (float* const* output, int numChannels, int numSamples) noexcept
{
    usingScratch = output != nullptr && numChannels > 0 && numSamples > 0
                && numChannels <= scratch.getNumChannels() && numSamples <= scratch.getMaxSamples();

    if (! usingScratch)
        return output;

    auto& view = scratch.view (numChannels, numSamples);
    view.clear();

    for (int c = 0; c < numChannels; ++c)
        channelList[c] = output[c] != nullptr ? view.getWritePointer (c) : nullptr;

    return channelList;
}

void JamOutputRamp::end (float* const* output, int numChannels, int numSamples) noexcept
{
    renderedSinceCommandCheck = true;
    lastBlockRamped = usingScratch;
    heard = false;

    if (! usingScratch)
        return;

    usingScratch = false;

    // One nonzero sample in any channel counts as heard, measured before the gain is applied.
    for (int c = 0; c < numChannels && ! heard; ++c)
        heard = channelList[c] != nullptr
             && juce::FloatVectorOperations::findMinAndMax (channelList[c], numSamples) != juce::Range<float>();

    const float target = fadingOut ? 0.0f : 1.0f;
    float g = gain;

    // At steady full level the block is added without a gain per sample.
    if (gain == target && gain == 1.0f)
    {
        for (int c = 0; c < numChannels; ++c)
            if (channelList[c] != nullptr)
                juce::FloatVectorOperations::add (output[c], channelList[c], numSamples);

        return;
    }

    for (int c = 0; c < numChannels; ++c)
    {
        if (channelList[c] == nullptr)
            continue;

        // Each channel starts from the block's opening gain, so all of them follow the same ramp.
        g = gain;

        for (int i = 0; i < numSamples; ++i)
        {
            g = GainRamp::toward (g, target, step);
            output[c][i] += channelList[c][i] * g;
        }
    }

    gain = g;
}

bool JamOutputRamp::readyForCommand() noexcept
{
    // Nothing heard in the last block, no block rendered since the last
    // look, or one the ramp could not take: the command runs now (what it
    // starts fades in).
    if (! heard || ! renderedSinceCommandCheck || ! lastBlockRamped || gain <= 0.0f)
    {
        gain = 0.0f;
        fadingOut = false;
        return true;
    }

    // Cleared so that a second look with no block in between lets the command run, as no fade
    // would be progressing.
    renderedSinceCommandCheck = false;
    fadingOut = true;
    return false;
}

void JamOutputRamp::commandDone() noexcept
{
    fadingOut = false;
}
