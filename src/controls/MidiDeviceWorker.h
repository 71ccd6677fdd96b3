#pragma once

#include "platform/MidiPorts.h"
#include <memory>
#include <vector>

// The thread "MIDI devices": it lists, opens and closes the MIDI inputs and
// receives their messages, so that a driver that hangs in any of these calls
// holds only this thread, never the message thread or the audio.
//
// The MIDI manager owns one and serves it through Owner: each sync (at
// start, then every 2000 ms or when notified) reports the available inputs
// and opens exactly the ones the owner returns; every message of an open
// input goes to the owner, on the driver's callback thread. stopAndWait()
// detaches the owner when the thread does not stop in time: from then on
// nothing reaches the owner, and the thread closes its own inputs when the
// driver call it is stuck in returns. Such a worker must be abandoned, never
// deleted.
//
// Locks: the worker's lock is held while the owner is called and while it is
// detached; the owner's own lock is taken inside it, never the other way
// round. Inputs are opened, stopped and closed only by the thread, never with
// either lock held, because closing waits for a callback in flight.
class MidiDeviceWorker : public juce::Thread
{
public:
    class Owner
    {
    public:
        virtual ~Owner() = default;
        // The identifiers of the inputs to keep open, given the available ones.
        virtual juce::StringArray devicesChanged (const juce::Array<juce::MidiDeviceInfo>& available) = 0;
        virtual void midiMessageReceived (const juce::String& identifier, const juce::MidiMessage&) = 0;
    };

    static constexpr int syncIntervalMs = 2000;

    // Not started.
    MidiDeviceWorker (Owner&, std::shared_ptr<MidiPorts>);
    ~MidiDeviceWorker() override;

    // One pass of listing, asking the owner, closing and opening; the thread
    // runs it, and nothing else should.
    void syncDevices();

    // Asks the thread to exit and waits for it; true when it ended (its
    // inputs closed), false when it is stuck and the owner has been detached.
    bool stopAndWait (int timeoutMs);

    //==============================================================================
    // The names of ports. Ports with the same base name belong to one device.
    static juce::String displayDeviceName (const juce::String& name);
    static juce::String baseDeviceName (const juce::String& name);
    // The first port of a Line 6 FBV, which offers the footswitch set-up.
    static bool isFbvFirstPort (const juce::String& name);

private:
    // The callback of one open input: it knows which input it serves.
    struct OpenInput : juce::MidiInputCallback
    {
        OpenInput (MidiDeviceWorker& w, const MidiPorts::Port& p) : worker (w), port (p) {}
        void handleIncomingMidiMessage (juce::MidiInput*, const juce::MidiMessage&) override;

        MidiDeviceWorker& worker;
        MidiPorts::Port port;
        std::unique_ptr<MidiPorts::Input> input;
    };

    void run() override;
    void deliver (const juce::String& identifier, const juce::MidiMessage&);
    void closeInput (std::unique_ptr<OpenInput>);
    void closeAllInputs();

    juce::CriticalSection lock;
    Owner* owner;
    std::shared_ptr<MidiPorts> ports;
    std::vector<std::unique_ptr<OpenInput>> openInputs;

    JUCE_DECLARE_NON_COPYABLE (MidiDeviceWorker)
};
