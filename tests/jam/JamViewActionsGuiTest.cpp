// The Jam view played as a player would, over a jam engine that a thread of
// the test's own calls back as a device does: a take of A over drums after
// the count-in, an overdub, B recorded next while A plays, pause, stop,
// undo, copy and clear from the buttons and the default keys, and clearing
// everything taken back sample for sample.

#include "JamViewRig.h"
#include "controls/ShortcutManager.h"
#include "sources/JamState.h"
#include "look/Palette.h"
#include <gtest/gtest.h>

using namespace jamtest;
using SM = ShortcutManager;

namespace
{
    class JamViewActionsGui : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            SM::resetToDefaults (false);
        }
    };

    // Both channels of a part, as the engine holds it.
    struct PartCopy
    {
        std::vector<float> left, right;
        int bars = 0;

        bool operator== (const PartCopy& o) const   { return left == o.left && right == o.right && bars == o.bars; }
    };

    PartCopy copyOf (RiffRecorder& engine, int part)
    {
        juce::HeapBlock<float> l, r;
        int length = 0, bars = 0;
        PartCopy c;

        if (engine.copyPartAudio (part, l, r, length, bars))
        {
            c.left.assign (l.get(), l.get() + length);
            c.right.assign (r.get(), r.get() + length);
            c.bars = bars;
        }

        return c;
    }

    // The SONG page at 240 BPM (a bar is a second), one bar per part, with a
    // count-in of one bar: the count-in button cycles OFF -> 1 BAR.
    void setUpSong (JamViewRig& rig)
    {
        rig.transport.setBpm (240.0);
        rig.view->getPart (0).bars.setSelectedId (1, juce::sendNotificationSync);
        rig.view->getPart (1).bars.setSelectedId (1, juce::sendNotificationSync);
        rig.metronome.setCountInBars (0);
        rig.view->refreshControls();
        EXPECT_EQ (rig.view->getTransportBar().countIn.getButtonText(), "OFF");
        rig.click (rig.view->getTransportBar().countIn);
        EXPECT_EQ (rig.view->getTransportBar().countIn.getButtonText(), "1 BAR");
        EXPECT_EQ (rig.metronome.getCountInBars(), 1);
    }

    juce::String statusOf (JamViewRig& rig)   { return rig.view->getHeader().statusLabel.getText(); }
}

TEST_F (JamViewActionsGui, TakeOverdubUndoAndPlaybackFromTheButtons)
{
    JamViewRig rig;
    setUpSong (rig);
    rig.engine.setPartDrums (0, true);
    rig.start();
    auto& t = rig.view->getTransportBar();
    auto& a = rig.view->getPart (0);

    // SONG REC counts in one bar with the click the jam started, then takes A.
    rig.click (t.songRec);
    ASSERT_TRUE (rig.waitForState (JamState::countingIn));
    EXPECT_TRUE (rig.metronome.isPlaying());
    rig.view->refreshControls();
    EXPECT_EQ (t.songRec.getButtonText(), "STOP REC");
    EXPECT_EQ (statusOf (rig), "COUNT IN");

    ASSERT_TRUE (rig.waitForState (JamState::recording));
    ASSERT_TRUE (pumpUntil ([&] { return ! rig.metronome.isPlaying(); }, 5000)) << "the click stops after the count-in";

    // The take ends on its own after its bar and plays.
    ASSERT_TRUE (rig.waitForState (JamState::playing));
    rig.view->refreshControls();
    ASSERT_TRUE (rig.engine.partHasLoop (0));
    EXPECT_EQ (rig.view->getActions().getUndoHistory().size(), 1);
    EXPECT_EQ (a.loopRec.getButtonText(), "DUB");
    EXPECT_EQ (a.loopPlay.getButtonText(), "STOP");
    EXPECT_TRUE (t.undo.isEnabled());

    // Without drums and without input only the loop is heard.
    rig.device->setInputOn (false);
    a.getBeatBox().setSelectedId (1000, juce::sendNotificationSync);
    EXPECT_FALSE (rig.engine.isPartDrumsOn (0));
    EXPECT_GT (rig.device->peakFromNow (40), 0.05f);

    // Pause halts the loop, play resumes it, stop ends it.
    rig.click (t.play);
    ASSERT_TRUE (rig.waitForState (JamState::paused));
    EXPECT_EQ (rig.device->peakFromNow (40), 0.0f);
    rig.click (t.play);
    ASSERT_TRUE (rig.waitForState (JamState::playing));
    EXPECT_GT (rig.device->peakFromNow (40), 0.05f);
    rig.click (t.stop);
    ASSERT_TRUE (rig.waitForState (JamState::idle));
    EXPECT_EQ (rig.device->peakFromNow (40), 0.0f);

    // DUB on A counts in and sums one pass of the input into the loop.
    const auto beforeDub = copyOf (rig.engine, 0);
    rig.device->setInputOn (true);
    rig.click (a.loopRec);
    ASSERT_TRUE (rig.waitForState (JamState::overdubbing));
    rig.view->refreshControls();
    EXPECT_EQ (statusOf (rig), "DUB");
    EXPECT_TRUE ((bool) a.loopRec.getProperties()["glow"]);
    ASSERT_TRUE (pumpUntil ([&] { return ! rig.view->isCapturing(); }, 10000));
    rig.view->refreshControls();
    EXPECT_FALSE (copyOf (rig.engine, 0) == beforeDub);

    // Undo takes the overdub back, exactly.
    rig.click (t.stop);
    ASSERT_TRUE (rig.waitForState (JamState::idle));
    rig.view->refreshControls();
    rig.click (t.undo);
    EXPECT_EQ (statusOf (rig), "Undid overdub");
    EXPECT_TRUE (copyOf (rig.engine, 0) == beforeDub);

    // Undo once more empties A, the take being the oldest edit.
    rig.view->refreshControls();
    rig.click (t.undo);
    EXPECT_FALSE (rig.engine.partHasLoop (0));
    EXPECT_EQ (statusOf (rig), "Undid Verse");
}

TEST_F (JamViewActionsGui, RecordNextIntoBCopyAndClearAllTakenBack)
{
    JamViewRig rig;
    setUpSong (rig);
    rig.start();
    auto& t = rig.view->getTransportBar();
    auto& a = rig.view->getPart (0);
    auto& b = rig.view->getPart (1);

    rig.click (rig.view->getHeader().twoLoops);
    ASSERT_TRUE (rig.engine.hasTwoParts());
    EXPECT_TRUE (b.loopRec.isVisible());

    // REC on A takes A alone after the count-in.
    rig.click (a.loopRec);
    ASSERT_TRUE (rig.waitForState (JamState::recording));
    ASSERT_TRUE (pumpUntil ([&] { return rig.engine.partHasLoop (0); }, 10000));
    ASSERT_TRUE (rig.waitForState (JamState::playing));
    EXPECT_FALSE (rig.engine.partHasLoop (1));

    // REC on B while A plays records B from A's loop end.
    rig.view->refreshControls();
    rig.click (b.loopRec);
    ASSERT_TRUE (pumpUntil ([&] { return rig.engine.partHasLoop (1) && ! rig.view->isCapturing(); }, 15000));
    rig.click (t.stop);
    ASSERT_TRUE (rig.waitForState (JamState::idle));

    const auto takenA = copyOf (rig.engine, 0);
    const auto takenB = copyOf (rig.engine, 1);
    ASSERT_FALSE (takenA.left.empty());
    ASSERT_FALSE (takenB.left.empty());

    // Copy A to B replaces B; undo brings B back.
    ASSERT_TRUE (rig.view->getActions().copyPart (0, 1));
    EXPECT_TRUE (copyOf (rig.engine, 1) == takenA);
    EXPECT_EQ (statusOf (rig), "Copied Verse to Chorus");
    rig.view->refreshControls();
    rig.click (t.undo);
    EXPECT_TRUE (copyOf (rig.engine, 1) == takenB);

    // Clear loops (the footswitch's action) empties both at once; undo
    // restores both, sample for sample.
    EXPECT_TRUE (rig.view->performLooperAction (SM::clearLoop));
    EXPECT_FALSE (rig.engine.partHasLoop (0));
    EXPECT_FALSE (rig.engine.partHasLoop (1));
    EXPECT_TRUE (rig.view->getActions().clearedSinceSave());
    rig.view->refreshControls();
    EXPECT_TRUE (t.undo.isEnabled());
    EXPECT_TRUE (rig.view->performLooperAction (SM::undoLoop));
    EXPECT_TRUE (copyOf (rig.engine, 0) == takenA);
    EXPECT_TRUE (copyOf (rig.engine, 1) == takenB);

    // What was restored plays.
    rig.device->setInputOn (false);
    rig.engine.setPartDrums (0, false);
    rig.engine.setPartDrums (1, false);
    rig.click (a.loopPlay);
    ASSERT_TRUE (rig.waitForState (JamState::playing));
    EXPECT_GT (rig.device->peakFromNow (40), 0.05f);
}

TEST_F (JamViewActionsGui, TheDefaultKeysDriveTheTransport)
{
    JamViewRig rig;
    setUpSong (rig);
    rig.start();

    // The view passes the looper keys on, as the main window's dispatcher takes them.
    std::vector<int> passedOn;
    rig.view->performAction = [&] (int action)
    {
        passedOn.push_back (action);
        return rig.view->performLooperAction (action);
    };

    // R records the song from the top; Esc cancels the count-in.
    EXPECT_TRUE (rig.press ('r'));
    ASSERT_TRUE (rig.waitForState (JamState::countingIn));
    EXPECT_TRUE (rig.press (juce::KeyPress::escapeKey));
    ASSERT_TRUE (rig.waitForState (JamState::idle));
    EXPECT_FALSE (rig.engine.partHasLoop (0));
    EXPECT_FALSE (rig.metronome.isPlaying());

    // Q takes A (through the action table), Space pauses and resumes, Esc stops.
    EXPECT_TRUE (rig.press ('q'));
    EXPECT_EQ (passedOn, std::vector<int> { SM::loopARec });
    ASSERT_TRUE (pumpUntil ([&] { return rig.engine.partHasLoop (0); }, 15000));
    ASSERT_TRUE (rig.waitForState (JamState::playing));
    EXPECT_TRUE (rig.press (juce::KeyPress::spaceKey));
    ASSERT_TRUE (rig.waitForState (JamState::paused));
    EXPECT_TRUE (rig.press (juce::KeyPress::spaceKey));
    ASSERT_TRUE (rig.waitForState (JamState::playing));
    EXPECT_TRUE (rig.press (juce::KeyPress::escapeKey));
    ASSERT_TRUE (rig.waitForState (JamState::idle));

    // Z plays A; Z again stops it.
    rig.device->setInputOn (false);
    rig.engine.setPartDrums (0, false);
    EXPECT_TRUE (rig.press ('z'));
    ASSERT_TRUE (rig.waitForState (JamState::playing));
    EXPECT_GT (rig.device->peakFromNow (40), 0.05f);
    EXPECT_TRUE (rig.press ('z'));
    ASSERT_TRUE (rig.waitForState (JamState::idle));

    // With the Jam Manager open the transport keys are not the view's.
    rig.view->setJamManager (std::make_unique<juce::Component>());
    rig.view->setJamManagerVisible (true);
    passedOn.clear();
    rig.press (juce::KeyPress::spaceKey);
    EXPECT_EQ (rig.engine.getState(), JamState::idle);
    EXPECT_EQ (passedOn, std::vector<int> { SM::play });
}
