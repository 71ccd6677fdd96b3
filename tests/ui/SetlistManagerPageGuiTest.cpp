// The Setlist Manager page as the main component opens it: its edits land in
// setlists.xml at once, and the preset bar's setlist mode and the Practice
// view's setlists show them.

#include "ui/SceneHarness.h"
#include "practice/PracticeViewInspector.h"
#include "support/SetlistSongs.h"
#include "tools/SetlistEditorComponent.h"
#include "ui/LibraryManagerComponent.h"

using namespace scenetest;

namespace
{
// Runs one long session on a real main component: setlist edits go in through the page's controls
// and their results are read back from three places. One helper reads setlists.xml afresh, another
// asks the running component for its current setlist, and a lambda looks songs up in the Practice
// library. The steps build on one another (add, reorder, rename, copy, delete), so an index or
// name in a later step holds only if the earlier ones ran. File and bar are checked right after a
// short pump, Practice by waiting up to 5 s.
class SetlistManagerPageGui : public Gui {};

using I = SceneCommandsInspector;

SetlistManager::Song song (const char* name, const char* preset, const char* id)
{
    return testsupport::makeSong (name, "Band", preset, id);
}

void click (juce::Button& b)   { b.triggerClick(); pump (30); }

// Opens a second manager on the file, so a change held only in the running component's memory
// would not show up here. An index without a setlist gives an empty list.
juce::StringArray fileSongs (int setlist)
{
    juce::StringArray names;
    SetlistManager disk (SetlistManager::getFile());
    if (auto* list = disk.getSetlist (setlist))
        for (auto& s : list->songs)
            names.add (s.name + "/" + s.preset);
    return names;
}

// Asks the running component, not the file; without a current setlist the list is empty.
juce::StringArray barSongs (MainComponent& m)
{
    juce::StringArray names;
    if (auto* list = m.getSetlists().getCurrentSetlistPtr())
        for (auto& s : list->songs)
            names.add (SetlistController::songLabel (s));
    return names;
}
}

TEST_F (SetlistManagerPageGui, EditsReachTheFileThePresetBarAndPractice)
{
    SetlistRig rig { song ("Intro", "Clean", "s1"), song ("Solo", "Lead", "s2") };
    auto& m = *rig;
    m.getSetlists().loadSetlistSong (0, 0);
    m.getSetlists().enterSetlistMode();
    m.getSetlists().setExpanded (true);
    m.setMode (1);
    auto* practice = m.getPracticeHost().getPracticeComponent();
    ASSERT_NE (practice, nullptr);
    PracticeViewInspector view (*practice);

    // Takes the first song with this title. The "(no song)" answer keeps a title absent from the
    // library apart from a song that is in no setlist, which gives an empty string.
    const auto practiceSetlistsOf = [practice] (const juce::String& title)
    {
        for (const auto& s : practice->getLibrary().songs)
            if (s.title == title)
                return s.setlists.joinIntoString (",");
        return juce::String ("(no song)");
    };

    m.showLibraryManager (true);
    auto* manager = dynamic_cast<LibraryManagerComponent*> (m.getLibraryManagerWindow()->getContentComponent());
    ASSERT_NE (manager, nullptr);
    auto& page = manager->getSetlistEditor();
    auto& fields = page.getFields();
    EXPECT_TRUE (page.isShowing());
    EXPECT_EQ (page.getCurrentSetlist(), 0);   // where the store's selection is
    EXPECT_EQ (page.getCurrentSong(), 0);

    // A new song, named and linked.
    click (page.getAddSongButton());
    fields.getSongEditor().setText ("Outro");
    fields.getSongEditor().keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    // The box's ids for presets are the library index plus 2: index 0 is id 2, index 1 is id 3.
    fields.getPresetBox().setSelectedId (m.getPresetLibrary().indexOfPreset ("Lead") + 2, juce::sendNotificationSync);
    pump (30);
    EXPECT_EQ (fileSongs (0), juce::StringArray ({ "Intro/Clean", "Solo/Lead", "Outro/Lead" }));
    EXPECT_EQ (barSongs (m), juce::StringArray ({ "Intro - Band", "Solo - Band", "Outro" }));
    EXPECT_EQ (I::songList (m).getModel()->getNumRows(), 3);
    EXPECT_TRUE (pumpUntil ([&] { return practiceSetlistsOf ("Outro") == "Gig"; }, 5000));

    // Reordered: the bar's current song stays the same song.
    page.getSongList().selectRow (0);
    click (page.getMoveDownButton());
    EXPECT_EQ (fileSongs (0), juce::StringArray ({ "Solo/Lead", "Intro/Clean", "Outro/Lead" }));
    // Intro was current at index 0 and moved down one, so the index has to follow it to 1; left at
    // 0 it would point to Solo.
    EXPECT_EQ (I::currentSong (m), 1);
    ASSERT_NE (m.getSetlists().getCurrentSetlistSong(), nullptr);
    EXPECT_EQ (m.getSetlists().getCurrentSetlistSong()->name, "Intro");

    // Renamed: Practice lists the new name.
    click (page.getRenameButton());
    auto* rename = waitForAlert ("Rename Setlist");
    ASSERT_NE (rename, nullptr);
    rename->getTextEditor ("name")->setText ("Friday");
    clickButton (rename, "Rename");
    EXPECT_EQ (SetlistManager (SetlistManager::getFile()).getSetlistName (0), "Friday");
    EXPECT_EQ (m.getSetlists().getCurrentSetlistPtr()->name, "Friday");
    EXPECT_TRUE (pumpUntil ([&] { return practiceSetlistsOf ("Intro") == "Friday"; }, 5000));
    juce::StringArray filterItems;
    for (int i = 0; i < view.songFilterBox().getNumItems(); ++i)
        filterItems.add (view.songFilterBox().getItemText (i));
    EXPECT_TRUE (filterItems.contains ("Friday"));
    EXPECT_FALSE (filterItems.contains ("Gig"));

    // A second setlist takes a song; deleting the first leaves the bar without a setlist.
    click (page.getAddButton());
    auto* add = waitForAlert ("Add Setlist");
    ASSERT_NE (add, nullptr);
    add->getTextEditor ("name")->setText ("Sunday");
    clickButton (add, "Add");
    page.getSetlistList().selectRow (0);
    page.getSongList().selectRow (1);
    // Id 2 stands for the setlist at index 1, Sunday, and row 1 is Intro since the reorder above.
    fields.getAddBox().setSelectedId (2, juce::sendNotificationSync);
    pump (30);
    EXPECT_EQ (fileSongs (1), juce::StringArray ({ "Intro/Clean" }));
    EXPECT_TRUE (pumpUntil ([&] { return practiceSetlistsOf ("Intro") == "Friday,Sunday"; }, 5000));

    click (page.getDeleteButton());
    clickButton (waitForAlert ("Delete Setlist"), "Delete");
    EXPECT_EQ (SetlistManager (SetlistManager::getFile()).getNumSetlists(), 1);
    // Sunday has moved up to index 0, but the bar must not slip onto it: its own setlist is gone,
    // so the index is -1.
    EXPECT_EQ (I::currentSetlist (m), -1);
    EXPECT_EQ (m.getSetlists().getCurrentSetlistPtr(), nullptr);
    EXPECT_TRUE (pumpUntil ([&] { return practiceSetlistsOf ("Intro") == "Sunday" && practiceSetlistsOf ("Solo").isEmpty(); }, 5000));
}
