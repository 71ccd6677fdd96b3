#pragma once

// The MIDI ports of a machine without an ALSA sequencer: the test plugs and
// unplugs ports, and plays messages into an open port through the callback
// the worker gave when it opened it, the one JUCE's ALSA input thread calls.
// Deleting an open input waits for a message in flight, as JUCE's does. A
// listing can be held to stand for a driver that hangs.

#include "platform/MidiPorts.h"
#include <condition_variable>
#include <mutex>
#include <vector>

namespace testsupport
{
    class FakeMidiPorts : public MidiPorts
    {
    public:
        // A port under its stable identifier; the system numbers it gets
        // (returned) change with every plugging.
        juce::String plug (const juce::String& identifier, const juce::String& name)
        {
            const std::lock_guard<std::mutex> sl (mutex);
            unplugLocked (identifier);
            ports.add ({ identifier, name, juce::String (nextClient++) + "-0" });
            return ports.getLast().systemIdentifier;
        }

        void unplug (const juce::String& identifier)
        {
            const std::lock_guard<std::mutex> sl (mutex);
            unplugLocked (identifier);
        }

        // True when the input is open and started and the message went to its callback.
        bool send (const juce::String& identifier, const juce::MidiMessage& message)
        {
            const std::lock_guard<std::mutex> sl (mutex);

            for (auto* input : inputs)
                if (input->port.identifier == identifier && input->started)
                {
                    input->callback.handleIncomingMidiMessage (nullptr, message);
                    return true;
                }

            return false;
        }

        bool isOpen (const juce::String& identifier)
        {
            return openSystemIdentifier (identifier).isNotEmpty();
        }

        // The system numbers the port's started input was opened under; empty when none.
        juce::String openSystemIdentifier (const juce::String& identifier)
        {
            const std::lock_guard<std::mutex> sl (mutex);

            for (auto* input : inputs)
                if (input->port.identifier == identifier && input->started)
                    return input->port.systemIdentifier;

            return {};
        }

        int getNumOpenInputs()
        {
            const std::lock_guard<std::mutex> sl (mutex);
            return (int) inputs.size();
        }

        int getNumListings()
        {
            const std::lock_guard<std::mutex> sl (mutex);
            return listings;
        }

        // From now on a listing waits in the "driver" until released.
        void holdListings()
        {
            const std::lock_guard<std::mutex> sl (holdMutex);
            held = true;
        }

        void releaseListings()
        {
            {
                const std::lock_guard<std::mutex> sl (holdMutex);
                held = false;
            }
            holdChanged.notify_all();
        }

        bool isListingStuck()
        {
            const std::lock_guard<std::mutex> sl (holdMutex);
            return numStuck > 0;
        }

        juce::Array<Port> listInputs() override
        {
            {
                std::unique_lock<std::mutex> hl (holdMutex);
                ++numStuck;
                holdChanged.wait (hl, [this] { return ! held; });
                --numStuck;
            }

            const std::lock_guard<std::mutex> sl (mutex);
            ++listings;
            return ports;
        }

        std::unique_ptr<Input> openInput (const Port& port, juce::MidiInputCallback& callback) override
        {
            const std::lock_guard<std::mutex> sl (mutex);

            for (const auto& p : ports)
                if (p.systemIdentifier == port.systemIdentifier)
                    return std::make_unique<FakeInput> (*this, port, callback);

            return {};
        }

    private:
        struct FakeInput : Input
        {
            FakeInput (FakeMidiPorts& o, const Port& p, juce::MidiInputCallback& c)
                : owner (o), port (p), callback (c)
            {
                owner.inputs.push_back (this);
            }

            ~FakeInput() override
            {
                const std::lock_guard<std::mutex> sl (owner.mutex);
                owner.inputs.erase (std::find (owner.inputs.begin(), owner.inputs.end(), this));
            }

            void start() override { const std::lock_guard<std::mutex> sl (owner.mutex); started = true; }
            void stop() override  { const std::lock_guard<std::mutex> sl (owner.mutex); started = false; }

            FakeMidiPorts& owner;
            Port port;
            juce::MidiInputCallback& callback;
            bool started = false;
        };

        void unplugLocked (const juce::String& identifier)
        {
            for (int i = ports.size(); --i >= 0;)
                if (ports.getReference (i).identifier == identifier)
                    ports.remove (i);
        }

        std::mutex mutex;
        juce::Array<Port> ports;
        std::vector<FakeInput*> inputs;
        int nextClient = 128, listings = 0;

        std::mutex holdMutex;
        std::condition_variable holdChanged;
        bool held = false;
        int numStuck = 0;
    };
}
