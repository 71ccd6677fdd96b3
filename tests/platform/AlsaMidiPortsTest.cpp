// The ALSA sequencer's ports, for real: a virtual output port of this process
// is listed under its stable name, opened and heard. Machines without a
// sequencer (no /dev/snd) skip it and say so.

#include "platform/AlsaMidiPorts.h"
#include "support/TestSupport.h"
#include <gtest/gtest.h>
#include <atomic>

namespace
{
    struct Receiver : juce::MidiInputCallback
    {
        void handleIncomingMidiMessage (juce::MidiInput*, const juce::MidiMessage& m) override
        {
            if (m.isNoteOn() && m.getNoteNumber() == 64)
                heard = true;
        }
        std::atomic<bool> heard { false };
    };
}

TEST (AlsaMidiPorts, AVirtualPortIsListedOpenedAndHeard)
{
    if (! AlsaMidiPorts::isSequencerAvailable())
        GTEST_SKIP() << "no ALSA sequencer on this machine: the real-port test does not run";

    auto output = juce::MidiOutput::createNewDevice ("Tonmarr test port");
    ASSERT_NE (output, nullptr);

    AlsaMidiPorts ports;
    MidiPorts::Port found;

    for (const auto& port : ports.listInputs())
    {
        EXPECT_FALSE (port.name.isEmpty());
        EXPECT_TRUE (port.identifier.startsWith ("alsa:"));

        if (port.systemIdentifier == output->getIdentifier())
            found = port;
    }

    ASSERT_TRUE (found.identifier.isNotEmpty());
    // The process's own client has this one readable port: named after the client.
    EXPECT_EQ (found.identifier, AlsaMidiPorts::portIdentifier (found.name, 1, 0));

    Receiver receiver;
    auto input = ports.openInput (found, receiver);
    ASSERT_NE (input, nullptr);
    input->start();
    output->sendMessageNow (juce::MidiMessage::noteOn (1, 64, (juce::uint8) 100));
    EXPECT_TRUE (testsupport::pumpUntil ([&] { return receiver.heard.load(); }, 5000));
    input.reset();
}
