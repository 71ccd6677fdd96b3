// The Setlist Manager page on a real setlist store and preset library, in a
// dialog window with its real lists, boxes and alert windows: setlists and
// songs added, renamed, reordered, removed, moved and linked to presets,
// each checked in setlists.xml as a fresh store reads it; a file the store
// cannot read, where every edit is refused in a message and the file stays
// as it was; and a write that fails.

#include "tools/SetlistEditorComponent.h"
#include "rig/Preset.h"
#include "support/SetlistSongs.h"
#include "ui/SceneHarness.h"

using namespace scenetest;
using testsupport::makeSong;
using Song = SetlistManager::Song;

namespace
{
    // Clicks and keys reach their handlers through the message loop.
    void click (juce::Button& b)            { b.triggerClick(); pump (30); }
    // The key goes straight to the editor, so the editor needs no keyboard focus.
    void pressReturn (juce::TextEditor& e)  { e.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)); pump (30); }

    // Replaces the whole text but presses no Return, so the typing stays pending until something
    // commits it.
    void typeInto (juce::TextEditor& e, const juce::String& text)
    {
        e.selectAll();
        e.insertTextAtCaret (text);
    }

    // A choice as the player makes it in the box's pop-up.
    void choose (juce::ComboBox& box, int itemId)
    {
        // The synchronous notification runs the box's listeners before this returns. Choosing the
        // id that is already selected would notify nobody, so tests pick a different one.
        box.setSelectedId (itemId, juce::sendNotificationSync);
        pump (30);
    }

    // Headings and separators are not counted by getNumItems, so only real choices are listed. The
    // enabled state is asked by item id, not by position.
    juce::StringArray itemsOf (juce::ComboBox& box)
    {
        juce::StringArray items;
        for (int i = 0; i < box.getNumItems(); ++i)
            items.add (box.getItemText (i) + (box.isItemEnabled (box.getItemId (i)) ? "" : " (off)"));
        return items;
    }

    // A missing alert ends only this helper, since the assertion returns from the function it
    // stands in; the test goes on with the failure noted. OK closes the alert so that the next
    // step meets none left over.
    void expectMessage (const juce::String& title, const juce::String& text)
    {
        auto* alert = waitForAlert (title);
        ASSERT_NE (alert, nullptr) << title;
        EXPECT_EQ (messageOf (*alert), text) << title;
        clickButton (alert, "OK");
    }

    // setText replaces whatever name the dialog was prefilled with. As above, a missing dialog
    // ends the helper and not the test.
    void nameIn (const juce::String& title, const juce::String& text, const juce::String& button)
    {
        auto* alert = waitForAlert (title);
        ASSERT_NE (alert, nullptr) << title;
        EXPECT_EQ (alert->getAlertType(), juce::MessageBoxIconType::QuestionIcon) << title;
        alert->getTextEditor ("name")->setText (text);
        clickButton (alert, button);
    }

    // A file that cannot be read gives an empty block. Comparing raw bytes also catches a rewrite
    // that holds the same songs in another layout.
    juce::MemoryBlock bytesOf (const juce::File& f)
    {
        juce::MemoryBlock b;
        f.loadFileAsData (b);
        return b;
    }

    Preset named (const juce::String& name, const juce::String& group = {})
    {
        Preset p;
        p.name = name;
        p.group = group;
        return p;
    }

    // The page in a window of its own, over a store of a file and a library
    // with the presets Deluxe (group Clean), Plexi (Crunch) and Loose (none).
    struct Page
    {
        // Songs reach the page only by way of the file: fill writes them through one store, and a
        // second store then loads them. Without fill no edit is made, so the store starts with no
        // setlists.
        explicit Page (const std::function<void (SetlistManager&)>& fill = {})
        {
            // Set before any component is made, so that all of them are measured and drawn with
            // it.
            juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);
            library.addGroup ("Clean");
            library.addGroup ("Crunch");
            for (auto& p : { named ("Deluxe", "Clean"), named ("Plexi", "Crunch"), named ("Loose") })
                library.savePreset (p);

            {
                // The inner scope ends this store before the page's own store reads the file.
                SetlistManager writer (file);
                if (fill != nullptr)
                    fill (writer);
            }

            store = std::make_unique<SetlistManager> (file);
            open();
        }

        // Also called by tests that have reset the window and want a new page over the present
        // store. The edit count carries on across such a reopening.
        void open()
        {
            auto content = std::make_unique<SetlistEditorComponent> (*store, library);
            // The window takes ownership below, so this plain pointer is good only while that
            // window lives. After window.reset() it must not be used until open() has set it
            // again.
            page = content.get();
            page->onEdited = [this] { ++edits; };
            window = std::make_unique<juce::DialogWindow> ("Setlist Manager", juce::Colours::black, true, true);
            // The true makes the window fit itself to the content, which keeps the size the page
            // gave itself.
            window->setContentOwned (content.release(), true);
            window->setVisible (true);
            pump (20);
        }

        // Menus and alerts go first, while the page they act on still exists. The window goes
        // before the default look and feel is cleared, as its components may still be using it,
        // and the lookAndFeel member dies last of all.
        ~Page()
        {
            juce::PopupMenu::dismissAllActiveMenus();
            closeAlerts();
            window.reset();
            juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
        }

        SetlistEditorComponent& operator*()   { return *page; }
        SetlistSongFields& fields()           { return page->getFields(); }

        // The file as the next start reads it.
        SetlistManager disk() const           { return SetlistManager (file); }
        // Each song reads as name/band/preset, and empty fields keep their slashes: a song with
        // only a title gives "Intro//". An index without a setlist gives an empty array. The list
        // pointer belongs to the local store, which therefore has to outlive the loop.
        juce::StringArray diskSongs (int setlist) const
        {
            juce::StringArray names;
            SetlistManager s (file);
            if (auto* list = s.getSetlist (setlist))
                for (auto& song : list->songs)
                    names.add (song.name + "/" + song.band + "/" + song.preset);
            return names;
        }

        // Declared first so that it is destroyed last, after the window. The file and the library
        // below take their paths from temp, so temp has to come before them.
        StrumhallLookAndFeel lookAndFeel;
        TempFolder temp;
        juce::File file = temp / "setlists.xml";
        PresetLibrary library { temp / "Presets" };
        std::unique_ptr<SetlistManager> store;
        std::unique_ptr<juce::DialogWindow> window;
        SetlistEditorComponent* page = nullptr;
        // Goes up with each onEdited call. Tests use it to tell edits that were stored from those
        // refused, failed or made elsewhere.
        int edits = 0;
    };

    // Rows 0 to 2 in this order, each with an id of its own. Intro has neither band nor preset,
    // which covers the empty fields.
    void gigOfThree (SetlistManager& s)
    {
        s.addSetlist ("Gig");
        s.addSong (0, makeSong ("Paranoid", "Black Sabbath", "Plexi", "s1"));
        s.addSong (0, makeSong ("Wonderwall", "Oasis", "Deluxe", "s2"));
        s.addSong (0, makeSong ("Intro", "", "", "s3"));
    }

    using SetlistEditorGui = Gui;
}

//==============================================================================
TEST_F (SetlistEditorGui, TheLayoutFollowsTheColumns)
{
    Page p;
    auto& e = *p;
    ASSERT_EQ (e.getWidth(), 720);
    ASSERT_EQ (e.getHeight(), 480);

    // The left column runs from 16 to 236 and the right one from 248 to 704, which leaves 12
    // between them and 16 at the right edge. The list ends at 426, the buttons start 8 lower at
    // 434 and end at 464, 16 above the bottom.
    EXPECT_EQ (e.getSetlistList().getBounds(), juce::Rectangle<int> (16, 40, 220, 386));
    // The three buttons stand 4 apart and end flush with the list: 18 + 60 + 4 = 82, 82 + 80 + 4 =
    // 166, 166 + 70 = 236.
    EXPECT_EQ (e.getAddButton().getBounds(), juce::Rectangle<int> (18, 434, 60, 30));
    EXPECT_EQ (e.getRenameButton().getBounds(), juce::Rectangle<int> (82, 434, 80, 30));
    EXPECT_EQ (e.getDeleteButton().getBounds(), juce::Rectangle<int> (166, 434, 70, 30));

    EXPECT_EQ (e.getSongList().getBounds(), juce::Rectangle<int> (248, 40, 456, 198));
    // The song list ends at 238, so the fields start 8 below it; 246 + 180 = 426 lines them up
    // with the end of the left list.
    EXPECT_EQ (p.fields().getBounds(), juce::Rectangle<int> (248, 246, 456, 180));
    // These bounds are relative to the fields, not to the page: 116 + 340 fills their width of
    // 456, and 144 + 28 = 172 stays within their height of 180.
    EXPECT_EQ (p.fields().getSongEditor().getBounds(), juce::Rectangle<int> (116, 0, 340, 28));
    EXPECT_EQ (p.fields().getAddBox().getBounds(), juce::Rectangle<int> (116, 144, 340, 28));
    // This row is also spaced by 4 and ends at the right column's edge: 672 + 32 = 704.
    EXPECT_EQ (e.getDoneButton().getBounds(), juce::Rectangle<int> (394, 434, 60, 30));
    EXPECT_EQ (e.getAddSongButton().getBounds(), juce::Rectangle<int> (458, 434, 90, 30));
    EXPECT_EQ (e.getRemoveSongButton().getBounds(), juce::Rectangle<int> (552, 434, 80, 30));
    EXPECT_EQ (e.getMoveUpButton().getBounds(), juce::Rectangle<int> (636, 434, 32, 30));
    EXPECT_EQ (e.getMoveDownButton().getBounds(), juce::Rectangle<int> (672, 434, 32, 30));
    EXPECT_EQ (e.getMoveUpButton().getComponentID(), "presetPrev");
    EXPECT_EQ (e.getMoveDownButton().getTooltip(), "Move song down");

    // The pair holds the x where the artist column starts and the x where the preset column
    // starts. In a row of 100 the first two columns are 90 wide each, so the second boundary, 180,
    // lies past the row's end.
    EXPECT_EQ (SetlistEditorComponent::columnBounds (456), std::make_pair (164, 282));
    EXPECT_EQ (SetlistEditorComponent::columnBounds (100), std::make_pair (90, 180));

    // Too small for anything: nothing is placed outside the page.
    e.setSize (20, 20);
    EXPECT_TRUE (e.getSongList().getBounds().isEmpty());
    EXPECT_TRUE (e.getLocalBounds().contains (e.getDoneButton().getBounds().getTopLeft()));
}

TEST_F (SetlistEditorGui, WithoutSetlistsNothingButAddActs)
{
    Page p;
    auto& e = *p;
    EXPECT_EQ (e.getSongList().getModel()->getNumRows(), 0);
    EXPECT_FALSE (p.fields().getMoveBox().isEnabled());
    EXPECT_FALSE (p.fields().getAddBox().isEnabled());

    for (auto* b : { &e.getRenameButton(), &e.getDeleteButton(), &e.getAddSongButton(), &e.getRemoveSongButton(),
                     &e.getMoveUpButton() })
        click (*b);

    // An alert could come late, so its absence is checked only after a longer wait.
    pump (100);
    EXPECT_EQ (topAlert(), nullptr);
    EXPECT_FALSE (p.file.exists());
    EXPECT_EQ (p.edits, 0);
}

TEST_F (SetlistEditorGui, SetlistsAreAddedRenamedAndDeletedInTheFile)
{
    Page p;
    auto& e = *p;

    click (e.getAddButton());
    nameIn ("Add Setlist", " Friday Gig ", "Add");
    // The spaces around the name are trimmed before it is stored.
    EXPECT_EQ (p.disk().getSetlistName (0), "Friday Gig");
    EXPECT_EQ (e.getCurrentSetlist(), 0);
    EXPECT_EQ (e.getSetlistList().getSelectedRow(), 0);
    EXPECT_EQ (p.edits, 1);

    // Empty and duplicate names are refused; another letter case is another name.
    for (auto* refused : { "   ", "Friday Gig" })
    {
        click (e.getAddButton());
        // "   " is empty once trimmed, and "Friday Gig" equals the stored name. Each try shows two
        // alerts in turn, the name dialog and then the refusal.
        nameIn ("Add Setlist", refused, "Add");
        expectMessage ("Could not add setlist", "Enter a unique non-empty name.");
    }

    click (e.getAddButton());
    nameIn ("Add Setlist", "friday gig", "Add");
    EXPECT_EQ (p.disk().getNumSetlists(), 2);
    EXPECT_EQ (e.getCurrentSetlist(), 1);

    click (e.getRenameButton());
    // Handled by hand rather than through nameIn, because the prefilled name has to be read before
    // it is replaced.
    auto* rename = waitForAlert ("Rename Setlist");
    ASSERT_NE (rename, nullptr);
    EXPECT_EQ (rename->getTextEditorContents ("name"), "friday gig");
    rename->getTextEditor ("name")->setText ("Friday Gig");
    clickButton (rename, "Rename");
    expectMessage ("Could not rename setlist", "Enter a unique non-empty name.");

    click (e.getRenameButton());
    nameIn ("Rename Setlist", "Rehearsal", "Rename");
    EXPECT_EQ (p.disk().getSetlistName (1), "Rehearsal");
    // Two additions and one rename were stored; the three refusals did not count.
    EXPECT_EQ (p.edits, 3);

    // Cancel keeps it; Delete removes it and shows nothing.
    click (e.getDeleteButton());
    auto* confirm = waitForAlert ("Delete Setlist");
    ASSERT_NE (confirm, nullptr);
    EXPECT_EQ (messageOf (*confirm), "Delete \"Rehearsal\"?");
    EXPECT_EQ (buttonsOf (*confirm), juce::StringArray ({ "Delete", "Cancel" }));
    clickButton (confirm, "Cancel");
    EXPECT_EQ (p.disk().getNumSetlists(), 2);

    click (e.getDeleteButton());
    clickButton (waitForAlert ("Delete Setlist"), "Delete");
    EXPECT_EQ (p.disk().getNumSetlists(), 1);
    // No neighbour is selected in place of the deleted setlist, although one is left.
    EXPECT_EQ (e.getCurrentSetlist(), -1);
    EXPECT_EQ (e.getSetlistList().getNumSelectedRows(), 0);
    EXPECT_EQ (e.getSetlistList().getModel()->getNumRows(), 1);
    EXPECT_EQ (p.edits, 4);
}

TEST_F (SetlistEditorGui, SongsAreAddedTypedReorderedAndRemoved)
{
    Page p (gigOfThree);
    auto& e = *p;
    auto& f = p.fields();
    // Selecting the row makes the setlist current, which fills the song list.
    e.getSetlistList().selectRow (0);
    ASSERT_EQ (e.getSongList().getModel()->getNumRows(), 3);

    click (e.getAddSongButton());
    // Stops the test here if the song is missing, since songs[3] is read next.
    ASSERT_EQ (p.disk().getSetlist (0)->songs.size(), 4);
    const auto newId = p.disk().getSetlist (0)->songs[3].id;
    EXPECT_EQ (newId.length(), 32);
    EXPECT_TRUE (newId.containsOnly ("0123456789abcdef"));
    // The new song goes to the end, index 3 after the three there were, and is selected with an
    // empty title ready for typing.
    EXPECT_EQ (e.getCurrentSong(), 3);
    EXPECT_EQ (e.getSongList().getSelectedRow(), 3);
    EXPECT_TRUE (f.getSongEditor().isEmpty());

    // Typed titles lose an old "  (...)" suffix only.
    struct Case { const char* typed; const char* stored; };
    // Outer spaces are trimmed. Two spaces before the bracket mark the old suffix, so "(Clean)" is
    // cut; "(Live)" follows a single space and belongs to the title.
    const Case cases[] = { { "  Iron Man  ", "Iron Man" }, { "Iron Man  (Clean)", "Iron Man" },
                           { "Iron Man (Live)", "Iron Man (Live)" } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.typed);
        typeInto (f.getSongEditor(), c.typed);
        pressReturn (f.getSongEditor());
        EXPECT_EQ (p.disk().getSetlist (0)->songs[3].name, c.stored);
        // The file is already right at this point, but the editor may show the stored form only
        // after later messages.
        EXPECT_TRUE (pumpUntil ([&] { return f.getSongEditor().getText() == c.stored; }, 5000));
    }

    // An artist still being typed is stored when another song is chosen.
    typeInto (f.getArtistEditor(), " Black Sabbath ");
    // The pending artist has to go to row 3, the song it was typed for, before row 0 becomes
    // current.
    e.getSongList().selectRow (0);
    EXPECT_EQ (e.getCurrentSong(), 0);
    EXPECT_EQ (p.diskSongs (0)[3], "Iron Man (Live)/Black Sabbath/");
    EXPECT_EQ (f.getArtistEditor().getText(), "Black Sabbath");
    // Both songs are now by Black Sabbath, so the artist alone would not show that the fields
    // switched; the title does.
    EXPECT_EQ (f.getSongEditor().getText(), "Paranoid");

    // The first song does not move up: nothing is written.
    const auto before = bytesOf (p.file);
    const auto edits = p.edits;
    click (e.getMoveUpButton());
    EXPECT_TRUE (bytesOf (p.file) == before);
    EXPECT_EQ (p.edits, edits);

    click (e.getMoveDownButton());
    // The selection follows the song from row 0 to row 1, so a second press would move the same
    // song on.
    EXPECT_EQ (e.getCurrentSong(), 1);
    EXPECT_EQ (e.getSongList().getSelectedRow(), 1);
    EXPECT_EQ (p.diskSongs (0), juce::StringArray ({ "Wonderwall/Oasis/Deluxe", "Paranoid/Black Sabbath/Plexi",
                                                     "Intro//", "Iron Man (Live)/Black Sabbath/" }));

    // The last one does not move down.
    e.getSongList().selectRow (3);
    const auto atEnd = bytesOf (p.file);
    click (e.getMoveDownButton());
    EXPECT_TRUE (bytesOf (p.file) == atEnd);

    click (e.getMoveUpButton());
    // Iron Man (Live) has gone from row 3 to row 2 and Intro is last again. The removal below
    // therefore takes row 2 and leaves Intro in place.
    EXPECT_EQ (e.getCurrentSong(), 2);

    // REMOVE takes the current song away and shows none.
    click (e.getRemoveSongButton());
    EXPECT_EQ (e.getCurrentSong(), -1);
    EXPECT_EQ (e.getSongList().getNumSelectedRows(), 0);
    EXPECT_TRUE (f.getSongEditor().isEmpty());
    EXPECT_EQ (p.diskSongs (0), juce::StringArray ({ "Wonderwall/Oasis/Deluxe", "Paranoid/Black Sabbath/Plexi",
                                                     "Intro//" }));
}

TEST_F (SetlistEditorGui, ShowingAnOldTitleNeverRewritesIt)
{
    Page p ([] (SetlistManager& s)
    {
        s.addSetlist ("Gig");
        // Two spaces before the bracket make this an old suffix: the editor shows "Paranoid" while
        // the file keeps the full title.
        s.addSong (0, makeSong ("Paranoid  (Plexi)", "Black Sabbath", "Plexi", "s1"));
        s.addSong (0, makeSong ("Intro", "", "", "s2"));
    });
    auto& e = *p;
    e.getSetlistList().selectRow (0);
    e.getSongList().selectRow (0);
    EXPECT_EQ (p.fields().getSongEditor().getText(), "Paranoid");

    // Another field committed, another song chosen: the title stays as stored.
    typeInto (p.fields().getArtistEditor(), "Sabbath");
    pressReturn (p.fields().getArtistEditor());
    // Leaving the song commits its fields, yet the shown title differs from the stored one.
    // Storing it because of that difference would drop "  (Plexi)" without the player having typed
    // anything.
    e.getSongList().selectRow (1);
    EXPECT_EQ (p.diskSongs (0)[0], "Paranoid  (Plexi)/Sabbath/Plexi");
}

TEST_F (SetlistEditorGui, PresetLinksAreChosenByNameAndKeptWhenTheLibraryLacksThem)
{
    Page p ([] (SetlistManager& s)
    {
        s.addSetlist ("Gig");
        // The library has no preset "Gone", so this link points at nothing.
        s.addSong (0, makeSong ("Ghost", "", "Gone", "s1"));
        s.addSong (0, makeSong ("Intro", "", "", "s2"));
    });
    auto& e = *p;
    auto& box = p.fields().getPresetBox();
    e.getSetlistList().selectRow (0);
    e.getSongList().selectRow (0);

    // Groups in library order, then the ungrouped presets.
    EXPECT_EQ (itemsOf (box), juce::StringArray ({ "No linked preset", "Deluxe", "Plexi", "Loose" }));
    // Item ids are the library index plus 2: a combo box keeps 0 for nothing selected, and 1 is
    // "No linked preset". The id goes by the library, not by the row in the box.
    EXPECT_EQ (box.getItemId (1), p.library.indexOfPreset ("Deluxe") + 2);

    // A link the library lacks reads "No linked preset" and survives other edits.
    EXPECT_EQ (box.getSelectedId(), 0);
    EXPECT_EQ (box.getTextWhenNothingSelected(), "No linked preset");
    typeInto (p.fields().getArtistEditor(), "Casper");
    pressReturn (p.fields().getArtistEditor());
    // Going away and back loads the fields anew, which must not store the empty selection over
    // "Gone".
    e.getSongList().selectRow (1);
    e.getSongList().selectRow (0);
    EXPECT_EQ (p.diskSongs (0)[0], "Ghost/Casper/Gone");

    // Only the player's own choice of item 1 clears it.
    choose (box, SetlistPresetBox::noPresetId);
    EXPECT_EQ (p.diskSongs (0)[0], "Ghost/Casper/");

    choose (box, p.library.indexOfPreset ("Plexi") + 2);
    EXPECT_EQ (p.diskSongs (0)[0], "Ghost/Casper/Plexi");

    // Presets renamed and added after the page was built: every item links
    // the preset it names.
    ASSERT_GE (p.library.renamePreset (p.library.indexOfPreset ("Deluxe"), "Twin"), 0);
    // A rename or an addition can shift library indexes, so ids handed out earlier might now mean
    // other presets.
    ASSERT_GE (p.library.savePreset (named ("Acoustic")), 0);
    // The items are checked after the pop-up has been opened, the moment at which a player would
    // need them up to date.
    box.showPopup();
    pump (30);
    juce::PopupMenu::dismissAllActiveMenus();
    pump (30);
    EXPECT_TRUE (itemsOf (box).contains ("Twin"));
    EXPECT_TRUE (itemsOf (box).contains ("Acoustic"));
    EXPECT_EQ (box.getText(), "Plexi");

    for (auto* name : { "Twin", "Acoustic" })
    {
        SCOPED_TRACE (name);
        // The index is looked up afresh for each name, never kept from before the rename.
        choose (box, p.library.indexOfPreset (name) + 2);
        EXPECT_EQ (p.diskSongs (0)[0], juce::String ("Ghost/Casper/") + name);
    }
}

TEST_F (SetlistEditorGui, SongsMoveAndJoinOtherSetlists)
{
    Page p ([] (SetlistManager& s)
    {
        s.addSetlist ("A");
        s.addSetlist ("B");
        s.addSetlist ("C");
        // The same id in A and B makes this one song that stands in two setlists.
        s.addSong (0, makeSong ("Shared", "", "", "s1"));
        s.addSong (0, makeSong ("Own", "", "", "s2"));
        s.addSong (1, makeSong ("Shared", "", "", "s1"));
    });
    auto& e = *p;
    auto& f = p.fields();
    e.getSetlistList().selectRow (0);
    e.getSongList().selectRow (0);

    EXPECT_EQ (f.getAddBox().getText(), "");
    EXPECT_EQ (f.getAddBox().getTextWhenNothingSelected(), "Also in B");
    // Only C can be chosen: A is the setlist on show and B already holds the song.
    EXPECT_EQ (itemsOf (f.getAddBox()), juce::StringArray ({ "A (off)", "B (off)", "C" }));
    EXPECT_EQ (f.getMoveBox().getText(), "A");

    // Added to C: it is there too, and the box is back to nothing chosen.
    choose (f.getAddBox(), 3);
    // Item ids here are the setlist index plus 1, so 3 is C.
    EXPECT_EQ (p.disk().getSetlistsContaining ("s1"), juce::StringArray ({ "A", "B", "C" }));
    EXPECT_EQ (f.getAddBox().getSelectedId(), 0);
    EXPECT_EQ (f.getAddBox().getTextWhenNothingSelected(), "Also in B, C");

    // Moved to B, which holds it already: it only leaves A.
    choose (f.getMoveBox(), 2);
    EXPECT_EQ (p.diskSongs (0), juce::StringArray ({ "Own//" }));
    // Still one song in B: the move made no second copy.
    EXPECT_EQ (p.disk().getSetlist (1)->songs.size(), 1);
    // The song has left the setlist on show, so no song is current and the fields have nothing to
    // act on.
    EXPECT_EQ (e.getCurrentSong(), -1);
    EXPECT_FALSE (f.getMoveBox().isEnabled());

    // Row 0 is now Own, which no other setlist holds, so the box asks for a choice instead of
    // naming places.
    e.getSongList().selectRow (0);
    EXPECT_EQ (f.getAddBox().getTextWhenNothingSelected(), "Choose a setlist");
    choose (f.getMoveBox(), 3);
    // Shared joined C earlier, so Own comes after it.
    EXPECT_EQ (p.diskSongs (2), juce::StringArray ({ "Shared//", "Own//" }));
    // One addition to C, one move to B and one move to C.
    EXPECT_EQ (p.edits, 3);
}

TEST_F (SetlistEditorGui, ItOpensAtTheStoresSelectionAndFollowsChangesMadeElsewhere)
{
    Page p ([] (SetlistManager& s)
    {
        gigOfThree (s);
        s.addSetlist ("Rehearsal");
        s.addSong (1, makeSong ("Warm-up", "", "", "w1"));
        s.addSong (1, makeSong ("Scales", "", "", "w2"));
        // The selection is written by the filling store and read by the page's own, so it has to
        // survive in the file.
        s.setSelection (1, 1);
    });
    auto& e = *p;
    EXPECT_EQ (e.getCurrentSetlist(), 1);
    EXPECT_EQ (e.getCurrentSong(), 1);
    EXPECT_EQ (e.getSetlistList().getSelectedRow(), 1);
    EXPECT_EQ (e.getSongList().getSelectedRow(), 1);
    EXPECT_EQ (p.fields().getSongEditor().getText(), "Scales");

    // A song changed and one added by someone else show here.
    auto scales = p.store->getSetlist (1)->songs[1];
    // scales is a copy, so the store learns of the new band only through updateSong.
    scales.band = "Daily";
    p.store->updateSong (scales);
    p.store->addSong (1, makeSong ("Cool-down", "", "", "w3"));
    // The page takes up changes made in the store through later messages, so the test waits for
    // the text.
    EXPECT_TRUE (pumpUntil ([&] { return p.fields().getArtistEditor().getText() == "Daily"; }, 5000));
    EXPECT_EQ (e.getSongList().getModel()->getNumRows(), 3);
    // onEdited tells of the page's own edits only; changes made straight in the store do not
    // count.
    EXPECT_EQ (p.edits, 0);
}

TEST_F (SetlistEditorGui, DoubleClickingAColumnEditsThatField)
{
    Page p (gigOfThree);
    auto& e = *p;
    e.getSetlistList().selectRow (0);
    auto& list = e.getSongList();
    // The columns are worked out from the row width the list really has, so the clicks below hit
    // them whether or not a scroll bar takes up space.
    const auto width = list.getVisibleRowWidth();
    const auto [first, second] = SetlistEditorComponent::columnBounds (width);

    auto doubleClick = [&] (int row, int x)
    {
        // The row's own position: the model reads x only.
        auto* rowComponent = &list;
        const auto now = juce::Time::getCurrentTime();
        const juce::MouseEvent event (juce::Desktop::getInstance().getMainMouseSource(), { (float) x, 10.0f }, {},
                                      1.0f, 0.0f, 0.0f, 0.0f, 0.0f, rowComponent, rowComponent, now,
                                      { (float) x, 10.0f }, now, 2, false);
        // The model is called directly, with no single click before it, so the double click itself
        // has to make the row current.
        list.getModel()->listBoxItemDoubleClicked (row, event);
        pump (30);
    };

    doubleClick (1, first / 2);
    EXPECT_EQ (e.getCurrentSong(), 1);
    // The whole of "Wonderwall" is highlighted, 10 letters, so typing replaces it. The artist
    // below, "Black Sabbath", has 13.
    EXPECT_EQ (p.fields().getSongEditor().getHighlightedRegion(), juce::Range<int> (0, 10));

    doubleClick (0, first + 1);
    EXPECT_EQ (e.getCurrentSong(), 0);
    EXPECT_EQ (p.fields().getArtistEditor().getHighlightedRegion(), juce::Range<int> (0, 13));

    // The boundary pixel itself already belongs to the preset column.
    doubleClick (1, second);
    EXPECT_EQ (e.getCurrentSong(), 1);
    EXPECT_TRUE (p.fields().getPresetBox().isPopupActive());
}

TEST_F (SetlistEditorGui, WithAnUnreadableFileEveryEditFailsVisiblyAndTheFileStays)
{
    Page p ([] (SetlistManager& s)
    {
        gigOfThree (s);
        s.addSetlist ("Rehearsal");
        s.addSong (1, makeSong ("Paranoid", "Black Sabbath", "Plexi", "s1"));
    });

    // The file turns into one from a newer version: the store keeps what it held.
    const auto newer = p.file.loadFileAsString().replace ("version=\"2\"", "version=\"3\"");
    ASSERT_TRUE (p.file.replaceWithText (newer));
    p.store->reload();
    ASSERT_FALSE (p.store->isLoadedOk());
    // The page is built again so that it starts over a store that has failed to load. References
    // into it are taken only after open(), as the old page is gone.
    p.window.reset();
    p.open();

    auto& e = *p;
    auto& f = p.fields();
    e.getSetlistList().selectRow (0);
    // Wonderwall is in the middle of three songs and in no other setlist. Both moves and both
    // setlist boxes would therefore work on it, so only the unreadable file can be the reason for
    // a refusal.
    e.getSongList().selectRow (1);
    ASSERT_EQ (f.getSongEditor().getText(), "Wonderwall");
    const auto before = bytesOf (p.file);
    const juce::String readOnly (SetlistEditorComponent::readOnlyText);

    // Adding, renaming and deleting a setlist are refused at once: the first alert is the refusal,
    // with no name dialog or question before it.
    struct Case { const char* what; std::function<void()> edit; const char* title; };
    const Case cases[] = {
        { "add setlist", [&] { click (e.getAddButton()); }, "Could not add setlist" },
        { "rename setlist", [&] { click (e.getRenameButton()); }, "Could not rename setlist" },
        { "delete setlist", [&] { click (e.getDeleteButton()); }, "Could not delete setlist" },
        { "add song", [&] { click (e.getAddSongButton()); }, "Could not add song" },
        { "remove song", [&] { click (e.getRemoveSongButton()); }, "Could not remove song" },
        { "move up", [&] { click (e.getMoveUpButton()); }, "Could not move song" },
        { "move down", [&] { click (e.getMoveDownButton()); }, "Could not move song" },
        { "title", [&] { typeInto (f.getSongEditor(), "Champagne"); pressReturn (f.getSongEditor()); }, "Could not change song" },
        { "artist", [&] { typeInto (f.getArtistEditor(), "Blur"); pressReturn (f.getArtistEditor()); }, "Could not change song" },
        { "preset", [&] { choose (f.getPresetBox(), p.library.indexOfPreset ("Loose") + 2); }, "Could not change song" },
        { "move to", [&] { choose (f.getMoveBox(), 2); }, "Could not move song" },
        { "add to", [&] { choose (f.getAddBox(), 2); }, "Could not add song" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        c.edit();
        expectMessage (c.title, readOnly);
        // A typed field can be committed by Return and again when it loses focus; the pause gives
        // a second alert time to show.
        pump (50);
        EXPECT_EQ (topAlert(), nullptr) << "told once";

        // The page shows what the store still holds.
        EXPECT_EQ (e.getSetlistList().getModel()->getNumRows(), 2);
        EXPECT_EQ (e.getSongList().getModel()->getNumRows(), 3);
        // The refused typing is gone from the fields as well, so each case starts from the same
        // state.
        EXPECT_EQ (f.getSongEditor().getText(), "Wonderwall");
        EXPECT_EQ (f.getArtistEditor().getText(), "Oasis");
        EXPECT_EQ (f.getPresetBox().getText(), "Deluxe");
        EXPECT_EQ (f.getMoveBox().getText(), "Gig");
        EXPECT_TRUE (bytesOf (p.file) == before);
    }

    EXPECT_EQ (p.edits, 0);
}

TEST_F (SetlistEditorGui, AWriteThatFailsIsToldAndTheEditShows)
{
    Page p;
    // A file where the folder should be: the store can load nothing and write nothing.
    const auto blocked = p.temp / "Blocked";
    ASSERT_TRUE (blocked.replaceWithText ("not a folder"));
    // The path leads through a plain file, so neither the folder nor setlists.xml can be made
    // there.
    p.store = std::make_unique<SetlistManager> (blocked.getChildFile ("setlists.xml"));
    p.window.reset();
    p.open();
    auto& e = *p;

    click (e.getAddButton());
    // Here the name dialog does come up, unlike with an unreadable file: the edit is taken and
    // only its saving fails.
    nameIn ("Add Setlist", "Gig", "Add");
    expectMessage ("Could not add setlist", SetlistEditorComponent::notSavedText);
    // The setlist stays in the store's memory and on show, although it is in no file.
    EXPECT_EQ (e.getSetlistList().getModel()->getNumRows(), 1);
    EXPECT_EQ (blocked.loadFileAsString(), "not a folder");
    // An edit that did not reach the file is not reported through onEdited.
    EXPECT_EQ (p.edits, 0);
}

TEST_F (SetlistEditorGui, DoneHidesTheWindowAndStoresTheTyping)
{
    Page p (gigOfThree);
    auto& e = *p;
    e.getSetlistList().selectRow (0);
    e.getSongList().selectRow (2);
    // No Return is pressed, so Done is what has to commit this text.
    typeInto (p.fields().getArtistEditor(), "Band");
    click (e.getDoneButton());
    // The window is only hidden, so the page still exists and can be shown again.
    EXPECT_FALSE (p.window->isVisible());
    EXPECT_EQ (p.diskSongs (0)[2], "Intro/Band/");
}
