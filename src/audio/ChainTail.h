#pragma once

#include "audio/BlockBuffer.h"
#include "audio/ChainSlotProcessor.h"
#include <juce_audio_processors/juce_audio_processors.h>
#include <atomic>

// The crossfade from a chain's outgoing rig (its tail) to the new one: the
// tail hears the chain's input for 100 ms, then fades it out over 30 ms while
// the new rig fades in; the tail rings on until it is quiet for 300 ms or 5 s
// have passed (with a 50 ms fade at the end). Held, the crossfade stays at its
// start. The chain owns the tail's slots and passes them in.
class ChainTail
{
public:
    // Message thread, before the audio thread runs.
    void prepare (int channels, int samples);

    // Editing side, before the crossfade is published: held, the new rig is
    // not heard until release().
    void setHeld (bool hold) noexcept           { held.store (hold); }
    // Starts a held crossfade from its beginning.
    void release() noexcept;
    // Audio thread, at the block that picks up a new rig: its crossfade starts.
    void begin() noexcept;
    void finish() noexcept                      { finished.store (true); }

    bool isFinished() const noexcept            { return finished.load(); }
    bool isHeld() const noexcept                { return held.load(); }

    // Audio thread: whether a block of this size can be mixed.
    bool fits (const juce::AudioBuffer<float>& buffer) const noexcept
    {
        return buffer.getNumChannels() <= input.getNumChannels() && buffer.getNumSamples() <= input.getNumSamples();
    }

    // Audio thread: keeps the block's input for the tail, before the new rig processes it.
    void takeInput (const juce::AudioBuffer<float>& buffer);
    // Audio thread: runs the tail's slots on their input and mixes them into
    // the new rig's output.
    void mix (juce::AudioBuffer<float>& buffer, const ChainSlotProcessor::PlayList& tailSlots,
              ChainSlotProcessor& processor, double sampleRate);

private:
    std::atomic<bool> finished { true };
    std::atomic<bool> restart { false };
    std::atomic<bool> held { false };
    int elapsed = 0;
    int quiet = 0;
    bool inputSilent = true;
    juce::AudioBuffer<float> input;
    BlockBuffer scratch;
    juce::MidiBuffer midi;
};
