// How ports are shown and grouped into devices: the wrapper names a system
// gives to later ports, and the names our ALSA layer gives them.

#include "controls/MidiDeviceWorker.h"
#include "platform/AlsaMidiPorts.h"
#include <gtest/gtest.h>

TEST (MidiPortNames, PortsShowTheirNumberAndGroupByDevice)
{
    struct Case { juce::String name, shown, base; bool fbvFirst; };
    const Case cases[] = {
        { "MIDIIN2 (FBV Express Mk II)", "FBV Express Mk II (Port 2)", "FBV Express Mk II", false },
        { "MIDIIN3 (FBV Express Mk II)", "FBV Express Mk II (Port 3)", "FBV Express Mk II", false },
        { "FBV Express Mk II", "FBV Express Mk II (Port 1)", "FBV Express Mk II", true },
        { "MIDIIN (Keys)", "Keys (Port 2)", "Keys", false },
        { "USB Keys", "USB Keys", "USB Keys", false },
        // As the ALSA layer names a client's ports.
        { AlsaMidiPorts::portName ("FBV Express Mk II", 1, 1), "FBV Express Mk II (Port 2)", "FBV Express Mk II", false },
        { AlsaMidiPorts::portName ("nanoKONTROL2", 2, 0), "nanoKONTROL2 #2", "nanoKONTROL2 #2", false },
        { AlsaMidiPorts::portName ("FBV Shortboard", 1, 0), "FBV Shortboard", "FBV Shortboard", true },
        { "Synth (Port 1)", "Synth (Port 1)", "Synth (Port 1)", false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (MidiDeviceWorker::displayDeviceName (c.name), c.shown);
        EXPECT_EQ (MidiDeviceWorker::baseDeviceName (c.name), c.base);
        EXPECT_EQ (MidiDeviceWorker::isFbvFirstPort (c.name), c.fbvFirst);
    }

    // The identifier names the client and the port's place in it, never the
    // numbers ALSA gives at plugging.
    EXPECT_EQ (AlsaMidiPorts::portIdentifier ("Midi Through", 1, 0), "alsa:Midi Through:0");
    EXPECT_EQ (AlsaMidiPorts::portIdentifier ("nanoKONTROL2", 2, 3), "alsa:nanoKONTROL2 #2:3");
}
