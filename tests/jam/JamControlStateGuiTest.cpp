// Every control of the Jam view against the looper's state: a table of the
// states a session passes through (empty, counting in, recording, playing,
// paused, stopped with a take, overdubbing, and the LOOPER page), each row
// giving the status word and colour and the text, glow and enabled state of
// SONG REC, loop A's REC and PLAY, PLAY, STOP, undo and the set-up boxes,
// read from the controls themselves after the view's refresh.

#include "JamViewRig.h"
#include "controls/ShortcutManager.h"
#include "sources/JamState.h"
#include "look/Palette.h"
#include <gtest/gtest.h>

using namespace jamtest;
using SM = ShortcutManager;

namespace
{
    class JamControlStateGui : public ::testing::Test
    {
    protected:
        void SetUp() override   { SM::resetToDefaults (false); }
    };

    struct Row
    {
        const char* name;
        const char* status;
        juce::Colour statusColour;
        const char* songRec;
        bool songRecFilled;
        const char* recA;
        bool recAGlow;
        const char* playA;
        bool playAEnabled;
        bool playEnabled, playOn;
        bool stopEnabled;
        bool undoEnabled;
        bool setupEnabled;
    };

    bool glows (juce::Component& c)   { return (bool) c.getProperties()["glow"]; }
    bool filled (juce::Component& c)  { return c.getProperties().contains ("stateFill"); }

    void expectRow (JamViewRig& rig, const Row& r)
    {
        SCOPED_TRACE (r.name);
        rig.view->refreshControls();
        auto& h = rig.view->getHeader();
        auto& t = rig.view->getTransportBar();
        auto& a = rig.view->getPart (0);

        EXPECT_EQ (h.statusLabel.getText(), r.status);
        EXPECT_EQ (h.statusLabel.findColour (juce::Label::textColourId), r.statusColour);
        EXPECT_EQ (t.songRec.getButtonText(), r.songRec);
        EXPECT_EQ (filled (t.songRec), r.songRecFilled);
        EXPECT_EQ (a.loopRec.getButtonText(), r.recA);
        EXPECT_EQ (glows (a.loopRec), r.recAGlow);
        EXPECT_EQ (a.loopPlay.getButtonText(), r.playA);
        EXPECT_EQ (a.loopPlay.isEnabled(), r.playAEnabled);
        EXPECT_EQ (t.play.isEnabled(), r.playEnabled);
        EXPECT_EQ (t.play.getToggleState(), r.playOn);
        EXPECT_EQ (t.stop.isEnabled(), r.stopEnabled);
        EXPECT_EQ (t.undo.isEnabled(), r.undoEnabled);
        EXPECT_EQ (glows (t.undo), r.undoEnabled);
        EXPECT_EQ (a.bars.isEnabled(), r.setupEnabled);
        EXPECT_EQ (a.getBeatBox().isEnabled(), r.setupEnabled);
        EXPECT_EQ (h.oneLoop.isEnabled(), r.setupEnabled);
    }

    const auto red = Palette::recordRed;
    const auto accent = Palette::accent;
}

TEST_F (JamControlStateGui, EveryControlFollowsTheLooper)
{
    JamViewRig rig;
    rig.transport.setBpm (240.0);
    rig.view->getPart (0).bars.setSelectedId (1, juce::sendNotificationSync);
    rig.metronome.setCountInBars (1);
    rig.engine.setPartDrums (0, true);
    rig.start();
    auto& t = rig.view->getTransportBar();

    //                name            status       colour                 SONG REC    fill   REC A  glow   PLAY A  on     PLAY  on    STOP  undo   set-up
    expectRow (rig, { "empty",        "IDLE",      Palette::textSecondary, "SONG REC", false, "REC", false, "PLAY", true,  true, false, true, false, true });

    rig.click (t.songRec);
    ASSERT_TRUE (rig.waitForState (JamState::countingIn));
    expectRow (rig, { "counting in",  "COUNT IN",  accent,                "STOP REC", true,  "REC", true,  "STOP", true,  true, true,  true, false, false });

    ASSERT_TRUE (rig.waitForState (JamState::recording));
    expectRow (rig, { "recording",    "REC A",     red,                   "STOP REC", true,  "REC", true,  "STOP", true,  false, false, true, false, false });

    ASSERT_TRUE (rig.waitForState (JamState::playing));
    expectRow (rig, { "playing",      "PLAYING",   accent,                "SONG REC", false, "DUB", false, "STOP", true,  true, true,  true, true,  true });

    rig.click (t.play);
    ASSERT_TRUE (rig.waitForState (JamState::paused));
    expectRow (rig, { "paused",       "PAUSED",    Palette::textPrimary,  "SONG REC", false, "DUB", false, "PLAY", true,  true, false, true, true,  true });

    rig.click (t.stop);
    ASSERT_TRUE (rig.waitForState (JamState::idle));
    expectRow (rig, { "stopped",      "UNSAVED",   accent,                "SONG REC", false, "DUB", false, "PLAY", true,  true, false, true, true,  true });

    rig.metronome.setCountInBars (0);
    rig.click (rig.view->getPart (0).loopRec);
    ASSERT_TRUE (rig.waitForState (JamState::overdubbing));
    expectRow (rig, { "overdubbing",  "DUB",       red,                   "STOP REC", true,  "DUB", true,  "STOP", true,  false, false, true, false, false });
    EXPECT_EQ (juce::Colour ((juce::uint32) (juce::int64) rig.view->getPart (0).loopRec.getProperties()["glowColour"]), Palette::orange);

    ASSERT_TRUE (pumpUntil ([&] { return ! rig.view->isCapturing(); }, 10000));
    rig.click (t.stop);
    ASSERT_TRUE (rig.waitForState (JamState::idle));

    // The LOOPER page: PLAY of an empty loop is off, the tooltips say how REC closes a loop.
    rig.view->getActions().clearAllLoops();
    rig.view->setLoopMode (true);
    ASSERT_TRUE (rig.engine.isLooperMode());
    // (the message of the clear holds the status line; the engine has drums to play.)
    expectRow (rig, { "looper empty", "Cleared",   Palette::textSecondary, "SONG REC", false, "REC", false, "PLAY", false, true, false, true, true,  true });
    EXPECT_EQ (rig.view->getPart (0).loopRec.getTooltip(), "Loop A: record, press again to close the loop (Q)");
    EXPECT_EQ (rig.view->getPart (0).loopPlay.getTooltip(), "Loop A: play (Z)");
    EXPECT_EQ (rig.view->getTransportBar().transportCaption.getText(), "TRANSPORT");
    EXPECT_FALSE (rig.view->getTransportBar().songRec.isVisible());
    EXPECT_FALSE (rig.view->getPart (0).bars.isVisible());
    EXPECT_TRUE (rig.view->getHeader().recEnds.isVisible());

    // REC starts at once on the LOOPER page; REC again closes the loop.
    rig.click (rig.view->getPart (0).loopRec);
    ASSERT_TRUE (rig.waitForState (JamState::recording));
    rig.view->refreshControls();
    EXPECT_EQ (rig.view->getPart (0).loopRec.getTooltip(), "Loop A: close the loop (Q)");
    rig.device->peakFromNow (30);
    rig.click (rig.view->getPart (0).loopRec);
    ASSERT_TRUE (pumpUntil ([&] { return rig.engine.partHasLoop (0) && ! rig.view->isCapturing(); }, 10000));
    rig.view->refreshControls();
    EXPECT_EQ (rig.view->getPart (0).loopRec.getButtonText(), "DUB");
    EXPECT_TRUE (rig.view->getPart (0).loopPlay.isEnabled());
}

TEST_F (JamControlStateGui, ARefusedPageSwitchLeavesTheTempo)
{
    JamViewRig rig;
    rig.view->setLoopMode (true);
    rig.transport.setBpm (100.0);
    rig.start();

    // A free loop of about a second, then a second take under way.
    rig.click (rig.view->getPart (0).loopRec);
    ASSERT_TRUE (rig.waitForState (JamState::recording));
    rig.device->peakFromNow (16 * 24);
    rig.click (rig.view->getPart (0).loopRec);
    ASSERT_TRUE (pumpUntil ([&] { return rig.engine.partHasLoop (0) && ! rig.view->isCapturing(); }, 10000));
    rig.engine.stop();
    ASSERT_TRUE (rig.waitForState (JamState::idle));
    rig.click (rig.view->getPart (0).loopRec);
    ASSERT_TRUE (pumpUntil ([&] { return rig.view->isCapturing(); }, 10000));

    // SONG while capturing is refused, and the loop's tempo is not taken.
    rig.click (rig.view->getHeader().songTab);
    EXPECT_TRUE (rig.engine.isLooperMode());
    EXPECT_EQ (rig.transport.getBpm(), 100.0);
    EXPECT_EQ (rig.view->getHeader().statusLabel.getText(), "Stop capture before changing loop mode");
    EXPECT_TRUE (rig.view->getHeader().looperTab.getToggleState());
    EXPECT_FALSE (rig.view->getHeader().songTab.getToggleState());

    // Stopped, the switch takes the tempo from the loop.
    rig.click (rig.view->getTransportBar().stop);
    ASSERT_TRUE (pumpUntil ([&] { return ! rig.view->isCapturing(); }, 10000));
    rig.click (rig.view->getHeader().songTab);
    EXPECT_FALSE (rig.engine.isLooperMode());
    EXPECT_NE (rig.transport.getBpm(), 100.0);
    EXPECT_TRUE (rig.view->getHeader().statusLabel.getText().startsWith ("Tempo "));
}
