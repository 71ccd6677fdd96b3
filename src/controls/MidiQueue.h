#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <array>
#include <atomic>

// One lock-free queue of short MIDI messages from the MIDI manager to a chain
// on the audio thread: 1024 slots (so at most 1023 messages wait) of up to 3
// bytes each, all allocated with the queue.
//
// There is one writer at a time (the MIDI manager writes under its lock) and
// one reader, the audio thread. A full queue never blocks and never
// overwrites: the writer bumps the generation, so the reader skips everything
// written before, and raises the panic flag, which the reader turns into a
// reset of its destination. take() never allocates, locks or waits, provided
// the buffer it fills has room for capacity messages and the panic messages.
class MidiQueue
{
public:
    static constexpr int capacity = 1024;

    MidiQueue() = default;

    //==============================================================================
    // Writer side
    // Stores a message of 1 to 3 bytes; false when the queue was full (and is
    // now flushed with a panic) or the message does not fit.
    bool push (const juce::uint8* data, int numBytes) noexcept;
    bool push (const juce::MidiMessage& m) noexcept   { return push (m.getRawData(), m.getRawDataSize()); }

    // Everything waiting is dropped when read; with the panic the reader
    // also silences its destination.
    void flush (bool withPanic) noexcept;

    //==============================================================================
    // Reader side (the audio thread)
    // Moves the messages of the current generation into the buffer at sample
    // 0, in queue order, and frees every slot. Returns whether a panic was
    // raised since the last take; with silenceOnPanic the panic messages
    // then go into the buffer first.
    bool take (juce::MidiBuffer& out, bool silenceOnPanic) noexcept;

    // Controller 64 off, all sound off, all notes off and reset all
    // controllers on channels 1 to 16, at sample 0: what a keys panic sends.
    static void addPanicMessages (juce::MidiBuffer& out) noexcept;

    juce::uint32 getGeneration() const noexcept   { return generation.load(); }
    int getNumWaiting() const noexcept            { return fifo.getNumReady(); }

private:
    struct Entry
    {
        juce::uint8 bytes[3] {};
        juce::int32 numBytes = 0;
        juce::uint32 generation = 0;
    };

    juce::AbstractFifo fifo { capacity };
    std::array<Entry, capacity> entries;
    std::atomic<juce::uint32> generation { 1 };
    std::atomic<bool> panic { false };

    JUCE_DECLARE_NON_COPYABLE (MidiQueue)
};
