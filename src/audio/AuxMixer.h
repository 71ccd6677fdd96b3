#pragma once

#include "audio/AuxSource.h"

// The engine's fixed list of auxiliary sources, rendered in registration
// order. Filled on the message thread before the audio callback runs and only
// read afterwards, so it needs no lock. The sources are not owned.
class AuxMixer
{
public:
    static constexpr int maxSources = 8;

    void add (AuxSource* source);
    void prepare (double sampleRate, int blockSize, int numChannels);
    void render (float* const* channels, int numChannels, int numSamples, Transport* transport);

    int getNumSources() const noexcept { return count; }

private:
    AuxSource* sources[maxSources] {};
    int count = 0;
};
