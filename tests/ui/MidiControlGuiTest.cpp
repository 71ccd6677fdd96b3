// A footswitch on a MIDI input, learned and played as a player would: its
// controls switch scenes and presets through the main component's action
// handler, program changes select presets, a switch flips the control set,
// and preset changes from MIDI are debounced.

#include "SceneHarness.h"
#include "controls/ShortcutManager.h"

using namespace scenetest;
using SM = ShortcutManager;

namespace
{
    // Identifies the input both when Footswitch plugs it in and when it sends, so the two calls
    // must use the same string for messages to come from the plugged device.
    const juce::String pedal ("alsa:FBV Express Mk II:0");

    class MidiControlGui : public Gui {};

    // Sets only the action and leaves kind at its default; a command that selects a preset by name
    // has to set kind and preset itself.
    MidiManager::Command shortcut (int action)
    {
        MidiManager::Command c;
        c.action = action;
        return c;
    }

    // Stands for the pedal in a test: the constructor plugs it into the rig, learn() binds its
    // messages to commands, and send() then plays them. It holds references into the Rig, so it is
    // declared after the Rig and destroyed before it.
    struct Footswitch
    {
        explicit Footswitch (Rig& r) : rig (r), midi (r.engine.getMidiManager())
        {
            rig.plugHostInput (pedal, "FBV Express Mk II");
        }

        void send (const juce::MidiMessage& m)   { EXPECT_TRUE (rig.midiPorts->send (pedal, m)); }

        // Opens learning first and then sends the messages down the same path as played ones. It
        // waits until learning has ended, so that what a test sends next is played and not
        // learned. Set 0, the default, makes a control that works whichever set is current; 1 and
        // 2 tie it to that set.
        void learn (const MidiManager::Command& command, MidiManager::Trigger trigger,
                    std::initializer_list<juce::MidiMessage> messages, int set = 0)
        {
            midi.beginLearn (command, trigger, false, set);
            for (const auto& m : messages)
                send (m);
            EXPECT_TRUE (pumpUntil ([&] { return ! midi.isLearning(); }, 10000));
        }

        // Pumps until the scene is current and returns false if the wait runs out, so callers can
        // stop the test with ASSERT_TRUE. Scenes count from 0: A is 0, D is 3.
        bool sceneBecomes (int scene)
        {
            return pumpUntil ([&] { return rig->getActiveScene() == scene; }, 10000);
        }

        bool presetBecomes (const juce::String& name)
        {
            return pumpUntil ([&] { return rig->getPresets().getSelectedPresetName() == name; }, 10000);
        }

        Rig& rig;
        MidiManager& midi;
    };
}

TEST_F (MidiControlGui, ALearnedFootswitchSwitchesScenesAndPresets)
{
    Rig rig;
    rig.addPreset (gainPreset ("Clean", { "A", "B", "C", "D" }, { 0.3f, 0.6f, 0.9f, 1.2f }));
    rig.addPreset (gainPreset ("Lead", { "A", "B" }, { 1.5f, 1.8f }));
    rig->getPresets().loadPreset (0);
    ASSERT_TRUE (rig.settle());

    Footswitch fs (rig);
    fs.learn (shortcut (SM::sceneB), MidiControl::press, { juce::MidiMessage::controllerEvent (1, 20, 127) });
    fs.learn (shortcut (SM::sceneC), MidiControl::press, { juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100) });
    // A switch that sends 0 when pressed is learned to fire on that value.
    fs.learn (shortcut (SM::sceneA), MidiControl::press, { juce::MidiMessage::controllerEvent (1, 22, 0) });
    fs.learn (shortcut (SM::nextPreset), MidiControl::press, { juce::MidiMessage::controllerEvent (1, 21, 127) });
    // Controller 21 now carries two commands, so a press alone cannot tell which is meant: an
    // early release gives the next preset, staying down gives scene D.
    fs.learn (shortcut (SM::sceneD), MidiControl::hold, { juce::MidiMessage::controllerEvent (1, 21, 127),
                                                          juce::MidiMessage::controllerEvent (1, 21, 0) });

    MidiManager::Command clean;
    clean.kind = MidiControl::preset;
    clean.preset = "Clean";
    fs.learn (clean, MidiControl::press, { juce::MidiMessage::programChange (1, 4) });

    // CC press, note, and the release-learned switch.
    fs.send (juce::MidiMessage::controllerEvent (1, 20, 0));
    // Learning left this controller at 127, so the 0 sent just before makes this 127 a new press.
    fs.send (juce::MidiMessage::controllerEvent (1, 20, 127));
    ASSERT_TRUE (fs.sceneBecomes (1));
    ASSERT_TRUE (rig.settle());
    // Scene B is index 1, whose gain in "Clean" is the second of the list, 0.6.
    EXPECT_NEAR (rig.gain(), 0.6f, 0.01f);

    fs.send (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100));
    fs.send (juce::MidiMessage::noteOff (1, 60));
    ASSERT_TRUE (fs.sceneBecomes (2));

    // The 127 must not be what fires here: this control was learned on the value 0, which follows.
    fs.send (juce::MidiMessage::controllerEvent (1, 22, 127));
    fs.send (juce::MidiMessage::controllerEvent (1, 22, 0));
    ASSERT_TRUE (fs.sceneBecomes (0));

    // A short press of the dual switch: the next preset.
    fs.send (juce::MidiMessage::controllerEvent (1, 21, 127));
    fs.send (juce::MidiMessage::controllerEvent (1, 21, 0));
    ASSERT_TRUE (fs.presetBecomes ("Lead"));
    ASSERT_TRUE (rig.settle());

    // A program change selects its preset (once the debounce is over).
    pump (300);
    fs.send (juce::MidiMessage::programChange (1, 4));
    ASSERT_TRUE (fs.presetBecomes ("Clean"));
    ASSERT_TRUE (rig.settle());

    // Held for 2 s: scene D, and the release steps no preset.
    fs.send (juce::MidiMessage::controllerEvent (1, 21, 127));
    // The release waits until scene D is reached; sent sooner, it would make this a short press.
    ASSERT_TRUE (fs.sceneBecomes (3));
    fs.send (juce::MidiMessage::controllerEvent (1, 21, 0));
    pump (300);
    // "Clean" is the first preset, so a step on release would have shown as "Lead" after the
    // pause.
    EXPECT_EQ (rig->getPresets().getSelectedPresetName(), "Clean");
    EXPECT_EQ (rig->getActiveScene(), 3);
}

TEST_F (MidiControlGui, APresetSwitchThatBouncesStepsOnce)
{
    Rig rig;
    for (auto* name : { "One", "Two", "Three" })
        rig.addPreset (gainPreset (name, {}, { 0.5f }));
    rig->getPresets().loadPreset (0);
    ASSERT_TRUE (rig.settle());

    Footswitch fs (rig);
    fs.learn (shortcut (SM::nextPreset), MidiControl::press, { juce::MidiMessage::controllerEvent (1, 25, 127) });
    pump (300);

    // Two presses in one go: one step.
    for (int i = 0; i < 2; ++i)
    {
        fs.send (juce::MidiMessage::controllerEvent (1, 25, 0));
        fs.send (juce::MidiMessage::controllerEvent (1, 25, 127));
    }

    ASSERT_TRUE (fs.presetBecomes ("Two"));
    pump (300);
    // presetBecomes() returns as soon as "Two" is seen, so the name is read again after a pause: a
    // second step that came late would have moved on to "Three".
    EXPECT_EQ (rig->getPresets().getSelectedPresetName(), "Two");

    // Apart by more than the debounce: a step each.
    fs.send (juce::MidiMessage::controllerEvent (1, 25, 0));
    fs.send (juce::MidiMessage::controllerEvent (1, 25, 127));
    ASSERT_TRUE (fs.presetBecomes ("Three"));
}

TEST_F (MidiControlGui, ASwitchFlipsTheControlSetAndSaysWhichIsCurrent)
{
    Rig rig;
    rig.addPreset (gainPreset ("Clean", { "A", "B", "C" }, { 0.3f, 0.6f, 0.9f }));
    rig->getPresets().loadPreset (0);
    ASSERT_TRUE (rig.settle());

    Footswitch fs (rig);
    // Sends 0 before 127 because a press here is never released: the controller stays at 127, and
    // the next press needs a change to be seen.
    const auto press = [&] (int number)
    {
        fs.send (juce::MidiMessage::controllerEvent (1, number, 0));
        fs.send (juce::MidiMessage::controllerEvent (1, number, 127));
    };

    fs.learn (shortcut (SM::switchControlSet), MidiControl::press, { juce::MidiMessage::controllerEvent (1, 30, 127) });
    fs.learn (shortcut (SM::sceneB), MidiControl::press, { juce::MidiMessage::controllerEvent (1, 20, 127) }, 1);
    // The same message is learned twice, once for each set, so controller 20 gives scene B in set
    // 1 and scene C in set 2.
    fs.learn (shortcut (SM::sceneC), MidiControl::press, { juce::MidiMessage::controllerEvent (1, 20, 127) }, 2);
    // The message that taught the set switch must not also have run it.
    EXPECT_FALSE (rig->getControlSetNotice().isShowing());

    press (30);
    ASSERT_TRUE (pumpUntil ([&] { return rig->getControlSetNotice().isShowing(); }, 10000));
    EXPECT_EQ (rig->getControlSetNotice().getText(), "Control set 2");
    EXPECT_EQ (fs.midi.getControlSet(), 2);

    // The same switch now runs its set-2 command.
    press (20);
    ASSERT_TRUE (fs.sceneBecomes (2));

    press (30);
    // Waits on the set number, not on the notice, which may still be showing from the first flip.
    ASSERT_TRUE (pumpUntil ([&] { return fs.midi.getControlSet() == 1; }, 10000));
    EXPECT_EQ (rig->getControlSetNotice().getText(), "Control set 1");
    press (20);
    ASSERT_TRUE (fs.sceneBecomes (1));
}
