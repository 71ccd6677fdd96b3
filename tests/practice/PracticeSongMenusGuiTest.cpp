// The song list's menus and the ties of practice songs to setlists, the Song
// Explorer, jams and journal routines, and the web-loop import and menu, as
// the view runs them with the real setlist store and journal.

#include "PracticeRig.h"
#include "support/BareDisplay.h"
#include "support/WebLoopSamples.h"

using namespace practicetest;
using testsupport::pump;
using testsupport::pumpUntil;

namespace
{
    class PracticeSongMenusGui : public testing::Test
    {
    protected:
        void SetUp() override   { prepareBareDisplay(); }
    };

    juce::AlertWindow& waitForAlert()
    {
        EXPECT_TRUE (pumpUntil ([] { return modalAlert() != nullptr; }, 5000));
        return *modalAlert();
    }

    void answer (int result)
    {
        modalAlert()->exitModalState (result);
        pump (50);
    }

    using Menus = PracticeViewInspector::SongMenus;

    struct Item { bool found = false, enabled = false, ticked = false; juce::String text; };

    // The item with that id anywhere in the menu or its submenus.
    Item findItem (const juce::PopupMenu& menu, int id)
    {
        juce::PopupMenu::MenuItemIterator it (menu, true);

        while (it.next())
        {
            const auto& item = it.getItem();

            if (item.itemID == id)
                return { true, item.isEnabled, item.isTicked, item.text };
        }

        return {};
    }
}

//==============================================================================
TEST_F (PracticeSongMenusGui, SongsMoveBetweenSetlistsAndLeaveThemWhenDeleted)
{
    PracticeRig rig;
    auto& view = rig.make();
    auto& in = rig.in();
    SetlistManager setlists (rig.folder / "setlists.xml");
    ASSERT_EQ (setlists.addSetlist ("A"), 0);
    ASSERT_EQ (setlists.addSetlist ("B"), 1);
    rig.addSong ("One");
    rig.addSong ("Two");
    view.setSetlistManager (&setlists);
    view.restoreSavedState();
    auto& songs = view.getLibrary().songs;
    const auto one = songs[0].id, two = songs[1].id;

    auto& menus = in.songMenus();
    menus.addSongToSetlist (one, "  A ", {});
    menus.addSongToSetlist (two, "A", {});
    EXPECT_EQ (setlists.getSetlistsContaining (one), juce::StringArray ("A"));
    EXPECT_EQ (in.statusLabel().getText(), "Added to A");

    // Only in A: A is the source of a move; the move adds to B and leaves A.
    EXPECT_EQ (menus.sourceSetlistFor (one), "A");
    menus.addSongToSetlist (one, "B", menus.sourceSetlistFor (one));
    EXPECT_EQ (setlists.getSetlistsContaining (one), juce::StringArray ("B"));

    // Moving the song that is only in B: B is ticked and the one choice disabled.
    const auto chooser = menus.buildSetlistChooser (one, true, "B");
    EXPECT_TRUE (findItem (chooser, 1).enabled);
    EXPECT_FALSE (findItem (chooser, 2).enabled);
    EXPECT_TRUE (findItem (chooser, 2).ticked);
    EXPECT_EQ (findItem (chooser, 3).text, "New Setlist...");
    EXPECT_EQ (findItem (menus.buildSongContextMenu (one), 2).text, "Move to setlist...");

    // In two setlists with all songs shown there is no single source: a move starts from either.
    menus.addSongToSetlist (one, "A", {});
    EXPECT_EQ (menus.sourceSetlistFor (one), "");
    const auto menu = menus.buildSongContextMenu (one);
    EXPECT_FALSE (findItem (menu, 2).found);
    EXPECT_EQ (findItem (menu, 10).text, "From A...");
    EXPECT_EQ (findItem (menu, 11).text, "From B...");
    EXPECT_FALSE (findItem (menus.buildSetlistChooser (one, false, {}), 1).enabled);
    EXPECT_EQ (view.getLibrary().findSong (one)->setlists.size(), 2);

    // With the filter on a setlist, its rows follow the setlist's order and it is the source.
    in.songFilterBox().setSelectedId (10, juce::sendNotificationSync);
    ASSERT_EQ (in.songFilterBox().getText(), "A");
    ASSERT_EQ (in.visibleSongs().size(), 2u);
    EXPECT_EQ (songs[(size_t) in.visibleSongs()[0]].id, two);
    EXPECT_EQ (menus.sourceSetlistFor (one), "A");

    // "Remove from setlist" takes the song out of the chosen holding setlist.
    menus.handleSongMenuResult (101, one, "A", setlists.getSetlistsContaining (one));
    EXPECT_EQ (setlists.getSetlistsContaining (one), juce::StringArray ("A"));

    // A blank new setlist name does nothing; a new name makes the setlist.
    menus.addSongToSetlist (two, "   ", {});
    EXPECT_EQ (setlists.getNumSetlists(), 2);
    menus.addSongToSetlist (two, "Gig", {});
    EXPECT_EQ (setlists.indexOfSetlist ("Gig"), 2);

    // Favourites: removing one while they are shown removes its row at once.
    in.songFilterBox().setSelectedId (3, juce::sendNotificationSync);
    menus.handleSongMenuResult (4, two, {}, {});
    EXPECT_TRUE (view.getLibrary().findSong (two)->favorite);
    EXPECT_EQ (in.visibleSongs().size(), 1u);
    menus.handleSongMenuResult (4, two, {}, {});
    EXPECT_TRUE (in.visibleSongs().empty());

    // Deleting the selected song leaves none selected and takes it out of every setlist.
    in.songFilterBox().setSelectedId (1, juce::sendNotificationSync);
    view.selectSong (1);
    menus.handleSongMenuResult (3, two, {}, {});
    auto& confirm = waitForAlert();
    EXPECT_EQ (confirm.getName(), "Delete Song");
    answer (1);
    EXPECT_EQ (view.getLibrary().findSong (two), nullptr);
    EXPECT_EQ (view.getSelectedSong(), -1);
    EXPECT_TRUE (setlists.getSetlistsContaining (two).isEmpty());
    view.setSetlistManager (nullptr);
}

TEST_F (PracticeSongMenusGui, SetlistEntriesCatalogSongsAndJamsBecomePracticeSongs)
{
    PracticeRig rig;
    auto& view = rig.make();
    auto& in = rig.in();
    SetlistManager setlists (rig.folder / "setlists.xml");
    ASSERT_EQ (setlists.addSetlist ("Gig"), 0);
    const auto index = rig.addSong ("Practice title");
    view.setSetlistManager (&setlists);
    view.restoreSavedState();
    auto& songs = view.getLibrary().songs;
    const auto knownId = songs[(size_t) index].id;

    EXPECT_EQ (Menus::setlistSourceKey ("Gig", "Intro", ""), "3:Gig5:Intro0:");
    EXPECT_EQ (Menus::setlistSourceKey (juce::String::fromUTF8 ("Caf\xc3\xa9"), "x", "y"),
               juce::String::fromUTF8 ("4:Caf\xc3\xa9") + "1:x1:y");

    // An entry with a practice song's id opens that song, whatever its title, and keeps its source.
    view.openSetlistSong ("Gig", { "Band", "Other title", "", knownId, "", "" });
    EXPECT_EQ (view.getSelectedSong(), index);
    EXPECT_EQ (songs[(size_t) index].sourceEntry, "");

    // An entry without an id opened twice gives one song, found again by its key.
    view.openSetlistSong ("Gig", { "Band", "Intro", "Clean", "", "", "" });
    const auto count = songs.size();
    view.openSetlistSong ("Gig", { "Band", "Intro", "Clean", "", "", "" });
    EXPECT_EQ (songs.size(), count);
    EXPECT_EQ (songs[(size_t) view.getSelectedSong()].sourceEntry, "3:Gig5:Intro4:Band");
    EXPECT_EQ (songs[(size_t) view.getSelectedSong()].preset, "Clean");
    view.openSetlistSong ("Gig", { "", "", "", "", "", "" });
    EXPECT_EQ (songs[(size_t) view.getSelectedSong()].title, "Untitled song");

    // A catalog song already here with another tuning is not matched: a new one waits for its setlist.
    songs[(size_t) index].title = "Black Dog";
    songs[(size_t) index].artist = "Led Zeppelin";
    songs[(size_t) index].tuning = "Drop D";
    const auto before = songs.size();
    view.addCatalogSongToSetlist ({ "cat-1", "black dog", "LED ZEPPELIN", "" });
    pump (100);
    juce::PopupMenu::dismissAllActiveMenus();
    pump (100);
    ASSERT_TRUE (in.pendingCatalogSong().has_value());
    EXPECT_EQ (songs.size(), before);
    const auto pendingId = in.pendingCatalogSong()->id;
    in.songMenus().addSongToSetlist (pendingId, "Gig", {});
    EXPECT_EQ (songs.size(), before + 1);
    EXPECT_EQ (view.getLibrary().findSong (pendingId)->catalogId, "cat-1");
    EXPECT_FALSE (in.pendingCatalogSong().has_value());

    // A jam mix with a blank title is named after its file, by "Jam"; a missing file adds nothing.
    const auto mix = writeTrack (rig.folder / "Jam 12.wav", 0.5);
    const auto jamId = view.addSongFromJam (mix, "  ", "Crunch");
    ASSERT_NE (view.getLibrary().findSong (jamId), nullptr);
    EXPECT_EQ (view.getLibrary().findSong (jamId)->title, "Jam 12");
    EXPECT_EQ (view.getLibrary().findSong (jamId)->artist, "Jam");
    EXPECT_EQ (view.getLibrary().findSong (jamId)->preset, "Crunch");
    EXPECT_EQ (in.statusLabel().getText(), "Added from Jam: Jam 12");
    EXPECT_EQ (view.addSongFromJam (rig.folder / "gone.wav", "x", {}), "");
    view.setSetlistManager (nullptr);
}

TEST_F (PracticeSongMenusGui, SongsJoinJournalRoutines)
{
    PracticeRig rig;
    auto& view = rig.make();
    auto& in = rig.in();
    rig.addSong ("Scales");
    view.restoreSavedState();
    const auto songId = view.getLibrary().songs[0].id;
    auto& journal = view.getJournal();

    // "New routine...": the player names it and the song is its first exercise.
    in.songMenus().handleSongMenuResult (7000, songId, {}, {});
    auto& dialog = waitForAlert();
    EXPECT_EQ (dialog.getName(), "New routine");
    dialog.getTextEditor ("name")->setText ("Warm-up");
    answer (1);
    ASSERT_EQ (journal.routines.size(), 1u);
    EXPECT_EQ (journal.routines[0].name, "Warm-up");
    ASSERT_EQ (journal.routines[0].steps.size(), 1u);
    EXPECT_EQ (journal.routines[0].steps[0].songId, songId);
    EXPECT_EQ (in.statusLabel().getText(), "Added to the routine Warm-up (Journal)");

    // An existing routine by its menu item, until it is full.
    in.songMenus().handleSongMenuResult (7001, songId, {}, {});
    EXPECT_EQ (journal.routines[0].steps.size(), 2u);
    while (journal.routines[0].steps.size() < 50)
        journal.routines[0].steps.push_back (journal.routines[0].steps[0]);
    EXPECT_FALSE (findItem (in.songMenus().buildSongContextMenu (songId), 7001).enabled);
    EXPECT_TRUE (findItem (in.songMenus().buildSongContextMenu (songId), 7000).enabled);
    in.songMenus().handleSongMenuResult (7001, songId, {}, {});
    EXPECT_EQ (journal.routines[0].steps.size(), 50u);

    // With 50 routines no new one is offered.
    while (journal.routines.size() < 50)
        journal.routines.push_back (journal.routines[0]);
    EXPECT_FALSE (findItem (in.songMenus().buildSongContextMenu (songId), 7000).enabled);
}

TEST_F (PracticeSongMenusGui, WebLoopsAreImportedRenamedAndRemovedFromTheSongMenu)
{
    PracticeRig rig;
    auto& view = rig.make();
    auto& in = rig.in();
    rig.addSong ("Other");
    view.restoreSavedState();
    in.searchEditor().setText ("zzz", juce::sendNotificationSync);
    auto& songs = view.getLibrary().songs;

    struct Case { double seconds; const char* text; };
    for (const auto& c : { Case { 75.5, "01:15.500" }, Case { 0.0004, "00:00.000" }, Case { 6000.25, "100:00.250" } })
        EXPECT_EQ (formatLoopTime (c.seconds), c.text);

    // A lesson loop offers a new lesson entry first; saved, the list shows all songs with it selected.
    auto lesson = testsupport::sampleLoop();
    lesson.contentType = "lesson";
    view.importWebLoopLink (testsupport::linkFor (lesson));
    auto& dialog = waitForAlert();
    auto* destination = dialog.getComboBoxComponent ("destination");
    EXPECT_EQ (destination->getItemText (0), "Create a new lesson entry");
    EXPECT_EQ (destination->getSelectedItemIndex(), 0);

    // A second link while the dialog is open only raises it.
    view.importWebLoopLink (testsupport::linkFor (testsupport::sampleLoop()));
    EXPECT_EQ (in.statusLabel().getText(), PracticeViewInspector::WebLoops::droppedRequestText);
    EXPECT_EQ (modalAlert(), &dialog);
    answer (1);

    ASSERT_EQ (songs.size(), 2u);
    EXPECT_EQ (songs[1].title, "Black Dog");
    EXPECT_EQ (view.getSelectedSong(), 1);
    EXPECT_EQ (in.searchEditor().getText(), "");
    EXPECT_EQ (in.visibleSongs().size(), 2u);
    EXPECT_TRUE (view.isManagerVisible());

    // Saved again as a new section: "Main riff (2)".
    view.importWebLoopLink (testsupport::linkFor (lesson));
    auto& again = waitForAlert();
    EXPECT_EQ (again.getComboBoxComponent ("destination")->getSelectedItemIndex(), 2);
    again.getComboBoxComponent ("duplicate")->setSelectedItemIndex (1);
    answer (1);
    ASSERT_EQ (songs[1].webLoops.size(), 2u);
    EXPECT_EQ (songs[1].webLoops[1].loopName, "Main riff (2)");

    // Renaming to a name another loop has is refused.
    view.handleWebLoopMenuResult (6004, songs[1].id);
    auto& rename = waitForAlert();
    rename.getTextEditor ("name")->setText ("Main riff");
    answer (1);
    auto& refusal = waitForAlert();
    EXPECT_EQ (refusal.getName(), "Web loop import");
    answer (0);
    EXPECT_EQ (songs[1].webLoops[1].loopName, "Main riff (2)");

    // Removing both leaves the submenu with its three fixed items.
    view.handleWebLoopMenuResult (6005, songs[1].id);
    view.handleWebLoopMenuResult (6002, songs[1].id);
    EXPECT_TRUE (songs[1].webLoops.empty());
    juce::PopupMenu menu;
    view.addWebLoopMenu (menu, songs[1].id);
    juce::PopupMenu::MenuItemIterator items (menu);
    const juce::PopupMenu* sub = nullptr;
    while (items.next())
        if (items.getItem().subMenu != nullptr)
            sub = items.getItem().subMenu.get();
    ASSERT_NE (sub, nullptr);
    EXPECT_EQ (sub->getNumItems(), 3);
    EXPECT_FALSE (view.handleWebLoopMenuResult (5000, songs[1].id));
}
