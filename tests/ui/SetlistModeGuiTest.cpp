// Setlist mode on a real main component: the PRESET / SETLIST switch, songs
// that load their presets (seen in last_session.xml), stepping with
// wrap-around, songs with a missing preset or none, the setlist menu with
// songs of the same name, the song list and linking presets to songs.

#include "ui/SceneHarness.h"
#include "app/UiSettings.h"
#include "ui/SetlistSongMenuRow.h"
#include "support/SetlistSongs.h"

using namespace scenetest;

namespace
{
// Drives setlist mode on a real main component whose rig starts with the preset Clean loaded and
// also holds Lead. A test builds its own rig from a list of songs, picks the current song through
// the inspector, enters the mode and then steps, clicks or answers alerts. What it checks is the
// agreement between the current song's index, the selected preset, the sound chain and the saved
// files. The order matters: entering the mode loads the current song's preset when the rig is
// unmodified, so the current song has to be set before that call.
class SetlistModeGui : public Gui {};

using I = SceneCommandsInspector;
using Song = SetlistManager::Song;

Song song (const char* name, const char* preset, const char* id)   { return testsupport::makeSong (name, "Band", preset, id); }
}

TEST_F (SetlistModeGui, SteppingWrapsAroundAndLoadsEachSongsPreset)
{
    // The spaces around Lead are part of the test: the link must still find the preset, whose
    // selected name then reads "Lead" without them.
    SetlistRig rig { song ("Intro", "Clean", "s1"), song ("Solo", " Lead ", "s2") };
    auto& m = *rig;
    ASSERT_EQ (m.getPresets().getSelectedPresetName(), "Clean");
    // Index -1 means that a setlist is selected but no song in it, the state from which the first
    // step below starts.
    I::setCurrentSong (m, 0, -1);

    I::setlistToggle (m).triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return I::setlistMode (m); }, 5000));
    EXPECT_TRUE (UiSettings::getSetlistMode());
    EXPECT_TRUE (I::setlistToggle (m).getToggleState());
    EXPECT_EQ (I::setlistToggle (m).findColour (juce::TextButton::textColourOffId), Palette::accent);
    EXPECT_EQ (I::presetToggle (m).findColour (juce::TextButton::textColourOffId), Palette::textSecondary);

    // Without a current song -1 goes to the last song; then round and round.
    struct Step { int direction; int song; const char* preset; float gain; };
    // With two songs the index runs 1, 0, 1, 0, 1. The second step goes past the end (1 + 1 wraps
    // to 0) and the last one goes below the start (0 - 1 wraps to 1). It ends on Lead, which the
    // check after leaving the mode relies on.
    const Step steps[] = { { -1, 1, "Lead", 1.5f }, { +1, 0, "Clean", 0.3f }, { +1, 1, "Lead", 1.5f },
                           { +1, 0, "Clean", 0.3f }, { -1, 1, "Lead", 1.5f } };

    for (const auto& s : steps)
    {
        // Taken before the step, so the later comparison shows that this very step reached the
        // scene engine, even where preset and gain have had the same values in an earlier round.
        const auto changes = m.getSceneEngine().sceneChangeCounter;
        m.getSetlists().stepSetlistSong (s.direction);
        EXPECT_EQ (I::currentSong (m), s.song);
        EXPECT_EQ (m.getPresets().getSelectedPresetName(), s.preset);
        EXPECT_NEAR (rig.gain(), s.gain, 1.0e-4f);
        EXPECT_GT (m.getSceneEngine().sceneChangeCounter, changes);
        EXPECT_TRUE (rig.sessionNames (s.preset)) << s.preset;
        EXPECT_EQ (I::setlists (m).getSelectedSong(), s.song);
    }

    // PRESET leaves setlist mode and keeps the rig.
    I::presetToggle (m).triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return ! I::setlistMode (m); }, 5000));
    EXPECT_FALSE (UiSettings::getSetlistMode());
    EXPECT_EQ (m.getPresets().getSelectedPresetName(), "Lead");
    EXPECT_EQ (I::presetToggle (m).findColour (juce::TextButton::textColourOffId), Palette::accent);
}

TEST_F (SetlistModeGui, AMissingPresetIsToldAndASongWithoutOneEmptiesTheGuitarChain)
{
    SetlistRig rig { song ("Ghost", "Nope", "s1"), song ("Quiet", "", "s2") };
    auto& m = *rig;
    ASSERT_EQ (m.getPresets().getSelectedPresetName(), "Clean");
    ASSERT_EQ (rig.engine.getKeysChain().getNumSlots(), 1);
    m.getSetlists().enterSetlistMode();

    m.getSetlists().loadSetlistSong (0, 0);
    auto* alert = waitForAlert ("Missing preset");
    ASSERT_NE (alert, nullptr);
    EXPECT_EQ (messageOf (*alert), "Song \"Ghost\" links to preset \"Nope\", which was not found.");
    answer (alert, juce::KeyPress::returnKey);
    // The failed link leaves the rig as it was, with Clean and its one guitar slot, yet the song
    // itself does become the current one.
    EXPECT_EQ (m.getPresets().getSelectedPresetName(), "Clean");
    EXPECT_EQ (rig.engine.getGuitarChain().getNumSlots(), 1);
    EXPECT_EQ (I::currentSong (m), 0);

    // No preset: an empty guitar chain, nothing selected, nothing modified;
    // the keys rig plays on.
    ASSERT_TRUE (rig.settle());
    m.getSetlists().loadSetlistSong (0, 1);
    EXPECT_EQ (rig.engine.getGuitarChain().getNumSlots(), 0);
    EXPECT_EQ (m.getPresets().getSelectedPreset(), -1);
    EXPECT_FALSE (m.isRigModified());
    // The four scene names are blanked too; otherwise names from Clean would stay on a rig that no
    // longer has its plugins.
    EXPECT_EQ (m.getSceneEngine().liveSceneNames, juce::StringArray ({ "", "", "", "" }));
    ASSERT_EQ (rig.engine.getKeysChain().getNumSlots(), 1);
    EXPECT_NE (rig.engine.getKeysChain().getInstance (0), nullptr);
    EXPECT_TRUE (rig.sessionNames ("", 0));
    // Gives an alert time to appear before its absence is checked: an empty link is not a missing
    // preset and must not be reported as one.
    pump (100);
    EXPECT_EQ (topAlert(), nullptr);
}

TEST_F (SetlistModeGui, TwoSetlistsOfOneNameWithTheSameSongPickTheChosenOne)
{
    SetlistRig rig { song ("Intro", "Clean", "a1") };
    auto& m = *rig;
    auto& lists = I::setlists (m);

    // Two setlists of one name, as an older file may hold them.
    ASSERT_TRUE (SetlistManager::getFile().replaceWithText (
        "<SETLISTS version=\"2\" selectedSetlist=\"0\" selectedSong=\"0\">"
        "<SETLIST name=\"Gig\"><SONG band=\"Band\" name=\"Intro\" preset=\"Clean\" id=\"a1\"/></SETLIST>"
        "<SETLIST name=\"Gig\"><SONG band=\"Band\" name=\"Intro\" preset=\"Lead\" id=\"b1\"/></SETLIST>"
        "<SETLIST name=\"Empty\"/></SETLISTS>"));
    lists.reload();
    ASSERT_EQ (lists.getNumSetlists(), 3);
    I::setCurrentSong (m, 0, 0);
    m.getSetlists().enterSetlistMode();

    // Filled while the menu is built. The same entries go back in with the chosen id, because the
    // id alone does not say which setlist and song it meant.
    std::vector<SetlistController::SetlistMenuEntry> entries;
    const auto menu = I::setlistMenu (m, entries);
    juce::StringArray rows;
    int secondIntro = 0;

    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        auto& item = it.getItem();
        // Song rows are drawn by a component of their own, so their text is read from that; the
        // other rows carry plain item text. Separators have neither and are left out.
        if (auto* row = dynamic_cast<SetlistSongMenuRow*> (item.customComponent.get()))
        {
            rows.add (row->getNumber() + " " + row->getLabel() + " / " + row->getPresetName() + (row->isCurrent() ? " *" : ""));
            if (row->getPresetName() == "Lead")
                secondIntro = item.itemID;
        }
        else if (item.text.isNotEmpty())
        {
            rows.add (juce::String (item.itemID) + " " + item.text);
        }
    }

    // Setlist names are headings with id 0, which cannot be chosen. Song numbers start again at 1
    // in each setlist, and the star marks the current song in the first Gig only, although the
    // second has a song with the same label.
    EXPECT_EQ (rows.joinIntoString ("|"), "0 Gig|1 Intro - Band / Clean *|0 Gig|1 Intro - Band / Lead|0 Empty|9002 No songs|1100 Setlist Manager...");
    ASSERT_GT (secondIntro, 0);

    m.getSetlists().onSetlistMenuChosen (secondIntro, entries);
    EXPECT_EQ (I::currentSetlist (m), 1);
    EXPECT_EQ (I::currentSong (m), 0);
    EXPECT_EQ (m.getPresets().getSelectedPresetName(), "Lead");
    EXPECT_TRUE (rig.sessionNames ("Lead"));

    // Choices that no longer exist are ignored.
    m.getSetlists().onSetlistMenuChosen (99, entries);
    // The entries still list b1 after its removal, so the same id now points to a song that is
    // gone. The choice has to be checked against the present setlists, not just against the
    // entries.
    lists.removeSong (1, "b1");
    m.getSetlists().onSetlistMenuChosen (secondIntro, entries);
    EXPECT_EQ (m.getPresets().getSelectedPresetName(), "Lead");
}

TEST_F (SetlistModeGui, EnteringSetlistModeNeverReplacesAModifiedRig)
{
    for (bool modified : { true, false })
    {
        SCOPED_TRACE (modified ? "modified" : "saved");
        // Built inside the loop, so the second round starts from a new rig without the modified
        // flags of the first.
        SetlistRig rig { song ("Intro", "Clean", "s1") };
        auto& m = *rig;
        // Lead is not the song's preset, so entering the mode has something to replace and the two
        // rounds can differ.
        m.getPresets().loadPreset (1);
        ASSERT_EQ (m.getPresets().getSelectedPresetName(), "Lead");
        I::setCurrentSong (m, 0, 0);

        if (modified)
            m.getSceneEngine().rigModified = m.getSceneEngine().forcedModified = true;

        m.getSetlists().enterSetlistMode();
        // An edited rig stays on Lead and stays modified; a saved one gives way to Clean, the
        // current song's preset.
        EXPECT_EQ (m.getPresets().getSelectedPresetName(), modified ? "Lead" : "Clean");
        EXPECT_EQ (m.isRigModified(), modified);
    }
}

TEST_F (SetlistModeGui, TheSongListAndLinkingPresetsToSongs)
{
    SetlistRig rig { song ("Intro", "Clean", "s1"), song ("Solo", "", "s2") };
    auto& m = *rig;
    // No current song, so entering the mode has nothing to load and the first load comes from the
    // click on the row.
    I::setCurrentSong (m, 0, -1);
    m.getSetlists().enterSetlistMode();
    auto& model = I::songListModel (m);
    EXPECT_EQ (model.getNumRows(), 2);

    // A click on a row loads its song.
    const auto now = juce::Time::getCurrentTime();
    juce::MouseEvent click (juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                            &I::songList (m), &I::songList (m), now, {}, now, 1, false);
    model.listBoxItemClicked (0, click);
    EXPECT_EQ (I::currentSong (m), 0);
    EXPECT_EQ (m.getPresets().getSelectedPresetName(), "Clean");
    // An empty name means that the loaded preset is the one the song links to. Any other result is
    // the name of the preset loaded in its place.
    EXPECT_EQ (m.getSetlists().getCurrentSongPresetName(), "");

    // Another preset than the song's: its name is the other one.
    m.getPresets().loadPreset (1);
    EXPECT_EQ (m.getSetlists().getCurrentSongPresetName(), "Lead");

    // Linking it makes it the song's preset.
    m.getSetlists().linkPresetToCurrentSong (" Lead ");
    // The link is stored trimmed, both in memory and, read through a second manager below, in the
    // file.
    EXPECT_EQ (I::setlists (m).getSetlist (0)->songs[0].preset, "Lead");
    EXPECT_EQ (m.getSetlists().getCurrentSongPresetName(), "");
    SetlistManager fromFile (SetlistManager::getFile());
    EXPECT_EQ (fromFile.getSetlist (0)->songs[0].preset, "Lead");

    // Practice picks a song: it becomes current without loading anything.
    m.getSetlists().selectSetlistSongForPreset ("s2");
    EXPECT_EQ (I::currentSong (m), 1);
    EXPECT_EQ (I::songList (m).getSelectedRow(), 1);
    // Solo has no preset, so loading it would have emptied the guitar chain and cleared the
    // selection. Lead still being selected shows that only the current song changed.
    EXPECT_EQ (m.getPresets().getSelectedPresetName(), "Lead");
    m.getSetlists().selectSetlistSongForPreset ("nothing");
    EXPECT_EQ (I::currentSong (m), 1);
}

TEST_F (SetlistModeGui, SavingAndRevertingFollowTheSongsLink)
{
    SetlistRig rig { song ("Intro", "Clean", "s1"), song ("Solo", "Lead", "s2") };
    auto& m = *rig;
    I::setCurrentSong (m, 0, 0);
    m.getSetlists().enterSetlistMode();
    ASSERT_EQ (m.getPresets().getSelectedPresetName(), "Clean");

    // On the song's own preset SAVE offers to update it.
    m.getPresets().saveCurrentPreset();
    auto* alert = waitForAlert ("Save");
    ASSERT_NE (alert, nullptr);
    EXPECT_EQ (messageOf (*alert), "Update the linked preset, or create a new preset for this song?");
    EXPECT_EQ (buttonsOf (*alert), juce::StringArray ({ "Update \"Clean\"", "Save As New...", "Cancel" }));
    // Escape takes Cancel, so the link to Clean is still in place for the next step.
    answer (alert, juce::KeyPress::escapeKey);

    // After a switch to another preset it offers to link that one instead.
    m.getPresets().loadPreset (1);
    ASSERT_EQ (m.getSetlists().getCurrentSongPresetName(), "Lead");
    EXPECT_TRUE ((bool) I::saveButton (m).getProperties()["glow"]);
    m.getPresets().saveCurrentPreset();
    alert = waitForAlert ("Save");
    ASSERT_NE (alert, nullptr);
    EXPECT_EQ (messageOf (*alert), "You have changed the preset linked to this song. Would you like to save with the "
                                   "selected preset, or create a new preset?");
    EXPECT_EQ (buttonsOf (*alert), juce::StringArray ({ "Link \"Lead\"", "Save As New...", "Cancel" }));
    // Return takes the first button, the link to Lead. The song and the loaded preset then agree
    // again, which also ends the glow on SAVE.
    answer (alert, juce::KeyPress::returnKey);
    EXPECT_EQ (I::setlists (m).getSetlist (0)->songs[0].preset, "Lead");
    EXPECT_EQ (m.getSetlists().getCurrentSongPresetName(), "");
    EXPECT_FALSE ((bool) I::saveButton (m).getProperties()["glow"]);

    // Edited, it updates that preset first; revert brings the song's preset back.
    m.getPresets().loadPreset (0);
    // Marks the rig as edited without turning a control. Clean is loaded while the song now links
    // to Lead, so both reasons to save hold at once.
    m.getSceneEngine().rigModified = m.getSceneEngine().forcedModified = true;
    m.getPresets().saveCurrentPreset();
    alert = waitForAlert ("Save");
    ASSERT_NE (alert, nullptr);
    EXPECT_EQ (buttonsOf (*alert)[0], "Update \"Clean\" and Link");
    answer (alert, juce::KeyPress::escapeKey);
    m.getPresets().revertPreset();
    // Revert goes to the preset the song links to, Lead, and not to the unedited Clean that was
    // loaded last.
    EXPECT_EQ (m.getPresets().getSelectedPresetName(), "Lead");

    // ] and [ step the songs in setlist mode.
    EXPECT_TRUE (m.keyPressed (juce::KeyPress (']')));
    // From song 0 the index goes to 1, wraps to 0 at the end, and wraps back to 1 with [.
    EXPECT_EQ (I::currentSong (m), 1);
    EXPECT_TRUE (m.keyPressed (juce::KeyPress (']')));
    EXPECT_EQ (I::currentSong (m), 0);
    EXPECT_TRUE (m.keyPressed (juce::KeyPress ('[')));
    EXPECT_EQ (I::currentSong (m), 1);

    // Ctrl+O opens the setlist menu here.
    EXPECT_TRUE (opensMenu (m, [&] { EXPECT_TRUE (m.keyPressed (juce::KeyPress ('O', juce::ModifierKeys::ctrlModifier, 0x0f))); }));
}
