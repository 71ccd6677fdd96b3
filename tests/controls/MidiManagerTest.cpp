// The MIDI manager with its worker thread on ports of the test's own: MIDI
// is played in through the callback an ALSA input calls, commands arrive on
// the message thread, the rest reaches the chains' queues, and devices keep
// their roles and mappings across re-plugging and restarts.

#include "controls/MidiManager.h"
#include "controls/ShortcutManager.h"
#include "app/Diagnostics.h"
#include "support/FakeMidiPorts.h"
#include "support/TestSupport.h"
#include "MidiMessages.h"
#include <gtest/gtest.h>

using namespace midimsg;
using namespace testsupport;
using MC = MidiControl;
using SM = ShortcutManager;

namespace
{
    constexpr int waitMs = 10000;
    const juce::String pedal ("alsa:Pedal:0"), keys ("alsa:Keys:0");

    MC::Command shortcut (int action)
    {
        MC::Command c;
        c.action = action;
        return c;
    }

    MC::Command loadPreset (const juce::String& name)
    {
        MC::Command c;
        c.kind = MC::preset;
        c.preset = name;
        return c;
    }

    struct Rig
    {
        Rig()
        {
            midi.onCommand = [this] (const MC::CommandEvent& e)
            {
                EXPECT_TRUE (juce::MessageManager::getInstance()->isThisTheMessageThread());
                commands.push_back (e);
            };
            midi.onChange = [this] { ++changes; };
        }

        const MC::Device* device (const juce::String& id)
        {
            devices = midi.getDevices();
            for (const auto& d : devices)
                if (d.id == id)
                    return &d;
            return nullptr;
        }

        bool isConnected (const juce::String& id)
        {
            const auto* d = device (id);
            return d != nullptr && d->connected;
        }

        // Plugs the port in, waits for the manager to see it and gives it its roles.
        void connect (const juce::String& id, bool host, bool plugin)
        {
            ports->plug (id, id.fromFirstOccurrenceOf ("alsa:", false, false).upToFirstOccurrenceOf (":", false, false));

            if (midi.isRunning())
                midi.wakeWorker();
            else
                midi.start();

            ASSERT_TRUE (pumpUntil ([&] { return isConnected (id); }, waitMs));
            midi.setDeviceRoles (id, host, plugin);

            if (host || plugin)
                ASSERT_TRUE (pumpUntil ([&] { return ports->isOpen (id); }, waitMs));
        }

        void send (const juce::String& id, const juce::MidiMessage& m)
        {
            ASSERT_TRUE (ports->send (id, m));
        }

        // Learns the next message for the command.
        void learn (const MC::Command& command, MC::Trigger trigger, std::initializer_list<juce::MidiMessage> messages,
                    int set = 0)
        {
            midi.beginLearn (command, trigger, false, set);
            for (const auto& m : messages)
                send (pedal, m);
            ASSERT_TRUE (pumpUntil ([&] { return ! midi.isLearning(); }, waitMs));
        }

        bool waitForCommands (size_t n)
        {
            return pumpUntil ([&] { return commands.size() >= n; }, waitMs);
        }

        // What the audio thread would take for the guitar chain now.
        std::vector<juce::MidiMessage> takePlugin (bool* panic = nullptr)
        {
            juce::MidiBuffer buffer;
            const auto p = midi.takePluginMidi (buffer);
            if (panic != nullptr)
                *panic = p;
            std::vector<juce::MidiMessage> out;
            for (const auto meta : buffer)
                out.push_back (meta.getMessage());
            return out;
        }

        std::vector<juce::MidiMessage> takeKeys()
        {
            juce::MidiBuffer buffer;
            midi.takeKeysMidi (buffer);
            std::vector<juce::MidiMessage> out;
            for (const auto meta : buffer)
                out.push_back (meta.getMessage());
            return out;
        }

        juce::File settingsFile() const   { return profile.get().getChildFile ("midi_settings.xml"); }

        TempFolder profile;
        std::shared_ptr<FakeMidiPorts> ports = std::make_shared<FakeMidiPorts>();
        MidiManager midi { profile.get(), ports };
        std::vector<MC::CommandEvent> commands;
        std::vector<MC::Device> devices;
        int changes = 0;
    };

    int countLogLines (const juce::String& text)
    {
        int n = 0;
        for (const auto& line : Diagnostics::getLastLines())
            n += line.contains (text) ? 1 : 0;
        return n;
    }

    juce::String describe (const std::vector<juce::MidiMessage>& messages)
    {
        juce::StringArray out;
        for (const auto& m : messages)
            out.add (m.getDescription());
        return out.joinIntoString (", ");
    }
}

TEST (MidiManager, LearnedControlsRunTheirCommandsOnTheMessageThread)
{
    Rig rig;
    rig.connect (pedal, true, true);

    // A footswitch sending 127 and 0, learned as a press.
    rig.learn (shortcut (SM::sceneB), MC::press, { cc (1, 20, 127) });
    EXPECT_TRUE (pumpUntil ([&] { return rig.settingsFile().loadFileAsString().contains ("action=\"sceneB\""); }, waitMs));
    rig.send (pedal, cc (1, 20, 0));
    rig.send (pedal, cc (1, 20, 127));
    ASSERT_TRUE (rig.waitForCommands (1));
    EXPECT_EQ (rig.commands[0].action, SM::sceneB);

    // A note, and a program change for a preset.
    rig.learn (shortcut (SM::sceneC), MC::press, { noteOff (1, 40), noteOn (1, 40) });
    rig.learn (loadPreset ("Lead"), MC::press, { program (1, 5) });
    rig.send (pedal, noteOn (1, 40));
    rig.send (pedal, noteOff (1, 40));
    rig.send (pedal, program (1, 5));
    ASSERT_TRUE (rig.waitForCommands (3));
    EXPECT_EQ (rig.commands[1].action, SM::sceneC);
    EXPECT_EQ (rig.commands[2].kind, MC::preset);
    EXPECT_EQ (rig.commands[2].preset, "Lead");

    // One switch: a tap for the next preset, a 2 s hold for scene D.
    rig.learn (shortcut (SM::nextPreset), MC::press, { cc (1, 21, 127) });
    rig.learn (shortcut (SM::sceneD), MC::hold, { cc (1, 21, 127), cc (1, 21, 0) });
    rig.send (pedal, cc (1, 21, 127));
    rig.send (pedal, cc (1, 21, 0));
    ASSERT_TRUE (rig.waitForCommands (4));
    EXPECT_EQ (rig.commands[3].action, SM::nextPreset);
    EXPECT_FALSE (rig.commands[3].fromHold);

    rig.send (pedal, cc (1, 21, 127));
    ASSERT_TRUE (rig.waitForCommands (5));
    EXPECT_EQ (rig.commands[4].action, SM::sceneD);
    EXPECT_TRUE (rig.commands[4].fromHold);
    rig.send (pedal, cc (1, 21, 0));
    pump (100);
    EXPECT_EQ (rig.commands.size(), 5u);

    // None of the controls reached the plug-ins; a note no mapping knows did.
    rig.send (pedal, noteOn (1, 41));
    EXPECT_EQ (describe (rig.takePlugin()), describe ({ noteOn (1, 41) }));
}

TEST (MidiManager, NothingIsLeftHangingInThePlugins)
{
    Rig rig;
    rig.connect (pedal, true, true);
    rig.takePlugin();

    // A note-off a set-2 mapping takes still releases the note forwarded in set 1.
    MC::Mapping m;
    m.device = pedal;
    m.type = MC::note;
    m.number = 60;
    m.set = 2;
    m.command = shortcut (SM::sceneA);
    rig.learn (m.command, MC::press, { noteOn (1, 60) }, 2);
    rig.send (pedal, noteOn (1, 60));          // set 1: the plug-ins play it
    rig.midi.setControlSet (2);
    rig.send (pedal, noteOff (1, 60));         // set 2: matched, and still released
    rig.send (pedal, noteOn (1, 60));          // matched: consumed
    EXPECT_EQ (describe (rig.takePlugin()), describe ({ noteOn (1, 60), noteOff (1, 60) }));

    // Turning Plugins off silences the channels of held notes and sustain.
    rig.send (pedal, noteOn (3, 50));
    rig.send (pedal, cc (5, 64, 127));
    rig.takePlugin();
    rig.midi.setDeviceRoles (pedal, true, false);
    EXPECT_EQ (describe (rig.takePlugin()),
               describe ({ cc (3, 64, 0), cc (3, 120, 0), cc (3, 123, 0), cc (5, 64, 0), cc (5, 120, 0), cc (5, 123, 0) }));
    rig.send (pedal, noteOn (3, 50));
    EXPECT_TRUE (rig.takePlugin().empty());

    // Learning flushes both chains first; during it nothing goes through
    // except the release of a note the plug-ins have.
    rig.midi.setDeviceRoles (pedal, true, true);
    rig.send (pedal, noteOn (4, 70));
    rig.takePlugin();
    rig.midi.beginLearn (shortcut (SM::sceneB), MC::press, true, 0);
    rig.send (pedal, cc (4, 7, 40));           // a knob: not learned in footswitch mode
    EXPECT_EQ (describe (rig.takePlugin()), describe ({ cc (4, 64, 0), cc (4, 120, 0), cc (4, 123, 0) }));
    rig.midi.cancelLearn();

    // A device that goes away has its notes released.
    rig.send (pedal, noteOn (6, 30));
    rig.ports->unplug (pedal);
    rig.midi.wakeWorker();
    ASSERT_TRUE (pumpUntil ([&] { return ! rig.isConnected (pedal); }, waitMs));
    EXPECT_EQ (describe (rig.takePlugin()), describe ({ noteOn (6, 30), cc (6, 64, 0), cc (6, 120, 0), cc (6, 123, 0) }));
}

TEST (MidiManager, TheKeysRigPlaysFromItsInputAndChannel)
{
    Rig rig;
    rig.connect (pedal, true, false);
    rig.connect (keys, false, false);
    EXPECT_FALSE (rig.ports->isOpen (keys));

    // The chosen input is opened for the keys alone; a change flushes the queue.
    rig.midi.setKeysMidiInput (keys, 2, true);
    ASSERT_TRUE (pumpUntil ([&] { return rig.ports->isOpen (keys); }, waitMs));
    EXPECT_EQ (rig.takeKeys().size(), 64u);

    rig.send (keys, noteOn (2, 60));
    rig.send (keys, noteOn (1, 61));            // another channel
    rig.send (pedal, noteOn (2, 62));           // another input
    rig.send (keys, juce::MidiMessage::pitchWheel (2, 9000));
    EXPECT_EQ (describe (rig.takeKeys()), describe ({ noteOn (2, 60), juce::MidiMessage::pitchWheel (2, 9000) }));
    EXPECT_TRUE (rig.takePlugin().empty());      // no Plugins role: nothing for the guitar chain

    // Every input and channel; an unchanged choice flushes nothing.
    rig.midi.setKeysMidiInput ({}, 0, true);
    rig.takeKeys();
    rig.midi.setKeysMidiInput ({}, 0, true);
    rig.send (pedal, noteOn (9, 62));
    EXPECT_EQ (describe (rig.takeKeys()), describe ({ noteOn (9, 62) }));

    // Switched off: the queue is silenced and the keys-only input closes.
    rig.midi.setKeysMidiInput ({}, 0, false);
    ASSERT_TRUE (pumpUntil ([&] { return ! rig.ports->isOpen (keys); }, waitMs));
    EXPECT_EQ (rig.takeKeys().size(), 64u);
}

TEST (MidiManager, APortThatComesBackKeepsItsRolesAndMappings)
{
    Rig rig;
    rig.connect (pedal, true, false);
    rig.learn (shortcut (SM::sceneC), MC::press, { cc (1, 22, 127) });

    // Unplugged: disconnected, not forgotten.
    rig.ports->unplug (pedal);
    rig.midi.wakeWorker();
    ASSERT_TRUE (pumpUntil ([&] { return ! rig.isConnected (pedal); }, waitMs));
    ASSERT_NE (rig.device (pedal), nullptr);
    EXPECT_TRUE (rig.device (pedal)->host);

    // Back under other system numbers: the same device, opened again.
    rig.ports->plug (pedal, "Pedal");
    rig.midi.wakeWorker();
    ASSERT_TRUE (pumpUntil ([&] { return rig.ports->isOpen (pedal); }, waitMs));
    EXPECT_EQ (rig.midi.getDevices().size(), 1u);
    rig.send (pedal, cc (1, 22, 127));
    ASSERT_TRUE (rig.waitForCommands (1));
    EXPECT_EQ (rig.commands[0].action, SM::sceneC);

    // Re-plugged between two syncs: the old input is closed, the new one opened.
    rig.ports->unplug (pedal);
    const auto numbers = rig.ports->plug (pedal, "Pedal");
    rig.midi.wakeWorker();
    ASSERT_TRUE (pumpUntil ([&] { return rig.ports->openSystemIdentifier (pedal) == numbers; }, waitMs));
    EXPECT_EQ (rig.ports->getNumOpenInputs(), 1);
    rig.send (pedal, cc (1, 22, 0));
    rig.send (pedal, cc (1, 22, 127));
    ASSERT_TRUE (rig.waitForCommands (2));

    // After a restart the device and mappings are still there, also one
    // learned just before whose save had not run yet.
    rig.midi.beginLearn (shortcut (SM::sceneD), MC::press, false, 0);
    rig.send (pedal, cc (1, 23, 127));
    rig.midi.restart();
    ASSERT_TRUE (pumpUntil ([&] { return rig.ports->isOpen (pedal); }, waitMs));
    ASSERT_EQ (rig.midi.getMappings().size(), 2u);
    rig.send (pedal, cc (1, 22, 127));
    ASSERT_TRUE (rig.waitForCommands (3));

    // Without roles it is closed at the next sync.
    rig.midi.setDeviceRoles (pedal, false, false);
    ASSERT_TRUE (pumpUntil ([&] { return ! rig.ports->isOpen (pedal); }, waitMs));
}

TEST (MidiManager, AFileThatFailedToLoadIsNeverWrittenOver)
{
    for (const juce::String text : { juce::String ("<MIDI_SETTINGS version=\"5\"><DEVICE id=\"alsa:Pedal:0\" host=\"1\"/></MIDI_SETTINGS>"),
                                     juce::String ("<MIDI_SETTINGS version=\"4\"><DEVICE") })
    {
        SCOPED_TRACE (text);
        Rig rig;
        ASSERT_TRUE (rig.settingsFile().replaceWithText (text));

        rig.connect (pedal, true, false);
        EXPECT_FALSE (rig.midi.areSavesAllowed());
        rig.learn (shortcut (SM::sceneA), MC::press, { cc (1, 20, 127) });
        rig.midi.markSetupOffered (pedal);
        rig.midi.removeMapping (0);
        rig.midi.stop();

        EXPECT_EQ (rig.settingsFile().loadFileAsString(), text);
    }
}

TEST (MidiManager, AnotherStartKeepsWhatTheRunLearnedARestartReadsTheFileAgain)
{
    // Saving is blocked by a newer file: a learned mapping lives in memory only.
    Rig rig;
    const juce::String newer ("<MIDI_SETTINGS version=\"5\"/>");
    ASSERT_TRUE (rig.settingsFile().replaceWithText (newer));
    rig.connect (pedal, true, false);
    rig.learn (shortcut (SM::sceneB), MC::press, { cc (1, 21, 127) });

    // The audio device reopened (stop, start): the run keeps what it learned.
    rig.midi.stop();
    rig.midi.start();
    ASSERT_TRUE (pumpUntil ([&] { return rig.ports->isOpen (pedal); }, waitMs));
    ASSERT_EQ (rig.midi.getMappings().size(), 1u);
    ASSERT_NE (rig.device (pedal), nullptr);
    EXPECT_TRUE (rig.device (pedal)->host);
    EXPECT_FALSE (rig.midi.areSavesAllowed());
    rig.send (pedal, cc (1, 21, 127));
    ASSERT_TRUE (rig.waitForCommands (1));
    EXPECT_EQ (rig.commands[0].action, SM::sceneB);

    // A restart after the profile's files were replaced (a restore) reads the
    // file again and writes nothing of the run over it.
    const juce::String restored ("<MIDI_SETTINGS version=\"4\"/>");
    ASSERT_TRUE (rig.settingsFile().replaceWithText (restored));
    rig.midi.restart (true);
    EXPECT_TRUE (rig.midi.getMappings().empty());
    EXPECT_TRUE (rig.midi.areSavesAllowed());
    rig.midi.stop();
    EXPECT_EQ (rig.settingsFile().loadFileAsString(), restored);
}

TEST (MidiManager, AFloodOfCommandsKeepsTheNewestAndSaysSoOnce)
{
    Rig rig;
    rig.connect (pedal, true, false);
    rig.learn (loadPreset ("Clean"), MC::press, { program (1, 1) });

    const juce::String floodLine ("MIDI commands came faster than they could run");
    const auto floodsBefore = countLogLines (floodLine);

    // The driver thread outruns the message thread.
    for (int i = 0; i < MidiManager::maxPendingCommands + 100; ++i)
        rig.send (pedal, program (1, 1));

    ASSERT_TRUE (rig.waitForCommands ((size_t) MidiManager::maxPendingCommands));
    pump (50);
    EXPECT_EQ (rig.commands.size(), (size_t) MidiManager::maxPendingCommands);

    EXPECT_EQ (countLogLines (floodLine) - floodsBefore, 1);
}

TEST (MidiManager, AWorkerStuckInTheDriverIsLeftBehind)
{
    Rig rig;
    rig.connect (pedal, true, false);
    rig.learn (shortcut (SM::sceneA), MC::press, { cc (1, 20, 127) });

    // The next listing hangs in the driver; stopping gives up on the thread.
    rig.ports->holdListings();
    rig.midi.wakeWorker();
    ASSERT_TRUE (pumpUntil ([&] { return rig.ports->isListingStuck(); }, waitMs));
    const juce::String stuckLine ("MIDI device thread stuck in a driver call; detached it");
    const auto stuckBefore = countLogLines (stuckLine);
    const auto started = juce::Time::getMillisecondCounter();
    rig.midi.stop();
    EXPECT_GE (juce::Time::getMillisecondCounter() - started, (juce::uint32) MidiManager::stopTimeoutMs - 100);

    EXPECT_EQ (countLogLines (stuckLine) - stuckBefore, 1);

    // What the driver still delivers reaches nobody.
    rig.send (pedal, cc (1, 20, 127));
    pump (100);
    EXPECT_TRUE (rig.commands.empty());

    // When the driver returns, the old thread closes its input; a new start
    // brings a fresh worker.
    rig.ports->releaseListings();
    ASSERT_TRUE (pumpUntil ([&] { return rig.ports->getNumOpenInputs() == 0; }, waitMs));
    rig.midi.start();
    ASSERT_TRUE (pumpUntil ([&] { return rig.ports->isOpen (pedal); }, waitMs));
    rig.send (pedal, cc (1, 20, 127));
    ASSERT_TRUE (rig.waitForCommands (1));
}

TEST (MidiManager, ControlSetsSwitchAndCollapse)
{
    Rig rig;
    rig.connect (pedal, true, false);
    rig.learn (shortcut (SM::sceneA), MC::press, { cc (1, 20, 127) }, 1);
    rig.learn (shortcut (SM::sceneB), MC::press, { cc (1, 20, 127) }, 2);
    EXPECT_FALSE (rig.midi.hasControlSetSwitch());

    rig.send (pedal, cc (1, 20, 0));
    rig.send (pedal, cc (1, 20, 127));
    rig.midi.setControlSet (2);
    rig.send (pedal, cc (1, 20, 0));
    rig.send (pedal, cc (1, 20, 127));
    ASSERT_TRUE (rig.waitForCommands (2));
    EXPECT_EQ (rig.commands[0].action, SM::sceneA);
    EXPECT_EQ (rig.commands[1].action, SM::sceneB);

    // With a switch learned, collapsing keeps both sets.
    rig.learn (shortcut (SM::switchControlSet), MC::press, { cc (1, 30, 127) });
    EXPECT_TRUE (rig.midi.hasControlSetSwitch());
    rig.midi.collapseControlSets();
    EXPECT_EQ (rig.midi.getControlSet(), 2);

    // Without it, set 1 becomes every set.
    rig.midi.removeMapping (2);
    rig.midi.collapseControlSets();
    EXPECT_EQ (rig.midi.getControlSet(), 1);
    const auto mappings = rig.midi.getMappings();
    ASSERT_EQ (mappings.size(), 2u);
    EXPECT_EQ (mappings[0].set, 0);
    EXPECT_EQ (mappings[1].set, 2);
    EXPECT_TRUE (rig.settingsFile().loadFileAsString().contains ("set=\"2\""));
}
