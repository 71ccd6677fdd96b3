/*
 * Runs one block in place through a list of plug-ins, so what one slot writes is what the next one
 * reads. process() decides whether a slot plays, crosses over with its dry signal or is passed by;
 * processSlot() picks its MIDI, processSlotMonoAware() narrows the block for a mono plug-in, and
 * processSlotGuarded() makes the call. A fault comes back as false and processSlot() silences the
 * block, while non-finite output is silenced on the spot and returns true.
 */
#include "audio/ChainSlotProcessor.h"
#include "audio/GainRamp.h"
#include "audio/NonFiniteScan.h"
#include "platform/FaultGuard.h"

namespace
{
    bool isFault (int guardResult) noexcept { return guardResult != 0; }

    void addNotesOff (juce::MidiBuffer& midi)
    {
        for (int channel = 1; channel <= 16; ++channel)
        {
            // Controller 64 at 0 lifts the sustain pedal first, as a synth may otherwise hold the
            // notes it is told to end. Events at the same sample keep the order they were added
            // in.
            midi.addEvent (juce::MidiMessage::controllerEvent (channel, 64, 0), 0);
            midi.addEvent (juce::MidiMessage::allNotesOff (channel), 0);
            midi.addEvent (juce::MidiMessage::allSoundOff (channel), 0);
        }
    }

    // The bytes an event takes inside a MidiBuffer: its time, its size and its data.
    int storedSize (const juce::MidiMessageMetadata& event) noexcept
    {
        return (int) (sizeof (juce::int32) + sizeof (juce::uint16)) + event.numBytes;
    }

    // Three events on each of 16 channels make 48, each stored as 4 + 2 + 3 = 9 bytes: 432 bytes
    // in all.
    constexpr int notesOffBytes = 48 * (int) (sizeof (juce::int32) + sizeof (juce::uint16) + 3);

    // Appends the events of source that fit within limit bytes of dest; the
    // rest are dropped. Allocates nothing while dest has limit bytes reserved.
    void addEventsWithin (juce::MidiBuffer& dest, const juce::MidiBuffer& source, int limit) noexcept
    {
        for (const auto event : source)
        {
            // Stops at the first event that does not fit, even if a later, shorter one would, so
            // what is kept is an unbroken start of the source.
            if (dest.data.size() + storedSize (event) > limit)
                return;

            dest.addEvent (event.data, event.numBytes, event.samplePosition);
        }
    }

    // Cuts midi back to limit bytes, through scratch (the two swap storage).
    void keepWithin (juce::MidiBuffer& midi, juce::MidiBuffer& scratch, int limit) noexcept
    {
        if (midi.data.size() <= limit)
            return;

        scratch.clear();
        addEventsWithin (scratch, midi, limit);
        midi.swapWith (scratch);
    }
}

ChainSlotProcessor::ChainSlotProcessor (std::atomic<bool>& crashed, std::atomic<bool>& faulty)
    : crashedFlag (crashed), faultyFlag (faulty)
{
}

void ChainSlotProcessor::sizeBuffer (juce::AudioBuffer<float>& buffer, int channels, int samples)
{
    if (buffer.getNumChannels() != channels || buffer.getNumSamples() != samples)
        buffer.setSize (channels, samples);

    buffer.clear();
}

void ChainSlotProcessor::prepare (int channels, int samples)
{
    slotMidi.ensureSize (midiBufferBytes);
    sizeBuffer (silentScratch, channels, samples);
    dryScratch.prepare (channels, samples);
}

void ChainSlotProcessor::process (const PlayList& list, juce::AudioBuffer<float>& buffer, juce::MidiBuffer& chainMidi,
                                  const juce::MidiBuffer* deviceMidi, double sampleRate)
{
    const auto step = GainRamp::stepFor (sampleRate);
    const bool canRamp = buffer.getNumChannels() <= dryScratch.getNumChannels()
                      && buffer.getNumSamples() <= dryScratch.getMaxSamples();

    for (auto* slot : list)
    {
        if (slot->instance == nullptr || slot->crashed.load())
            continue;

        const bool notesOff = takeFlag (slot->notesOffRequest);
        const float target = slot->bypassed.load() ? 1.0f : 0.0f;

        // A slot's first block, or one too large to ramp, takes its bypass at once.
        if (! slot->dryShareSet || ! canRamp)
        {
            slot->dryShare = target;
            slot->dryShareSet = true;
        }

        const bool ramping = slot->dryShare != target;

        // A faulty slot takes the other branch whatever its bypass: the buffer passes it
        // untouched, and it is called only to end its notes.
        if ((target == 0.0f || ramping) && ! slot->faulty.load())
        {
            if (! ramping)
            {
                processSlot (*slot, notesOff, buffer, chainMidi, deviceMidi);
                continue;
            }

            // Switching on or off: the plug-in keeps playing while its output
            // and its input cross over.
            auto& dry = dryScratch.view (buffer.getNumChannels(), buffer.getNumSamples());

            // The plug-in overwrites buffer in place, so its input has to be saved before the
            // call.
            for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
                dry.copyFrom (ch, 0, buffer, ch, 0, buffer.getNumSamples());

            processSlot (*slot, notesOff, buffer, chainMidi, deviceMidi);
            GainRamp::mixToward (buffer, dry, slot->dryShare, target, step);
        }
        else if (notesOff && silentScratch.getNumChannels() > 0 && silentScratch.getNumSamples() > 0)
        {
            // A switched-off slot still gets its notes-off, on a buffer nobody hears.
            slotMidi.clear();
            addNotesOff (slotMidi);
            silentScratch.clear();

            const auto channels = juce::jmin (juce::jmax (slot->mainBusChannels, 1), silentScratch.getNumChannels());
            const auto samples = juce::jmin (buffer.getNumSamples(), silentScratch.getNumSamples());
            juce::AudioBuffer<float> view (silentScratch.getArrayOfWritePointers(), channels, samples);
            processSlotGuarded (*slot, view, slotMidi);
        }
    }
}

void ChainSlotProcessor::processSlot (ChainSlot& slot, bool notesOff, juce::AudioBuffer<float>& buffer,
                                      juce::MidiBuffer& chainMidi, const juce::MidiBuffer* deviceMidi)
{
    const bool routedNow = deviceMidi != nullptr && ! deviceMidi->isEmpty() && slot.midiRouted.load();
    bool ok;

    if (! routedNow && ! notesOff)
    {
        // MIDI the plug-in writes flows on to the next slot.
        ok = processSlotMonoAware (slot, buffer, chainMidi);
        keepWithin (chainMidi, slotMidi, midiBufferBytes);
    }
    else
    {
        // The notes-off always fit.
        slotMidi.clear();
        // Leaves 432 of the 32768 bytes free, so chain events get at most 32336. Device MIDI goes
        // in last and may use what remains; at sample 0 it lands after the notes-off, so a note
        // starting there is not cut off by them.
        addEventsWithin (slotMidi, chainMidi, midiBufferBytes - notesOffBytes);

        if (notesOff)
            addNotesOff (slotMidi);

        if (routedNow)
            addEventsWithin (slotMidi, *deviceMidi, midiBufferBytes);

        ok = processSlotMonoAware (slot, buffer, slotMidi);
        // What the plug-in wrote stays in slotMidi and goes no further; the next slot starts with
        // empty chain MIDI.
        chainMidi.clear();
    }

    if (! ok)
    {
        // The faulting plug-in may have left the block half written. From the next block on the
        // slot is skipped and its input passes through.
        buffer.clear();
        chainMidi.clear();
    }
}

bool ChainSlotProcessor::processSlotMonoAware (ChainSlot& slot, juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    if (slot.mainBusChannels == 1 && buffer.getNumChannels() > 1)
    {
        const auto n = buffer.getNumSamples();

        // A mono effect gets the average of both sides, so 0.8 and 0.4 become 0.6. An instrument
        // gets channel 0 as it is.
        if (! slot.instrument)
        {
            auto* left = buffer.getWritePointer (0);
            const auto* right = buffer.getReadPointer (1);

            for (int i = 0; i < n; ++i)
                left[i] = (left[i] + right[i]) * 0.5f;
        }

        juce::AudioBuffer<float> mono (buffer.getArrayOfWritePointers(), 1, n);
        const bool ok = processSlotGuarded (slot, mono, midi);

        if (ok)
            buffer.copyFrom (1, 0, buffer, 0, 0, n);

        return ok;
    }

    return processSlotGuarded (slot, buffer, midi);
}

bool ChainSlotProcessor::processSlotGuarded (ChainSlot& slot, juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    auto* instance = slot.instance.get();

    // Any nonzero guard result counts here, whereas ChainSlot::prepare() marks the slot crashed
    // only for a positive one.
    if (isFault (FaultGuard::call ([&] { instance->processBlock (buffer, midi); })))
    {
        // Its state after the fault is unknown: never called, released or deleted again.
        slot.crashed.store (true);
        crashedFlag.store (true);
        return false;
    }

    if (NonFiniteScan::anyIn (buffer))
    {
        // A single NaN could stick in the filters and delays of later slots, so the whole block is
        // dropped. The result is still true: the chain carries on with silence, and this slot is
        // passed by from the next block.
        buffer.clear();
        midi.clear();
        slot.faulty.store (true);
        faultyFlag.store (true);
    }

    return true;
}
