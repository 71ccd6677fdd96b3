// The Practice view's player side on a backing-track player of its own: the
// transport actions, the delayed TEMPO and KEY apply, practice time, scenes
// following sections, the routine's playback request, the section edits and
// the waveform's view and gestures. The view's own timer is stopped and the
// test ticks it with a clock it sets, rendering the player's blocks itself.

#include "PracticeRig.h"
#include "support/BareDisplay.h"

using namespace practicetest;
using testsupport::pumpUntil;

namespace
{
    class PracticeTransportGui : public testing::Test
    {
    protected:
        void SetUp() override
        {
            prepareBareDisplay();
            auto& view = rig.make();
            rig.in().stopTimer();
            rig.in().transport().millisecondCounter = [this] { return nowMs; };
            view.setBounds (0, 0, 1040, 580);
            track = writeTrack (rig.folder / "Backing.wav", 4.0);
            index = rig.addSong ("Slow Blues", track);
            ASSERT_TRUE (rig.selectAndLoad (index));
        }

        PracticeSong& song()   { return rig.view->getLibrary().songs[(size_t) index]; }
        PracticeComponent& view()   { return *rig.view; }

        // One timer tick, that many milliseconds after the last.
        void tick (juce::uint32 afterMs = 40)
        {
            nowMs += afterMs;
            rig.in().tick();
        }

        // Plays from that time for that long, as the audio thread would.
        void playFrom (double seconds, double forSeconds)
        {
            rig.player.seek (seconds);
            rig.player.setPlaying (true);
            rig.render (forSeconds);
        }

        PracticeRig rig;
        juce::File track;
        int index = -1;
        juce::uint32 nowMs = 1000;
    };

    juce::MouseEvent mouseAt (juce::Component& c, juce::Point<float> p, juce::Point<float> down,
                              juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier, bool dragged = false)
    {
        const auto now = juce::Time::getCurrentTime();
        return { juce::Desktop::getInstance().getMainMouseSource(), p, mods, juce::MouseInputSource::defaultPressure,
                 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, now, down, now, 1, dragged };
    }
}

//==============================================================================
TEST_F (PracticeTransportGui, PlayStopAndLoopFollowTheSongsRange)
{
    // Play at the end starts from 0 without looping.
    playFrom (3.9, 0.3);
    rig.player.setPlaying (false);
    ASSERT_GE (rig.player.getPositionSeconds(), rig.player.getDurationSeconds() - 0.02);
    view().togglePlayPause();
    EXPECT_TRUE (rig.player.isPlaying());
    rig.render (0.01);
    EXPECT_LT (rig.player.getPositionSeconds(), 0.1);

    // ... and from A while looping.
    view().stopPlayback();
    EXPECT_FALSE (rig.player.isPlaying());
    playFrom (3.9, 0.3);
    rig.player.setPlaying (false);
    song().loopA = 1.0;
    song().loopB = 2.0;
    song().looping = true;
    view().togglePlayPause();
    rig.render (0.01);
    EXPECT_NEAR (rig.player.getPositionSeconds(), 1.0, 0.05);

    // Stop returns to A while looping, to 0 without.
    rig.render (0.5);
    view().stopPlayback();
    rig.render (0.01);
    EXPECT_NEAR (rig.player.getPositionSeconds(), 1.0, 0.05);
    song().looping = false;
    view().stopPlayback();
    rig.render (0.01);
    EXPECT_LT (rig.player.getPositionSeconds(), 0.05);

    // The loop action needs A before B; moving B onto A turns looping off.
    view().toggleLoop();
    EXPECT_TRUE (song().looping);
    EXPECT_TRUE (rig.in().loopButton().getToggleState());
    song().loopB = song().loopA;
    rig.in().transport().applyLoopToPlayer();
    EXPECT_FALSE (song().looping);
    view().toggleLoop();
    EXPECT_FALSE (song().looping);

    // A at the playhead (no cursor) past B moves B to the end; B before A moves A to 0.
    song().loopA = 0.5;
    song().loopB = 1.0;
    rig.in().cursorSeconds() = -1.0;
    playFrom (2.5, 0.0);
    rig.render (0.01);
    rig.player.setPlaying (false);
    rig.in().loopStartButton().triggerClick();
    pumpUntil ([&] { return song().loopA > 2.0; }, 2000);
    EXPECT_NEAR (song().loopA, 2.51, 0.02);
    EXPECT_DOUBLE_EQ (song().loopB, rig.player.getDurationSeconds());
    rig.in().cursorSeconds() = 1.5;
    rig.in().loopEndButton().triggerClick();
    pumpUntil ([&] { return song().loopB < 2.0; }, 2000);
    EXPECT_DOUBLE_EQ (song().loopB, 1.5);
    EXPECT_DOUBLE_EQ (song().loopA, 0.0);
}

TEST_F (PracticeTransportGui, TempoAndKeyChangesInABurstReloadTheTrackOnceKeepingThePosition)
{
    playFrom (1.25, 0.0);
    rig.render (0.01);
    rig.player.setPlaying (false);

    for (auto tempo : { 90.0, 80.0, 70.0 })
    {
        rig.in().tempoStepper().setValue (tempo, juce::sendNotificationSync);
        tick (100);
        EXPECT_FALSE (rig.player.isLoading()) << "reloaded before the burst ended";
    }

    rig.in().keyStepper().setValue (-2.0, juce::sendNotificationSync);
    tick (300);
    EXPECT_DOUBLE_EQ (song().speed, 1.0);
    tick (100);
    EXPECT_DOUBLE_EQ (song().speed, 0.7);
    EXPECT_EQ (song().key, -2);
    EXPECT_NEAR (song().position, 1.26, 0.02);
    EXPECT_TRUE (rig.player.isLoading());
    tick (400);

    // Loaded at the new tempo where it stood: a second of playing moves 0.7 s through the track.
    ASSERT_TRUE (rig.waitLoaded());
    EXPECT_NEAR (rig.player.getDurationSeconds(), 4.0, 0.01);
    rig.player.setPlaying (true);
    rig.render (1.0);
    EXPECT_NEAR (rig.player.getPositionSeconds(), 1.26 + 0.7, 0.03);
}

TEST_F (PracticeTransportGui, PracticeTimeIsCountedOncePerTickAndAtMostASecondPerStall)
{
    rig.player.setPlaying (true);
    tick (10000);
    EXPECT_DOUBLE_EQ (song().practicedSeconds, 1.0);

    // With the lesson link open too, the time still counts once.
    rig.in().transport().startLinkTiming();
    tick (40);
    EXPECT_NEAR (song().practicedSeconds, 1.04, 1.0e-9);
    ASSERT_FALSE (view().getJournal().sessions.empty());
    EXPECT_NEAR (view().getJournal().sessions.back().seconds, 1.04, 1.0e-6);

    // Stopping saves the time that was counted.
    rig.in().transport().stopLinkTiming();
    rig.player.setPlaying (false);
    tick (40);
    PracticeLibrary saved (rig.folder / "practice.xml");
    ASSERT_NE (saved.findSong (song().id), nullptr);
    EXPECT_GT (saved.findSong (song().id)->practicedSeconds, 1.0);

    // Link time alone counts until 1800 s, and stops at once for another song.
    rig.in().transport().startLinkTiming();
    rig.in().linkTimeSeconds() = 1799.5;
    tick (400);
    EXPECT_FALSE (rig.in().linkTimeSongId().isEmpty());
    tick (400);
    EXPECT_TRUE (rig.in().linkTimeSongId().isEmpty());

    rig.in().transport().startLinkTiming();
    const int other = rig.addSong ("Other");
    view().selectSong (other);
    const auto before = song().practicedSeconds;
    tick (400);
    EXPECT_TRUE (rig.in().linkTimeSongId().isEmpty());
    EXPECT_DOUBLE_EQ (song().practicedSeconds, before);
}

TEST_F (PracticeTransportGui, SectionsSwitchTheirScenesAsThePlayheadEntersThem)
{
    std::vector<int> scenes;
    view().onSceneChange = [&scenes] (int scene) { scenes.push_back (scene); };
    song().sections = { { "Start", 0.0, -1 }, { "Verse", 1.0, 1 }, { "Bridge", 2.0, -1 } };

    playFrom (0.5, 0.6);
    tick();
    EXPECT_EQ (scenes, std::vector<int> { 1 });

    // Into a section that follows the active scene: nothing switches.
    rig.render (1.0);
    tick();
    EXPECT_EQ (scenes, std::vector<int> { 1 });

    // Back into the verse after the scene was changed by hand: switched again.
    rig.player.seek (1.2);
    rig.render (0.01);
    tick();
    EXPECT_EQ (scenes, (std::vector<int> { 1, 1 }));

    // A linked preset that is missing switches nothing.
    rig.in().presetMissing() = true;
    rig.player.seek (0.1);
    rig.render (1.0);
    tick();
    EXPECT_EQ (scenes.size(), 2u);
}

TEST_F (PracticeTransportGui, ARoutinesPlaybackRequestWaitsForTheLoadAndCanBeWithdrawn)
{
    rig.in().keyStepper().setValue (3.0, juce::sendNotificationSync);
    tick (400);
    ASSERT_TRUE (rig.player.isLoading());

    rig.in().setBackingTrackPlaying (true);
    rig.in().setBackingTrackPlaying (false);
    ASSERT_TRUE (pumpUntil ([&] { tick(); return ! rig.player.isLoading(); }, 30000));
    EXPECT_FALSE (rig.player.isPlaying());

    rig.in().keyStepper().setValue (2.0, juce::sendNotificationSync);
    tick (400);
    ASSERT_TRUE (rig.player.isLoading());
    rig.in().setBackingTrackPlaying (true);
    EXPECT_FALSE (rig.player.isPlaying());
    ASSERT_TRUE (pumpUntil ([&] { tick(); return ! rig.player.isLoading(); }, 30000));
    EXPECT_TRUE (rig.player.isPlaying());
}

TEST_F (PracticeTransportGui, MarkersAreAddedMovedAndRemovedOnTheTrack)
{
    auto& sections = rig.in().sections();
    view().getSceneNames = [] { return juce::StringArray { "Clean", "  ", "", "Lead" }; };

    // The first marker brings the Start marker with it.
    sections.addMarker (2.0, false);
    ASSERT_EQ (song().sections.size(), 2u);
    EXPECT_EQ (song().sections[0].name, "Start");
    EXPECT_EQ (song().sections[1].name, "Section 1");
    EXPECT_EQ (rig.in().selectedSection(), 1);

    // Within 0.05 s of a marker only selects it.
    sections.addMarker (0.03, false);
    EXPECT_EQ (song().sections.size(), 2u);
    EXPECT_EQ (rig.in().selectedSection(), 0);

    // Moving keeps the order and stays on the track.
    sections.addMarker (3.0, false);
    EXPECT_EQ (sections.moveSection (2, 1.0), 1);
    EXPECT_DOUBLE_EQ (song().sections[1].start, 1.0);
    EXPECT_EQ (sections.moveSection (1, 99.0), 2);
    EXPECT_DOUBLE_EQ (song().sections[2].start, rig.player.getDurationSeconds());
    sections.removeSection (2);
    EXPECT_EQ (song().sections.size(), 2u);
    EXPECT_EQ (rig.in().selectedSection(), -1);

    // Scene names: blanks are not offered, but a section bound to one shows it.
    EXPECT_TRUE (sections.sceneHasName (0));
    EXPECT_FALSE (sections.sceneHasName (1));
    EXPECT_EQ (sections.sceneLabel (1), "  ");
    EXPECT_EQ (sections.sceneLabel (2), "Scene 3");
    EXPECT_EQ (sections.sceneLabel (4), "");

    const auto itemsOf = [] (const juce::PopupMenu& menu)
    {
        juce::StringArray items;
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            items.add (it.getItem().text);
        return items.joinIntoString ("|");
    };

    EXPECT_EQ (itemsOf (sections.createMarkerMenu (1)), "Rename section||Assign scene|Clean|Lead|Follow active scene||Delete marker");

    // A section that switches no scene shows none, whatever scene plays.
    view().getActiveScene = [] { return 3; };
    EXPECT_EQ (sections.bandSceneLabel (-1), "");
    EXPECT_EQ (sections.bandSceneLabel (3), "Lead");

    // The Add Section dialog offers the named scenes and no scene at all.
    sections.addSectionAt ((2.0 + rig.player.getDurationSeconds()) / 2.0);
    auto* dialog = dynamic_cast<juce::AlertWindow*> (juce::ModalComponentManager::getInstance()->getModalComponent (0));
    ASSERT_NE (dialog, nullptr);
    auto* box = dialog->getComboBoxComponent ("scene");
    ASSERT_NE (box, nullptr);
    juce::StringArray choices;
    for (int i = 0; i < box->getNumItems(); ++i)
        choices.add (box->getItemText (i));
    EXPECT_EQ (choices.joinIntoString ("|"), "Clean|Lead|Follow active scene");
    EXPECT_EQ (box->getText(), "Lead");
    box->setSelectedItemIndex (2, juce::dontSendNotification);
    dialog->getTextEditor ("name")->setText ("Bridge");
    dialog->exitModalState (1);
    ASSERT_TRUE (pumpUntil ([&] { return song().sections.size() == 3u; }, 5000));
    EXPECT_EQ (song().sections[2].name, "Bridge");
    EXPECT_EQ (song().sections[2].scene, -1);
    sections.removeSection (2);
    view().getActiveScene = nullptr;
    view().getSceneNames = nullptr;
    EXPECT_EQ (itemsOf (sections.createMarkerMenu (1)), "Rename section||Delete marker");

    // Selecting a section to loop it sets the range but leaves looping as it was.
    sections.selectSection (0, true);
    EXPECT_DOUBLE_EQ (song().loopA, 0.0);
    EXPECT_DOUBLE_EQ (song().loopB, 2.0);
    EXPECT_FALSE (song().looping);
}

TEST_F (PracticeTransportGui, RemovingATrackWithSectionsAsksFirst)
{
    song().sections = { { "Start", 0.0, -1 }, { "Chorus", 1.0, 2 } };
    song().loopA = 1.0;
    song().loopB = 2.0;
    song().viewZoom = 4.0;

    const auto pressInDialog = [] (int result)
    {
        auto* dialog = dynamic_cast<juce::AlertWindow*> (juce::ModalComponentManager::getInstance()->getModalComponent (0));
        EXPECT_NE (dialog, nullptr);
        if (dialog != nullptr)
        {
            EXPECT_EQ (dialog->getName(), "Remove Backing Track");
            dialog->exitModalState (result);
        }
        // The dialog's callback comes after it left the modal stack.
        pumpUntil ([] { return juce::ModalComponentManager::getInstance()->getNumModalComponents() == 0; }, 5000);
        testsupport::pump (100);
    };

    rig.in().removeBackingTrack();
    pressInDialog (0);
    EXPECT_EQ (song().audio, track.getFullPathName());
    EXPECT_EQ (song().sections.size(), 2u);

    rig.in().removeBackingTrack();
    pressInDialog (1);
    EXPECT_TRUE (song().audio.isEmpty());
    EXPECT_TRUE (song().sections.empty());
    EXPECT_DOUBLE_EQ (song().loopB, 0.0);
    EXPECT_DOUBLE_EQ (song().viewZoom, 1.0);
    EXPECT_TRUE (track.existsAsFile());
}

TEST_F (PracticeTransportGui, TheWaveformZoomsAroundTheMouseAndItsGesturesEditTheLoop)
{
    auto& wave = rig.in().waveform();
    ASSERT_TRUE (pumpUntil ([&] { return rig.in().thumbnail().getTotalLength() > 3.9; }, 30000));
    const auto length = rig.in().thumbnail().getTotalLength();

    // Time and pixels agree; the wheel keeps the time under the mouse in place.
    EXPECT_NEAR (wave.xToSeconds (wave.xOf (1.5)), 1.5, 1.0e-3);
    EXPECT_FALSE (wave.getScrollBar().isVisible());
    const auto anchor = wave.xToSeconds (300.0f);
    wave.zoomAround (4.0, anchor);
    EXPECT_DOUBLE_EQ (rig.in().zoom(), 4.0);
    EXPECT_NEAR (wave.xOf (anchor), 300.0f, 0.5f);
    EXPECT_TRUE (wave.getScrollBar().isVisible());
    EXPECT_TRUE (rig.in().fitButton().isVisible());
    wave.zoomAround (100.0, anchor);
    EXPECT_DOUBLE_EQ (rig.in().zoom(), 64.0);
    wave.zoomAround (0.0001, anchor);
    EXPECT_DOUBLE_EQ (rig.in().zoom(), 1.0);
    EXPECT_DOUBLE_EQ (rig.in().viewStart(), 0.0);
    EXPECT_FALSE (wave.getScrollBar().isVisible());
    EXPECT_FALSE (rig.in().fitButton().isVisible());

    const auto y = (float) wave.getHeight() / 2.0f;
    const auto at = [&] (double t) { return juce::Point<float> (wave.xOf (t), y); };

    // A drag of 4 px is a click that seeks; 5 px draws a loop, which turns looping on.
    const auto from = at (1.0);
    wave.mouseDown (mouseAt (wave, from, from));
    wave.mouseDrag (mouseAt (wave, from + juce::Point<float> (4.0f, 0.0f), from));
    wave.mouseUp (mouseAt (wave, from + juce::Point<float> (4.0f, 0.0f), from));
    EXPECT_NEAR (rig.in().cursorSeconds(), 1.0, 0.01);
    EXPECT_FALSE (song().looping);

    wave.mouseDown (mouseAt (wave, from, from));
    wave.mouseDrag (mouseAt (wave, at (2.0), from, juce::ModifierKeys::leftButtonModifier, true));
    wave.mouseUp (mouseAt (wave, at (2.0), from, juce::ModifierKeys::leftButtonModifier, true));
    EXPECT_NEAR (song().loopA, 1.0, 0.01);
    EXPECT_NEAR (song().loopB, 2.0, 0.01);
    EXPECT_TRUE (song().looping);

    // B dragged left of A stops 0.01 s after it; A never goes below 0.
    const auto b = at (song().loopB);
    ASSERT_EQ (wave.hitTestLoopHandle (b.x, y), 1);
    wave.mouseDown (mouseAt (wave, b, b));
    wave.mouseDrag (mouseAt (wave, at (0.2), b, juce::ModifierKeys::leftButtonModifier, true));
    wave.mouseUp (mouseAt (wave, at (0.2), b, juce::ModifierKeys::leftButtonModifier, true));
    EXPECT_NEAR (song().loopB, song().loopA + 0.01, 1.0e-9);

    const auto a = at (song().loopA);
    ASSERT_EQ (wave.hitTestLoopHandle (a.x, y), 0);
    wave.mouseDown (mouseAt (wave, a, a));
    wave.mouseDrag (mouseAt (wave, { -50.0f, y }, a, juce::ModifierKeys::leftButtonModifier, true));
    wave.mouseUp (mouseAt (wave, { -50.0f, y }, a, juce::ModifierKeys::leftButtonModifier, true));
    EXPECT_DOUBLE_EQ (song().loopA, 0.0);

    // A right-click neither moves the cursor nor seeks (its menu is dismissed).
    rig.in().cursorSeconds() = 0.5;
    const auto right = at (3.0);
    wave.mouseDown (mouseAt (wave, right, right, juce::ModifierKeys::rightButtonModifier));
    EXPECT_DOUBLE_EQ (rig.in().cursorSeconds(), 0.5);
    juce::PopupMenu::dismissAllActiveMenus();
    juce::ignoreUnused (length);
}

TEST (PracticeWaveformText, TimesAndHintAreas)
{
    const struct { double seconds; int decimals; const char* text; } times[] = {
        { 187.0, 0, "3:07" }, { 720.0, 0, "12:00" }, { -3.0, 0, "0:00" }, { 3725.9, 0, "62:05" },
        { 62.25, 2, "1:02.25" }, { 62.25, 1, "1:02.2" }, { 9.999, 2, "0:09.99" },
    };

    for (const auto& t : times)
        EXPECT_EQ (formatTime (t.seconds, t.decimals), t.text) << t.seconds;

    // The cards sit above the text in the middle of the area; nothing goes below zero.
    const auto full = linkHintLayout ({ 0, 0, 600, 300 }, false);
    EXPECT_EQ (full.cards, juce::Rectangle<int> (16, 88, 568, 72));
    EXPECT_EQ (full.text.getY(), full.cards.getBottom() + 16);
    EXPECT_EQ (full.text.getHeight(), 36);
    const auto tiny = linkHintLayout ({ 0, 0, 10, 5 }, true);
    EXPECT_GE (tiny.cards.getWidth(), 0);
    EXPECT_GE (tiny.text.getHeight(), 0);
}

TEST_F (PracticeTransportGui, AFileThatHoldsLessThanItsHeaderSaysIsDrawnAndClickedOverWhatItHolds)
{
    // Cut to half its bytes: the header still claims four seconds.
    const auto cut = rig.folder / "Cut.wav";
    juce::MemoryBlock bytes;
    ASSERT_TRUE (track.loadFileAsData (bytes));
    ASSERT_TRUE (cut.replaceWithData (bytes.getData(), bytes.getSize() / 2));

    ASSERT_TRUE (rig.selectAndLoad (rig.addSong ("Cut", cut)));
    ASSERT_TRUE (pumpUntil ([&] { tick(); return rig.in().thumbnail().getTotalLength() > 3.9; }, 30000));
    const auto played = rig.player.getDurationSeconds();
    ASSERT_NEAR (played, 2.0, 0.05);

    // The view spans what plays: its right edge is the end of the audio.
    auto& wave = rig.in().waveform();
    EXPECT_NEAR (wave.trackLength(), played, 1.0e-9);
    EXPECT_NEAR (wave.xToSeconds ((float) wave.getWidth()), played, 1.0e-6);
    EXPECT_NEAR (wave.xOf (played), (float) wave.getWidth(), 0.5f);

    // A click at the right edge puts the cursor at the end, never past it.
    const juce::Point<float> edge ((float) wave.getWidth() - 1.0f, (float) wave.getHeight() / 2.0f);
    wave.mouseDown (mouseAt (wave, edge, edge));
    wave.mouseUp (mouseAt (wave, edge, edge));
    EXPECT_LE (rig.in().cursorSeconds(), played);
    EXPECT_GT (rig.in().cursorSeconds(), played - 0.05);
}
