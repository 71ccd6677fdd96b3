#pragma once

#include "audio/BlockBuffer.h"
#include "audio/ChainSlot.h"
#include <juce_audio_processors/juce_audio_processors.h>
#include <atomic>

// The audio thread's pass of a block through a list of slots: bypass ramps,
// the MIDI handed from slot to slot (device MIDI to the routed slots, notes-off
// where asked), every plug-in call inside the fault guard and every output
// checked for NaN and infinity. A slot that faults is marked crashed, one
// that writes a non-finite value faulty, and the chain's flags are raised.
// Allocates nothing once prepared; the MIDI it passes on is held within
// midiBufferBytes (events beyond are dropped).
class ChainSlotProcessor
{
public:
    using SlotList = juce::OwnedArray<ChainSlot>;
    // The slots one block plays, in order (owned elsewhere).
    using PlayList = juce::Array<ChainSlot*>;

    // The MIDI passed on in one block.
    static constexpr int midiBufferBytes = 32768;

    ChainSlotProcessor (std::atomic<bool>& crashedFlag, std::atomic<bool>& faultyFlag);

    // Message thread, before the audio thread runs.
    void prepare (int channels, int samples);

    void process (const PlayList& list, juce::AudioBuffer<float>& buffer, juce::MidiBuffer& chainMidi,
                  const juce::MidiBuffer* deviceMidi, double sampleRate);

    // Takes a flag another thread raises. A plain read comes first: the
    // usual answer, not raised, then costs the audio thread no locked
    // instruction (and a flag raised just after is taken the next block).
    static bool takeFlag (std::atomic<bool>& flag) noexcept
    {
        return flag.load (std::memory_order_relaxed) && flag.exchange (false);
    }

    // Sizes a buffer (only when it differs) and clears it.
    static void sizeBuffer (juce::AudioBuffer<float>& buffer, int channels, int samples);

private:
    bool processSlotMonoAware (ChainSlot& slot, juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi);
    bool processSlotGuarded (ChainSlot& slot, juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi);
    void processSlot (ChainSlot& slot, bool notesOff, juce::AudioBuffer<float>& buffer, juce::MidiBuffer& chainMidi,
                      const juce::MidiBuffer* deviceMidi);

    std::atomic<bool>& crashedFlag;
    std::atomic<bool>& faultyFlag;

    // A slot's input while its bypass ramps.
    BlockBuffer dryScratch;
    juce::MidiBuffer slotMidi;
    juce::AudioBuffer<float> silentScratch;

    JUCE_DECLARE_NON_COPYABLE (ChainSlotProcessor)
};
