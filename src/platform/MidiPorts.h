#pragma once

#include <juce_audio_devices/juce_audio_devices.h>
#include <memory>

// The MIDI input ports of the system, as the MIDI device worker lists and
// opens them. A port is known by a stable identifier that survives
// re-plugging (the system's own numbers do not), and opened by the system's
// identifier of the moment.
//
// Implementations may block in the driver: call them only from the thread
// that owns the MIDI inputs, never from the message or the audio thread.
class MidiPorts
{
public:
    struct Port
    {
        juce::String identifier;        // stable, the key of settings and mappings
        juce::String name;              // as shown to the player
        juce::String systemIdentifier;  // what opens it now
    };

    // An open input: messages go to the callback given at opening once it
    // is started. Deleting it stops it and waits for a callback in flight,
    // so the callback's locks must not be held then.
    class Input
    {
    public:
        virtual ~Input() = default;
        virtual void start() = 0;
        virtual void stop() = 0;
    };

    virtual ~MidiPorts() = default;

    virtual juce::Array<Port> listInputs() = 0;

    // Null when the port cannot be opened.
    virtual std::unique_ptr<Input> openInput (const Port&, juce::MidiInputCallback&) = 0;
};
