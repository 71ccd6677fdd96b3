#pragma once

#include "platform/MidiPorts.h"
#include <mutex>

// The MIDI inputs of the ALSA sequencer. JUCE knows a port by its client and
// port numbers ("24-0"), which change on every re-plug; here a port is known
// by its client's name and its place among that client's inputs,
// "alsa:<client>:<index>", and opened through JUCE by the numbers of the
// moment. The ports of one client are one device: the first is named after
// the client, the others "<client> (Port n)". A second client of the same
// name (two identical devices) becomes "<client> #2". The system client's
// ports (timer, announcements) are left out.
//
// It keeps one sequencer client of its own for listing, opened on first use.
// Every call may block in the driver, and is serialised here together with
// JUCE's MIDI calls, whose ALSA client is not safe to use from two threads.
class AlsaMidiPorts : public MidiPorts
{
public:
    AlsaMidiPorts();
    ~AlsaMidiPorts() override;

    juce::Array<Port> listInputs() override;
    std::unique_ptr<Input> openInput (const Port&, juce::MidiInputCallback&) override;

    // True when this machine has an ALSA sequencer at all.
    static bool isSequencerAvailable();

    // The identifier and name of a client's k-th input port; occurrence
    // counts clients of the same name from 1.
    static juce::String portIdentifier (const juce::String& clientName, int occurrence, int k);
    static juce::String portName (const juce::String& clientName, int occurrence, int k);

private:
    struct Sequencer;
    std::shared_ptr<std::mutex> driverLock;
    std::unique_ptr<Sequencer> sequencer;

    JUCE_DECLARE_NON_COPYABLE (AlsaMidiPorts)
};
