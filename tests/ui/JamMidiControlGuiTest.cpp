// The JAM column of the action dispatcher reached as a footswitch reaches
// it: MIDI controls learned to the looper actions, played through the MIDI
// input while JAM shows, record, cancel, clear and undo on the Jam view's
// engine; the metronome's click action is ignored while the Jam runs.

#include "SceneHarness.h"
#include "controls/ShortcutManager.h"
#include "jam/RiffRecorderComponent.h"
#include "sources/JamState.h"

using namespace scenetest;
using SM = ShortcutManager;

namespace
{
    const juce::String pedal ("alsa:Jam Pedal:0");

    class JamMidiControlGui : public Gui {};

    MidiManager::Command shortcut (int action)
    {
        MidiManager::Command c;
        c.action = action;
        return c;
    }
}

TEST_F (JamMidiControlGui, FootswitchesRunTheLooperInJam)
{
    Rig rig;
    auto& midi = rig.engine.getMidiManager();
    rig.plugHostInput (pedal, "Jam Pedal");

    auto learn = [&] (int action, int cc)
    {
        midi.beginLearn (shortcut (action), MidiControl::press, false, 0);
        EXPECT_TRUE (rig.midiPorts->send (pedal, juce::MidiMessage::controllerEvent (1, cc, 127)));
        EXPECT_TRUE (pumpUntil ([&] { return ! midi.isLearning(); }, 10000));
        EXPECT_TRUE (rig.midiPorts->send (pedal, juce::MidiMessage::controllerEvent (1, cc, 0)));
        pump (50);
    };

    auto press = [&] (int cc)
    {
        EXPECT_TRUE (rig.midiPorts->send (pedal, juce::MidiMessage::controllerEvent (1, cc, 127)));
        EXPECT_TRUE (rig.midiPorts->send (pedal, juce::MidiMessage::controllerEvent (1, cc, 0)));
    };

    learn (SM::loopARec, 30);
    learn (SM::clearLoop, 31);
    learn (SM::undoLoop, 32);
    learn (SM::metronomeClick, 33);

    auto& jam = rig->getJamView();
    auto& engine = rig.engine.getRiffRecorder();
    // No device runs here: the engine is prepared as a device start would.
    engine.prepare (48000.0, 128, 2);

    // Outside JAM the looper controls do nothing.
    press (30);
    pump (200);
    EXPECT_EQ (engine.getState(), JamState::idle);

    ASSERT_TRUE (rig->keyPressed (juce::KeyPress ('j')));
    ASSERT_TRUE (pumpUntil ([&] { return jam.isShowing(); }, 10000));

    // Loop A's REC starts a take; a second press cancels it while it counts in.
    rig.engine.getMetronome().setCountInBars (1);
    press (30);
    ASSERT_TRUE (pumpUntil ([&] { return engine.isRecording(); }, 10000));
    EXPECT_TRUE (jam.isJamRunning());

    // The click is the Jam's now: the click action changes nothing.
    const auto clicking = rig.engine.getMetronome().isPlaying();
    press (33);
    pump (200);
    EXPECT_EQ (rig.engine.getMetronome().isPlaying(), clicking);

    press (30);
    ASSERT_TRUE (pumpUntil ([&] { return engine.getState() == JamState::idle; }, 10000));
    EXPECT_FALSE (engine.partHasLoop (0));

    // A loop to clear: clear loops empties it, undo brings it back.
    std::vector<float> samples (4800);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = 0.001f * (float) (i % 400);

    ASSERT_TRUE (engine.replacePartAudio (0, samples.data(), samples.data(), (int) samples.size(), 1));
    press (31);
    ASSERT_TRUE (pumpUntil ([&] { return ! engine.partHasLoop (0); }, 10000));
    press (32);
    ASSERT_TRUE (pumpUntil ([&] { return engine.partHasLoop (0); }, 10000));

    juce::HeapBlock<float> left, right;
    int length = 0, bars = 0;
    ASSERT_TRUE (engine.copyPartAudio (0, left, right, length, bars));
    ASSERT_EQ (length, (int) samples.size());
    EXPECT_TRUE (std::equal (samples.begin(), samples.end(), left.get()));
}
