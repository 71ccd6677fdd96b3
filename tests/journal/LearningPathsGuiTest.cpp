// The Song Explorer over the embedded catalog as the player uses it: paging,
// the level filter and the search, the row buttons, the lesson, tab and web
// looper links through the real launcher (a stub opener on PATH records what
// it is handed), and a picture of the pane for a person to look at.

#include "journal/LearningPathsInspector.h"
#include "journal/SongCatalog.h"
#include "support/StubOpeners.h"
#include "support/TestSupport.h"
#include "ui/BareDisplay.h"
#include "look/Palette.h"

#include <gtest/gtest.h>

using testsupport::pump;
using testsupport::pumpUntil;

namespace
{
    using LearningPathsGui = LookAndFeelGuiTest;

    // Written as UTF-8 bytes, so the expected texts do not depend on the encoding of the source.
    const juce::String bullet = juce::String::fromUTF8 ("\xe2\x80\xa2");

    // Runs the messages posted so far (they are delivered in order).
    void settle()
    {
        // Shared with the posted message, so a message that arrives after the wait has given up
        // still writes to live memory.
        auto done = std::make_shared<bool> (false);
        juce::MessageManager::callAsync ([done] { *done = true; });
        pumpUntil ([done] { return *done; }, 10000);
    }

    // Types the text into the search field as the player would and waits
    // for the lists to follow.
    void search (LearningPathsInspector& in, const juce::String& text)
    {
        // The selected text is replaced by what is typed; an empty text just deletes it, which
        // clears the search. The editor reports its change through a message, hence the wait.
        in.searchEditor().selectAll();
        in.searchEditor().insertTextAtCaret (text);
        settle();
    }

    void chooseLevel (LearningPathsInspector& in, int id)
    {
        // The box reports its change before this returns, so no settle() is needed after it.
        in.levelBox().setSelectedId (id, juce::sendNotificationSync);
    }

    // A song for the first path only: its rank in the other two is 0 and their bands are empty. It
    // has no search texts of its own.
    LearningSong catalogSong (const juce::String& id, const juce::String& title, const juce::String& artist)
    {
        LearningSong s;
        s.id = id;
        s.title = title;
        s.artist = artist;
        s.relativeDifficulty = { 10, 0, 0 };
        s.rank = { 1, 0, 0 };
        s.difficultyBand = { "Starter", "", "" };
        return s;
    }
}

//==============================================================================
TEST_F (LearningPathsGui, BrowsesThePathsByPageLevelAndSearch)
{
    LearningPathsComponent view;
    LearningPathsInspector in (view);
    view.setBounds (0, 0, 1100, 900);
    const auto& catalog = view.getCatalog();

    EXPECT_EQ (in.titleLabel().getText(), "Song Explorer");
    // The three paths hold 200 places each, 600 in all, for 420 songs, so some songs appear in
    // more than one column.
    EXPECT_EQ (in.subtitleLabel().getText(), "420 songs " + bullet + " Riffs, rhythm, and lead " + bullet + " Easiest first");
    EXPECT_EQ (in.countsLabel().getText(), "200 riffs  " + bullet + "  200 rhythm  " + bullet + "  200 lead");
    // 200 songs in a column at 20 rows a page make 10 pages.
    EXPECT_EQ (in.pageLabel().getText(), "Page 1 of 10");
    EXPECT_FALSE (in.previousButton().isEnabled());
    EXPECT_TRUE (in.nextButton().isEnabled());
    EXPECT_EQ (in.list().getModel()->getNumRows(), 20);
    EXPECT_EQ (in.levelBox().getText(), "All Levels");

    // Each column is sorted by its own rank, so the three first cells can be three different
    // songs.
    for (int p = 0; p < 3; ++p)
        EXPECT_EQ (view.songAt (p, 0)->rank[(size_t) p], 1);

    // NEXT and PREVIOUS move between pages only.
    for (int i = 0; i < 4; ++i)
        in.nextButton().triggerClick();

    // triggerClick() posts its click, so the four page turns happen only once the messages have
    // run.
    settle();
    EXPECT_EQ (in.pageLabel().getText(), "Page 5 of 10");
    // Four full pages come before it: 4 * 20 + 1 = 81.
    EXPECT_EQ (view.songAt (0, 0)->rank[0], 81);
    EXPECT_TRUE (in.previousButton().isEnabled());

    // Typing on page 5 goes back to the first page of what matches.
    search (in, "  zeppelin ");
    // The spaces around the word are ignored; with them counted, few names would match.
    EXPECT_EQ (in.pageLabel().getText(), "Page 1 of 1");
    EXPECT_FALSE (in.nextButton().isEnabled());

    // The query gives indices into the catalog, so each match is looked up there.
    for (int p = 0; p < 3; ++p)
        for (auto index : view.getQuery().getPathSongs ((SongPath) p))
            EXPECT_EQ (catalog[(size_t) index].artist, "Led Zeppelin");

    // The loop above would also pass on an empty column, so one column is checked to have matches.
    EXPECT_FALSE (view.getQuery().getPathSongs (SongPath::lead).empty());

    // A level lists, in each column, the songs of that band in that path.
    search (in, {});
    // Leaves the first page, so the return to page 1 on choosing a level can be seen.
    in.nextButton().triggerClick();
    settle();
    EXPECT_EQ (in.pageLabel().getText(), "Page 2 of 10");
    chooseLevel (in, 7);
    EXPECT_EQ (in.levelBox().getText(), "Expert");
    EXPECT_EQ (in.pageLabel().getText(), "Page 1 of 2");
    int listed = 0;

    for (int p = 0; p < 3; ++p)
        for (auto index : view.getQuery().getPathSongs ((SongPath) p))
        {
            EXPECT_EQ (catalog[(size_t) index].difficultyBand[(size_t) p], "Expert");
            ++listed;
        }

    // More than 3 * 20 places means that at least one column needs a second page, in line with the
    // two pages above.
    EXPECT_GT (listed, 60);
    EXPECT_TRUE (in.countsLabel().getText().endsWith (" lead"));

    // Search and level together; nothing found leaves one empty page.
    search (in, "no song has this name");
    // The Expert level is still chosen here, so both filters are at work.
    EXPECT_EQ (in.countsLabel().getText(), "0 riffs  " + bullet + "  0 rhythm  " + bullet + "  0 lead");
    // The page count never falls to 0, so the label does not read "Page 1 of 0".
    EXPECT_EQ (in.pageLabel().getText(), "Page 1 of 1");
    EXPECT_EQ (in.list().getModel()->getNumRows(), 0);
    EXPECT_FALSE (in.previousButton().isEnabled());
    EXPECT_FALSE (in.nextButton().isEnabled());
}

TEST_F (LearningPathsGui, AnEmptyCatalogShowsOneEmptyPage)
{
    // An explicit empty list of songs; without the argument the view shows the embedded catalog.
    LearningPathsComponent view (std::vector<LearningSong> {});
    LearningPathsInspector in (view);
    view.setBounds (0, 0, 900, 700);

    EXPECT_TRUE (in.subtitleLabel().getText().startsWith ("0 songs"));
    EXPECT_EQ (in.countsLabel().getText(), "0 riffs  " + bullet + "  0 rhythm  " + bullet + "  0 lead");
    EXPECT_EQ (in.pageLabel().getText(), "Page 1 of 1");
    EXPECT_EQ (in.list().getModel()->getNumRows(), 0);
    EXPECT_FALSE (in.previousButton().isEnabled());
    EXPECT_FALSE (in.nextButton().isEnabled());
    EXPECT_EQ (in.heading (2).getText(), "LEAD");
    EXPECT_TRUE (in.heading (0).isVisible());
    // A cell without a song gives nullptr, which the links below have to cope with.
    EXPECT_EQ (view.songAt (0, 0), nullptr);

    // Links of cells without a song do nothing.
    testsupport::StubOpeners stubs;
    view.openLessonSearch (0, 0);
    view.openTabSearch (1, 3);
    view.showSongActions (2, 0);
    // Links and menus open through messages, so they get 200 ms to show up before their absence
    // counts.
    pump (200);
    EXPECT_TRUE (stubs.recorded().isEmpty());
    EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
}

TEST_F (LearningPathsGui, RowsShowButtonsOnlyWhereAColumnHasASong)
{
    LearningPathsComponent view;
    LearningPathsInspector in (view);
    view.setBounds (0, 0, 1100, 900);

    search (in, "Metallica");
    const auto& query = view.getQuery();
    const auto riffs = (int) query.getPathSongs (SongPath::riffs).size();
    const auto rhythm = (int) query.getPathSongs (SongPath::rhythm).size();
    // The columns must differ in length, or no row would have an empty cell and the hidden buttons
    // would go untested.
    ASSERT_GT (riffs, rhythm);
    // The longest column sets the number of rows; the shorter ones end in empty cells.
    ASSERT_EQ (in.list().getModel()->getNumRows(), std::max ({ riffs, rhythm, (int) query.getPathSongs (SongPath::lead).size() }));

    for (int r = 0; r < in.list().getModel()->getNumRows(); ++r)
    {
        auto* row = in.row (r);
        ASSERT_NE (row, nullptr) << r;

        for (int p = 0; p < 3; ++p)
        {
            // All matches fit on one page here, so the row number is also the place in the column.
            const bool has = view.songAt (p, r) != nullptr;
            EXPECT_EQ (row->lessonButton (p).isVisible(), has) << r << " " << p;
            EXPECT_EQ (row->tabButton (p).isVisible(), has);
            EXPECT_EQ (row->actionsButton (p).isVisible(), has);
        }
    }

    auto* row = in.row (0);
    EXPECT_EQ (row->lessonButton (1).getComponentID(), "linkLesson");
    EXPECT_EQ (row->tabButton (1).getComponentID(), "linkTab");
    EXPECT_EQ (row->actionsButton (1).getComponentID(), "controlIncrease");
    EXPECT_EQ (row->actionsButton (1).getButtonText(), "+");
    EXPECT_EQ (row->lessonButton (0).getTooltip(), "Find a lesson: search YouTube for this song");
    EXPECT_EQ (row->tabButton (0).getTitle(), "Find a tab");
    EXPECT_FALSE ((bool) row->tabButton (0).getProperties()["hasLink"]);

    // The three buttons end 10 px before the column's right edge, 6 px apart.
    const auto& actions = row->actionsButton (0);
    // A row 916 px wide gives columns of (916 - 16) / 3 = 300 px. The plus button then runs from
    // 264 to 290, and the tab button ends at 258.
    const auto c = (row->getWidth() - 16) / 3;
    EXPECT_EQ (actions.getBounds(), juce::Rectangle<int> (c - 10 - 26, 33, 26, 24));
    EXPECT_EQ (row->tabButton (0).getRight(), actions.getX() - 6);
    EXPECT_EQ (row->lessonButton (0).getRight(), row->tabButton (0).getX() - 6);
}

TEST_F (LearningPathsGui, LinksLeaveEncodedThroughTheLauncher)
{
    testsupport::StubOpeners stubs;
    LearningPathsComponent view;
    LearningPathsInspector in (view);
    view.setBounds (0, 0, 1100, 900);

    // The catalog's own search texts, an ampersand sent as %26.
    search (in, "Seek & Destroy");
    const auto* song = view.songAt (0, 0);
    ASSERT_NE (song, nullptr);
    in.row (0)->tabButton (0).triggerClick();
    // An unencoded ampersand would end the search text in the middle of the title. Each space goes
    // out as %20.
    EXPECT_EQ (stubs.openedLink(), "https://www.google.com/search?q=Seek%20%26%20Destroy%20Metallica%20guitar%20tab");
    in.row (0)->lessonButton (0).triggerClick();
    EXPECT_EQ (stubs.openedLink(), "https://www.youtube.com/results?search_query=Seek%20%26%20Destroy%20Metallica%20guitar%20lesson");

    // The web looper page carries the song in its fragment, encoded twice.
    search (in, "Black Dog");
    song = view.songAt (0, 0);
    ASSERT_NE (song, nullptr);
    ASSERT_EQ (song->title, "Black Dog");
    // Action 2 opens the web looper with the song.
    view.runSongAction (2, *song);
    // A space becomes %20 in the title and %2520 when the whole fragment is encoded again. The
    // signs between the fields are encoded once, as %3D and %26, so they stay apart from those
    // inside a title.
    EXPECT_EQ (stubs.openedLink(), "https://tonmarr.app/practice#title%3DBlack%2520Dog%26artist%3DLed%2520Zeppelin"
                                   "%26catalogId%3Dled-zeppelin-black-dog");

    // Without search texts the song's title and artist are searched.
    LearningPathsComponent plain (std::vector<LearningSong> { catalogSong ("x", juce::String::fromUTF8 ("Rock & Caf\xc3\xa9"), "Band") });
    plain.setBounds (0, 0, 1100, 900);
    plain.openTabSearch (0, 0);
    // The accented letter goes out as its two UTF-8 bytes, C3 and A9. The added words also differ
    // from those of the catalog's own texts.
    EXPECT_EQ (stubs.openedLink(), "https://www.google.com/search?q=Rock%20%26%20Caf%C3%A9%20Band%20guitar%20tabs");
    plain.openLessonSearch (0, 0);
    EXPECT_EQ (stubs.openedLink(), "https://www.youtube.com/results?search_query=Rock%20%26%20Caf%C3%A9%20Band%20guitar%20live%20tab");

    // A browser that fails to start is reported in the status line.
    testsupport::ScopedEnv failing ("STUB_EXIT", "3");
    plain.openTabSearch (0, 0);
    // The failure is known only after the opener has exited, so the status line is waited for.
    ASSERT_TRUE (pumpUntil ([&] { return plain.getStatusText().isNotEmpty(); }, 10000));
    EXPECT_EQ (plain.getStatusText(), "The browser could not be opened.");
}

TEST_F (LearningPathsGui, SongActionsMenuAddsToASetlist)
{
    LearningPathsComponent view;
    LearningPathsInspector in (view);
    view.setBounds (0, 0, 1100, 900);

    juce::StringArray added;
    view.onAddToSetlist = [&added] (const LearningSong& s) { added.add (s.id); };
    auto* row = in.row (0);
    ASSERT_NE (row, nullptr);
    // Opens the menu of the third column, so the id checked below must be that of the lead song
    // and not of the first cell.
    row->actionsButton (2).triggerClick();

    auto& modal = *juce::ModalComponentManager::getInstance();
    ASSERT_TRUE (pumpUntil ([&] { return modal.getNumModalComponents() > 0; }, 5000));
    auto* menu = modal.getModalComponent (0);
    // The first key moves to the first entry and the second picks it, as a player at the keyboard
    // would.
    menu->keyPressed (juce::KeyPress (juce::KeyPress::downKey));
    menu->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    ASSERT_TRUE (pumpUntil ([&] { return added.size() == 1; }, 5000));
    EXPECT_EQ (added[0], view.songAt (2, 0)->id);

    // A menu answered after the pane is gone does nothing.
    auto gone = std::make_unique<LearningPathsComponent>();
    gone->setBounds (0, 0, 1100, 900);
    gone->onAddToSetlist = [&added] (const LearningSong& s) { added.add (s.id); };
    gone->showSongActions (0, 0);
    ASSERT_TRUE (pumpUntil ([&] { return modal.getNumModalComponents() > 0; }, 5000));
    auto* second = modal.getModalComponent (0);
    // The pane goes while its menu is still open. The keys that follow then answer a menu whose
    // callback has no pane left.
    gone.reset();
    second->keyPressed (juce::KeyPress (juce::KeyPress::downKey));
    second->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    // Time for a late callback to run, as the count could not show one that is still on its way.
    pump (300);
    EXPECT_EQ (added.size(), 1);
    // Closes a menu that may still be open, so it is not the first modal component the next test
    // finds.
    juce::PopupMenu::dismissAllActiveMenus();
    pump (100);
}

TEST_F (LearningPathsGui, PaneAsThePlayerSeesIt)
{
    LearningPathsComponent view;
    view.setBounds (0, 0, 1040, 900);
    view.setStatusText ("Added to Gig");
    // At scale 1.0 one pixel of the picture is one unit of the layout, so the positions below can
    // be used as they are.
    const auto image = view.createComponentSnapshot (view.getLocalBounds(), true, 1.0f);

    const auto folder = juce::File (TONMARR_FIXTURES_DIR).getParentDirectory().getChildFile ("screenshots");
    folder.createDirectory();
    const auto file = folder.getChildFile ("song-explorer.png");
    // The output stream appends to a file that exists, so the old picture has to go first.
    file.deleteFile();
    {
        // The inner block closes the stream, which writes out what it still holds.
        juce::FileOutputStream out (file);
        juce::PNGImageFormat().writeImageToStream (image, out);
    }

    // A song card in the panel colour, brightened, behind the first riff.
    LearningPathsInspector in (view);
    const auto listTop = in.list().getY();
    // A point 50 px below the top of the list and 150 px in, which falls on the first card of the
    // first column.
    const auto card = image.getPixelAt (in.list().getX() + 150, listTop + 50);
    // Compares brightness and not an exact colour, so the card only has to stand out from the
    // window behind it.
    EXPECT_GT (card.getBrightness(), Palette::window.getBrightness());
}
