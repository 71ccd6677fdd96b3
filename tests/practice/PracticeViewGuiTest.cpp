// The Practice view as the main component drives it: what a fresh view
// shows, its full and compact layouts, the switches between modes and panes,
// the sidebar's collapse and scale, its keys, being hidden, and its
// destruction with the last save.

#include "PracticeRig.h"
#include "app/Diagnostics.h"
#include "controls/ShortcutManager.h"
#include "support/BareDisplay.h"

using namespace practicetest;
using testsupport::pump;
using testsupport::pumpUntil;

namespace
{
    class PracticeViewGui : public testing::Test
    {
    protected:
        void SetUp() override   { prepareBareDisplay(); }

        // The loudest sample the player gives for that long.
        float peakOver (PracticeRig& rig, double seconds)
        {
            float peak = 0.0f;

            for (int done = 0; done < (int) (seconds * rate); done += rig.block.getNumSamples())
            {
                rig.block.clear();
                rig.player.render (rig.block.getArrayOfWritePointers(), 2, rig.block.getNumSamples(), nullptr);
                peak = juce::jmax (peak, rig.block.getMagnitude (0, 0, rig.block.getNumSamples()));
            }

            return peak;
        }
    };

    // The view in a window of its own on the test display, as the Practice window holds it.
    struct OnScreen : juce::Component
    {
        explicit OnScreen (juce::Component& view)
        {
            setBounds (100, 100, 1040, 580);
            addAndMakeVisible (view);
            addToDesktop (0);
            setVisible (true);
        }

        ~OnScreen() override   { removeAllChildren(); }
    };

    void dismissDialogs()
    {
        auto& modal = *juce::ModalComponentManager::getInstance();

        while (modal.getNumModalComponents() > 0)
            modal.getModalComponent (0)->exitModalState (0);

        pump (50);
    }
}

//==============================================================================
TEST_F (PracticeViewGui, AFreshViewShowsThePlayerAtItsDefaults)
{
    PracticeRig rig;
    auto& view = rig.make();
    auto& in = rig.in();

    EXPECT_EQ (view.getBounds(), juce::Rectangle<int> (0, 0, 1040, 580));
    EXPECT_TRUE (view.getWantsKeyboardFocus());
    EXPECT_FALSE (view.isCompactMode());
    // The player with its waveform; its transport waits for a song with a track.
    EXPECT_TRUE (in.waveform().isVisible());
    EXPECT_FALSE (in.playButton().isVisible());
    EXPECT_FALSE (in.titleEditor().isVisible());
    EXPECT_FALSE (in.doneButton().isVisible());

    EXPECT_EQ (in.tempoStepper().getTextFromValue (in.tempoStepper().getValue()), "100%");
    EXPECT_EQ (in.keyStepper().getTextFromValue (in.keyStepper().getValue()), "0 st");
    EXPECT_EQ (in.keyStepper().getTextFromValue (3.0), "+3 st");
    EXPECT_EQ (in.keyStepper().getTextFromValue (-2.0), "-2 st");

    // The backing track is heard at -3 dB before anything was set; at -48 dB it falls silent.
    const int index = rig.addSong ("Song", writeTrack (rig.folder / "a.wav", 2.0));
    ASSERT_TRUE (rig.selectAndLoad (index));
    EXPECT_TRUE (in.playButton().isVisible());
    EXPECT_TRUE (in.levelStepper().isVisible());
    rig.player.setPlaying (true);
    EXPECT_NEAR (peakOver (rig, 0.1), 0.4f * std::pow (10.0f, -3.0f / 20.0f), 0.01f);
    in.levelStepper().setValue (-48.0, juce::sendNotificationSync);
    EXPECT_EQ (peakOver (rig, 0.1), 0.0f);

    // Without a setlist store the editor has its setlist field; with one, never.
    view.setManagerVisible (true);
    EXPECT_TRUE (in.setlistEditor().isVisible());
    EXPECT_TRUE (in.titleEditor().isVisible());
    EXPECT_FALSE (in.playButton().isVisible());
    view.setManagerVisible (false);
    SetlistManager setlists (rig.folder / "setlists.json");
    view.setSetlistManager (&setlists);
    view.setManagerVisible (true);
    EXPECT_FALSE (in.setlistEditor().isVisible());
    view.setManagerVisible (false);
    view.setSetlistManager (nullptr);
}

TEST_F (PracticeViewGui, TheFullAndCompactLayoutsPlaceThePlayerAndTheSidebar)
{
    PracticeRig rig;
    auto& view = rig.make();
    auto& in = rig.in();

    // A scaled sidebar is laid out at 224 and drawn larger from the view's origin.
    in.sidebarScale() = 1.5f;
    view.resized();
    auto frame = in.layout().frame();
    EXPECT_EQ (frame.sidebarPanel, juce::Rectangle<int> (16, 16, 336, 548));
    EXPECT_EQ (frame.mainPanel, juce::Rectangle<int> (364, 16, 660, 548));
    EXPECT_EQ (in.sidebar().getWidth(), 224);
    EXPECT_EQ (in.sidebar().getBoundsInParent().getTopLeft(), juce::Point<int> (24, 24));

    // A song without a track: no transport row, the cards in the waveform's area.
    const int bare = rig.addSong ("No track");
    view.selectSong (bare);
    view.resized();
    EXPECT_TRUE (in.playButton().getBounds().isEmpty());
    EXPECT_TRUE (in.tempoStepper().getBounds().isEmpty());
    EXPECT_EQ (in.waveform().getBottom(), frame.mainPanel.getBottom() - 16);
    EXPECT_TRUE (in.lessonCard().isVisible());
    EXPECT_TRUE (in.tabCard().isVisible());

    // With a track: the transport row under the waveform, the steppers at its right.
    const int index = rig.addSong ("Track", writeTrack (rig.folder / "a.wav", 2.0));
    ASSERT_TRUE (rig.selectAndLoad (index));
    view.resized();
    EXPECT_FALSE (in.lessonCard().isVisible());
    EXPECT_EQ (in.playButton().getHeight(), 36);
    EXPECT_EQ (in.levelStepper().getRight(), frame.mainPanel.getRight() - 16);
    EXPECT_EQ (in.waveform().getBottom() + 8 + 52, frame.mainPanel.getBottom() - 16);
    EXPECT_LT (in.addMarkerButton().getRight(), in.tempoStepper().getX());

    // The collapsed sidebar is a 48 px strip whatever its scale.
    in.songListToggle().triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return in.songListCollapsed(); }, 2000));
    EXPECT_TRUE (view.getLibrary().listCollapsed);
    EXPECT_EQ (in.layout().frame().sidebarPanel.getWidth(), 48);
    EXPECT_FALSE (in.searchEditor().isVisible());
    EXPECT_TRUE (in.managerButton().isVisible());

    // The compact panel: the transport row at the bottom, 46 high with a gap of 4.
    view.setCompactMode (true);
    view.setBounds (0, 0, 516, 166);
    EXPECT_FALSE (in.sidebar().isVisible());
    EXPECT_EQ (in.playButton().getHeight(), 32);
    EXPECT_EQ (in.playButton().getBottom(), 166);
    EXPECT_EQ (in.waveform().getBounds(), juce::Rectangle<int> (0, 50, 516, 166 - 50 - 46 - 4));
    EXPECT_EQ (in.managerButton().getBounds(), juce::Rectangle<int> (490, 0, 26, 26));

    // Narrower than its margins nothing fails and the panels are empty.
    view.setCompactMode (false);
    view.setBounds (0, 0, 20, 20);
    frame = in.layout().frame();
    EXPECT_EQ (frame.sidebarPanel.getWidth(), 0);
    EXPECT_EQ (frame.mainPanel.getWidth(), 0);
}

TEST_F (PracticeViewGui, ModesAndPanesSwitchAsTheMainWindowAndThePlayerAsk)
{
    PracticeRig rig;
    auto& view = rig.make();
    auto& in = rig.in();
    int fullWindowAsks = 0;
    view.onOpenFullWindowWithManager = [&fullWindowAsks] { ++fullWindowAsks; };

    // The Journal and the editor close each other; the explorer lies over the editor.
    view.setJournalVisible (true);
    EXPECT_TRUE (view.isJournalVisible());
    EXPECT_TRUE ((bool) in.journalButton().getProperties()["glow"]);
    view.setManagerVisible (true);
    EXPECT_FALSE (view.isJournalVisible());
    EXPECT_TRUE (view.isManagerVisible());
    in.explorerButton().triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return view.isExplorerVisible(); }, 2000));
    EXPECT_TRUE (view.isManagerVisible());

    // The compact panel closes every pane; the editor asked for there opens in the full window.
    view.setCompactMode (true);
    EXPECT_FALSE (view.isManagerVisible());
    EXPECT_FALSE (view.isExplorerVisible());
    EXPECT_EQ ((int) in.windowModeButton().getProperties()["glyph"], 59200);
    EXPECT_EQ (in.windowModeButton().getTooltip(), "Open full Practice window");
    view.setJournalVisible (true);
    EXPECT_FALSE (view.isJournalVisible());
    EXPECT_FALSE ((bool) in.journalButton().getProperties()["glow"]);
    view.setManagerVisible (true);
    EXPECT_FALSE (view.isManagerVisible());
    EXPECT_TRUE (in.managerOpenedFromCompact());
    EXPECT_EQ (fullWindowAsks, 1);
    view.setCompactMode (true);
    EXPECT_TRUE (in.managerOpenedFromCompact());

    // DONE in the full window hands the view back when the editor was asked for from the panel.
    int done = 0;
    view.onManagerDone = [&done] { ++done; };
    view.setCompactMode (false);
    EXPECT_FALSE (in.managerOpenedFromCompact());
    EXPECT_EQ ((int) in.windowModeButton().getProperties()["glyph"], 59199);
    view.setManagerVisible (true);
    in.doneButton().triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return ! view.isManagerVisible(); }, 2000));
    EXPECT_EQ (done, 0);

    // The sidebar's grip scales within what the view's width allows.
    const struct { float start; int dx, dy, width; float scale; } drags[] = {
        { 1.0f, 36, 0, 1400, 1.1f }, { 1.0f, 400, 400, 900, 300.0f / 224.0f }, { 1.0f, 100, 0, 700, 0.85f },
        { 1.0f, -200, 0, 1400, 0.85f }, { 1.2f, 0, 0, 1400, 1.2f }, { 1.0f, 1000, 0, 2000, 1.5f },
    };

    for (const auto& d : drags)
        EXPECT_NEAR (PracticeComponent::SidebarResizer::scaleForDrag (d.start, d.dx, d.dy, d.width), d.scale, 1.0e-5f)
            << d.dx << ", " << d.dy << " in " << d.width;
}

TEST_F (PracticeViewGui, KeysPlayStopAndPassTheRestOnExceptWhileTyping)
{
    PracticeRig rig;
    auto& view = rig.make();
    auto& in = rig.in();
    OnScreen window (view);

    const int index = rig.addSong ("Song", writeTrack (rig.folder / "a.wav", 2.0));
    ASSERT_TRUE (rig.selectAndLoad (index));

    EXPECT_TRUE (view.keyPressed (juce::KeyPress (juce::KeyPress::spaceKey)));
    EXPECT_TRUE (rig.player.isPlaying());
    EXPECT_TRUE (view.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_FALSE (rig.player.isPlaying());

    std::vector<ShortcutManager::Action> passed;
    EXPECT_FALSE (view.keyPressed (juce::KeyPress (juce::KeyPress::F5Key)));
    view.performAction = [&passed] (ShortcutManager::Action a) { passed.push_back (a); return true; };
    EXPECT_TRUE (view.keyPressed (juce::KeyPress (juce::KeyPress::F5Key)));
    EXPECT_EQ (passed, std::vector<ShortcutManager::Action> { ShortcutManager::openSettings });
    EXPECT_FALSE (view.keyPressed (juce::KeyPress ('q', juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::altModifier, 0)));

    // Delete asks to delete the selected song, but only when no text is being typed.
    EXPECT_TRUE (view.keyPressed (juce::KeyPress (juce::KeyPress::deleteKey)));
    EXPECT_GT (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
    dismissDialogs();
    EXPECT_EQ (view.getLibrary().songs.size(), 1u);

    in.searchEditor().grabKeyboardFocus();
    ASSERT_TRUE (pumpUntil ([&] { return in.searchEditor().hasKeyboardFocus (false); }, 5000));
    EXPECT_FALSE (view.keyPressed (juce::KeyPress (juce::KeyPress::deleteKey)));
    EXPECT_FALSE (view.keyPressed (juce::KeyPress (juce::KeyPress::spaceKey)));
    EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
    EXPECT_FALSE (rig.player.isPlaying());
}

TEST_F (PracticeViewGui, BeingHiddenSavesAndStopsPlaybackUnlessTheViewIsMoving)
{
    PracticeRig rig;
    auto& view = rig.make();
    OnScreen window (view);

    const int index = rig.addSong ("Song", writeTrack (rig.folder / "a.wav", 2.0));
    ASSERT_TRUE (rig.selectAndLoad (index));
    rig.player.setPlaying (true);

    view.setMovingBetweenWindows (true);
    view.setVisible (false);
    EXPECT_TRUE (rig.player.isPlaying());
    EXPECT_TRUE ((rig.folder / "practice.xml").existsAsFile());
    view.setVisible (true);
    view.setMovingBetweenWindows (false);

    // A mode change of the main window (its done hook set) keeps the track going too.
    view.onManagerDone = [] {};
    view.setVisible (false);
    EXPECT_TRUE (rig.player.isPlaying());
    view.setVisible (true);
    view.onManagerDone = nullptr;

    view.setVisible (false);
    EXPECT_FALSE (rig.player.isPlaying());
}

TEST_F (PracticeViewGui, DestructionSilencesTheTrackBeforeTheLastSaveAndLogsAFailedOne)
{
    {
        PracticeRig rig;
        auto& view = rig.make();
        const int index = rig.addSong ("Song", writeTrack (rig.folder / "a.wav", 3.0));
        ASSERT_TRUE (rig.selectAndLoad (index));
        const auto id = view.getLibrary().songs[(size_t) index].id;
        rig.player.seek (1.5);
        rig.player.setPlaying (true);
        rig.render (0.25);
        const auto position = rig.player.getPositionSeconds();
        rig.view.reset();

        EXPECT_FALSE (rig.player.isPlaying());
        PracticeLibrary saved (rig.folder / "practice.xml");
        ASSERT_NE (saved.findSong (id), nullptr);
        EXPECT_NEAR (saved.findSong (id)->position, position, 1.0e-6);
    }

    // A profile folder that cannot be written: the failure goes to the log.
    testsupport::TempFolder folder;
    ASSERT_TRUE ((folder / "profile").replaceWithText ("a file where the folder should be"));
    PracticePlayer player;
    {
        PracticeComponent view (player, (folder / "profile").getChildFile ("practice.xml"),
                                (folder / "profile").getChildFile ("journal.xml"));
        PracticeSong song;
        song.title = "Unsaved";
        view.getLibrary().songs.push_back (song);
        view.selectSong (0);
    }

    const auto lines = Diagnostics::getLastLines().joinIntoString ("\n");
    EXPECT_TRUE (lines.contains ("Practice changes could not be saved at close")) << lines;
}

TEST_F (PracticeViewGui, EditorControlsMoveAndAddSongsAndRefuseLinksWithoutAScheme)
{
    PracticeRig rig;
    auto& view = rig.make();
    auto& in = rig.in();
    auto& songs = view.getLibrary().songs;
    for (auto* title : { "One", "Two", "Three" })
        rig.addSong (title);
    view.restoreSavedState();

    const auto titles = [&songs]
    {
        juce::StringArray t;
        for (const auto& s : songs)
            t.add (s.title);
        return t.joinIntoString (",");
    };

    // Up on the first row and Down on the last change nothing; a move takes the selection along.
    view.selectSong (0);
    view.setManagerVisible (true);

    // Both columns keep the panel's margin: nothing runs into its right edge.
    for (const int width : { 900, 1280, 1601 })
    {
        view.setSize (width, 800);
        const auto right = in.notesEditor().getRight();
        EXPECT_LE (right, width - 32) << width;
        for (auto* c : std::initializer_list<juce::Component*> { &in.moveDownButton(), &in.tuningEditor() })
            EXPECT_EQ (c->getRight(), right) << width << " " << c->getName();
        EXPECT_EQ (in.tuningEditor().getX() - in.artistEditor().getRight(), 30) << width;
    }
    in.moveUpButton().triggerClick();
    pump (50);
    EXPECT_EQ (titles(), "One,Two,Three");
    in.moveDownButton().triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return titles() == "Two,One,Three"; }, 2000));
    EXPECT_EQ (view.getSelectedSong(), 1);
    view.selectSong (2);
    in.moveDownButton().triggerClick();
    pump (50);
    EXPECT_EQ (titles(), "Two,One,Three");

    // A lesson link without its scheme is refused and nothing opens.
    int opened = 0;
    view.openUrl.replace ([&opened] (const juce::URL&) { ++opened; return true; });
    in.lessonUrlEditor().setText ("youtube.com/watch?v=abc", juce::sendNotificationSync);
    in.openLessonButton().triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return in.statusLabel().getText().isNotEmpty(); }, 2000));
    EXPECT_EQ (in.statusLabel().getText(), "YouTube URL must start with http:// or https://");
    EXPECT_EQ (opened, 0);
    in.lessonUrlEditor().setText ("HTTPS://www.youtube.com/watch?v=abc", juce::sendNotificationSync);
    in.openLessonButton().triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return opened == 1; }, 2000));

    // A new song added while the list shows a setlist joins that setlist.
    view.setManagerVisible (false);
    SetlistManager setlists (rig.folder / "setlists.json");
    ASSERT_EQ (setlists.addSetlist ("Gig"), 0);
    view.setSetlistManager (&setlists);
    in.songFilterBox().setSelectedId (10, juce::sendNotificationSync);
    ASSERT_EQ (in.songFilterBox().getText(), "Gig");
    in.addSongButton().triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return songs.size() == 4; }, 2000));
    EXPECT_EQ (songs.back().title, "New song");
    EXPECT_EQ (songs.back().setlist, "Gig");
    ASSERT_EQ (setlists.getSetlist (0)->songs.size(), 1);
    EXPECT_EQ (setlists.getSetlist (0)->songs[0].id, songs.back().id);
    EXPECT_TRUE (view.isManagerVisible());
    view.setSetlistManager (nullptr);
}

TEST_F (PracticeViewGui, KeyHintsBadgeThePlayStopAndLoopButtons)
{
    ShortcutManager::resetToDefaults (false);
    PracticeRig rig;
    auto& view = rig.make();
    auto& in = rig.in();
    ASSERT_TRUE (rig.selectAndLoad (rig.addSong ("Song", writeTrack (rig.folder / "a.wav", 2.0))));

    // A loop range enables LOOP (a disabled button never has a badge).
    in.cursorSeconds() = 0.5;
    in.loopStartButton().triggerClick();
    in.cursorSeconds() = 1.5;
    in.loopEndButton().triggerClick();
    pump (50);
    ASSERT_TRUE (in.loopButton().isEnabled());

    const auto badgeShown = [&] (juce::Button& b)
    {
        // The badge's outline crosses the button's top edge, near its right end.
        juce::Image image (juce::Image::ARGB, view.getWidth(), view.getHeight(), true);
        juce::Graphics g (image);
        view.paintOverChildren (g);
        const auto corner = view.getLocalArea (b.getParentComponent(), b.getBoundsInParent());
        int accent = 0;

        for (int x = corner.getRight() - 20; x < corner.getRight() + 4; ++x)
            for (int y = corner.getY() - 5; y < corner.getY() + 9; ++y)
                if (image.getPixelAt (x, y).getAlpha() > 0)
                    ++accent;

        return accent > 20;
    };

    for (auto* b : { &in.playButton(), &in.stopButton(), &in.loopButton() })
    {
        ShortcutManager::setKeyHintsShown (false);
        EXPECT_FALSE (badgeShown (*b));
        ShortcutManager::setKeyHintsShown (true);
        EXPECT_TRUE (badgeShown (*b)) << b->getTitle();
    }

    ShortcutManager::setKeyHintsShown (false);
}
