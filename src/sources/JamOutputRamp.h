#pragma once

#include "audio/BlockBuffer.h"
#include <juce_audio_basics/juce_audio_basics.h>

// The jam looper's output level around the commands that stop, start or move
// playback. Such a command waits while the looper is heard: the output first
// fades to silence over 5 ms, the command then takes effect at the start of
// a block, and the output fades back in over 5 ms, so that no stop, start or
// jump clicks. While nothing is heard the command runs at once, and what it
// starts fades in.
//
// The looper renders each block into this ramp's own buffer, which is then
// added to the output at the ramp's gain. A block larger than prepared, or
// with more channels, goes straight to the output at full level (and a
// command waiting for it runs at once).
//
// prepare runs outside the audio callback; the rest on the audio thread,
// never allocating, locking or waiting.
class JamOutputRamp
{
public:
    void prepare (int numChannels, int blockSize, double sampleRate);

    // The buffer to render this block into (cleared), or the output itself.
    float* const* begin (float* const* output, int numChannels, int numSamples) noexcept;
    // Adds what was rendered into the output, at the ramping gain.
    void end (float* const* output, int numChannels, int numSamples) noexcept;

    // Whether a command that must not be heard cutting in may run now; while
    // not, the output fades toward silence.
    bool readyForCommand() noexcept;
    // The command ran, or no longer waits: the output fades back in.
    void commandDone() noexcept;

private:
    BlockBuffer scratch;
    float* channelList[8] {};
    bool usingScratch = false;
    bool heard = false, renderedSinceCommandCheck = false, lastBlockRamped = false;
    bool fadingOut = false;
    float gain = 1.0f, step = 1.0f;
};
