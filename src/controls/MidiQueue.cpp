/*
 * Passes short MIDI messages to the audio thread without locks. Each entry carries the generation
 * it was written under, so flush() discards what waits by moving that number on, and take() does
 * the skipping.
 */
#include "controls/MidiQueue.h"

bool MidiQueue::push (const juce::uint8* data, int numBytes) noexcept
{
    if (data == nullptr || numBytes < 1 || numBytes > 3)
        return false;

    const auto scope = fifo.write (1);

    if (scope.blockSize1 + scope.blockSize2 < 1)
    {
        flush (true);
        return false;
    }

    // The reader sees this slot only when scope is destroyed on return, after the entry is filled.
    auto& entry = entries[(size_t) (scope.blockSize1 > 0 ? scope.startIndex1 : scope.startIndex2)];
    std::memcpy (entry.bytes, data, (size_t) numBytes);
    entry.numBytes = numBytes;
    entry.generation = generation.load();
    return true;
}

void MidiQueue::flush (bool withPanic) noexcept
{
    // The generation moves before the panic is raised, so a reader that sees the panic also drops
    // everything older.
    generation.fetch_add (1);

    if (withPanic)
        panic.store (true);
}

bool MidiQueue::take (juce::MidiBuffer& out, bool silenceOnPanic) noexcept
{
    const bool hadPanic = panic.exchange (false);

    if (hadPanic && silenceOnPanic)
        addPanicMessages (out);

    const auto current = generation.load();
    const auto scope = fifo.read (fifo.getNumReady());

    scope.forEach ([&] (int index)
    {
        const auto& entry = entries[(size_t) index];

        if (entry.generation == current)
            out.addEvent (entry.bytes, entry.numBytes, 0);
    });

    return hadPanic;
}

void MidiQueue::addPanicMessages (juce::MidiBuffer& out) noexcept
{
    for (int channel = 1; channel <= 16; ++channel)
    {
        out.addEvent (juce::MidiMessage::controllerEvent (channel, 64, 0), 0);
        out.addEvent (juce::MidiMessage::allSoundOff (channel), 0);
        out.addEvent (juce::MidiMessage::allNotesOff (channel), 0);
        out.addEvent (juce::MidiMessage::controllerEvent (channel, 121, 0), 0);
    }
}
