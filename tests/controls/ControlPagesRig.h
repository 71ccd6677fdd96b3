#pragma once

// What the control pages' tests stand on: a MIDI manager on ports of the
// test's own, into which MIDI is played through the callback an input
// calls, in a profile folder of its own; the page under test in a utility
// window on the display, as the application shows it.

#include "controls/MidiManager.h"
#include "controls/ShortcutManager.h"
#include "support/FakeMidiPorts.h"
#include "support/TestSupport.h"
#include "ui/BareDisplay.h"
#include "ui/UtilityWindow.h"
#include "MidiMessages.h"
#include <gtest/gtest.h>

namespace controlpages
{
    using namespace testsupport;
    using namespace midimsg;
    using MC = MidiControl;
    using SM = ShortcutManager;

    constexpr int waitMs = 10000;

    inline MC::Command shortcut (int action)
    {
        MC::Command c;
        c.action = action;
        return c;
    }

    struct MidiRig
    {
        ~MidiRig()   { midi.stop(); }

        // Plugs a port in and waits for the manager to list it; with host,
        // gives it the Host role and waits for it to be open.
        void plug (const juce::String& id, const juce::String& name, bool host)
        {
            ports->plug (id, name);

            if (midi.isRunning())
                midi.wakeWorker();
            else
                midi.start();

            ASSERT_TRUE (pumpUntil ([&] { return isConnected (id); }, waitMs)) << id;

            if (host)
            {
                midi.setDeviceRoles (id, true, false);
                ASSERT_TRUE (pumpUntil ([&] { return ports->isOpen (id); }, waitMs)) << id;
            }
        }

        void unplug (const juce::String& id)
        {
            ports->unplug (id);
            midi.wakeWorker();
            ASSERT_TRUE (pumpUntil ([&] { return ! isConnected (id); }, waitMs)) << id;
        }

        bool isConnected (const juce::String& id) const
        {
            for (const auto& d : midi.getDevices())
                if (d.id == id)
                    return d.connected;
            return false;
        }

        MC::Device device (const juce::String& id) const
        {
            for (const auto& d : midi.getDevices())
                if (d.id == id)
                    return d;
            return {};
        }

        void send (const juce::String& id, const juce::MidiMessage& m)   { ASSERT_TRUE (ports->send (id, m)); }

        // The mappings as "action@set" of their commands, in list order.
        juce::String mappingsText() const
        {
            juce::StringArray out;
            for (const auto& m : midi.getMappings())
                out.add (MC::describeCommand (m.command) + "@" + juce::String (m.set) + (m.isHold() ? " hold" : ""));
            return out.joinIntoString (", ");
        }

        juce::File settingsFile() const   { return profile.get().getChildFile ("midi_settings.xml"); }

        TempFolder profile;
        std::shared_ptr<FakeMidiPorts> ports = std::make_shared<FakeMidiPorts>();
        MidiManager midi { profile.get(), ports };
    };

    // The page in a shown utility window, which owns it.
    template <typename Page>
    struct Shown
    {
        explicit Shown (std::unique_ptr<Page> content) : page (*content)
        {
            window.setContentOwned (content.release(), true);
            window.centreWithSize (window.getWidth(), window.getHeight());
            window.setVisible (true);
        }

        Page* operator->()   { return &page; }

        UtilityWindow window { "Page" };
        Page& page;
    };
}
