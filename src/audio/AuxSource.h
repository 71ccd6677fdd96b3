#pragma once

class Transport;

// A sound source the engine mixes into the output after the output gain
// (metronome, recorder playback, jam looper, backing track, timer chime).
class AuxSource
{
public:
    virtual ~AuxSource() = default;

    // Called when the audio device starts, before its first block.
    // numChannels is the engine's work-buffer channel count (at least 2).
    virtual void prepare (double sampleRate, int blockSize, int numChannels) = 0;

    // Called once per block on the audio thread. ADDS into the first
    // numSamples samples of every non-null channel; never clears them.
    // The transport is not yet advanced for this block.
    virtual void render (float* const* channels, int numChannels, int numSamples, Transport* transport) = 0;
};
