/*
 * Fans each prepare and render call out to the sources added so far; one added after prepare
 * misses that call.
 */
#include "audio/AuxMixer.h"

void AuxMixer::add (AuxSource* source)
{
    // With eight held, a ninth is ignored, so the index stays within 0 to 7.
    if (count >= maxSources)
        return;

    sources[count++] = source;
}

void AuxMixer::prepare (double sampleRate, int blockSize, int numChannels)
{
    // A null passed to add still takes up a slot, hence the check.
    for (int i = 0; i < count; ++i)
        if (sources[i] != nullptr)
            sources[i]->prepare (sampleRate, blockSize, numChannels);
}

void AuxMixer::render (float* const* channels, int numChannels, int numSamples, Transport* transport)
{
    if (channels == nullptr || numChannels <= 0 || numSamples <= 0)
        return;

    for (int i = 0; i < count; ++i)
        if (sources[i] != nullptr)
            sources[i]->render (channels, numChannels, numSamples, transport);
}
