// The setlist store: its file round trip, the loader's repairs and limits,
// refusing files it must not overwrite, and the edits shared songs rely on.

#include "tools/SetlistManager.h"
#include "app/ProfileStore.h"
#include "support/SetlistSongs.h"
#include "support/TestSupport.h"
#include <gtest/gtest.h>

using testsupport::TempFolder;
using testsupport::makeSong;
using Song = SetlistManager::Song;

namespace
{
// An index with no setlist gives an empty array, because getSetlist returns nullptr there. A test
// that compares names then fails with a readable difference instead of crashing.
juce::StringArray songNames (const SetlistManager& store, int setlist)
{
    juce::StringArray names;

    if (auto* list = store.getSetlist (setlist))
        for (const auto& s : list->songs)
            names.add (s.name);

    return names;
}

// Collects log messages for as long as it is in scope, then puts the earlier logger back. The
// restore has to happen in the destructor, since JUCE keeps only a raw pointer to the current
// logger and would otherwise be left with a dangling one.
struct LogCapture : juce::Logger
{
    LogCapture()  { juce::Logger::setCurrentLogger (this); }
    ~LogCapture() override { juce::Logger::setCurrentLogger (previous); }
    void logMessage (const juce::String& message) override { lines.add (message); }

    // Member initialisers run before the constructor body, so this reads the logger that was
    // current before setCurrentLogger installs this one.
    juce::Logger* previous = juce::Logger::getCurrentLogger();
    juce::StringArray lines;
};

// Counts change messages from one broadcaster. ChangeBroadcaster delivers them asynchronously and
// may merge several into one callback, so tests pump the message loop and check for a count above
// zero, not an exact number. Declare it after the broadcaster, because its destructor still uses
// the reference.
struct ChangeCounter : juce::ChangeListener
{
    explicit ChangeCounter (juce::ChangeBroadcaster& b) : broadcaster (b) { b.addChangeListener (this); }
    ~ChangeCounter() override { broadcaster.removeChangeListener (this); }
    void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }

    juce::ChangeBroadcaster& broadcaster;
    int count = 0;
};

// Compared as a whole line by StringArray::contains, so it has to match the store's log message
// character for character.
const juce::String readOnlyLine ("Setlists were not saved because the existing file is unreadable or from a future version.");

struct SetlistStoreTest : ::testing::Test
{
    // Has to stay declared before file, whose initialiser builds its path from it.
    TempFolder temp;
    juce::File file = temp / "Profile/setlists.xml";

    // A valid file of exactly this many bytes.
    static juce::String paddedFile (juce::int64 bytes)
    {
        // The text is plain ASCII, so its length in characters is also its size in UTF-8 bytes.
        // Head and tail take 73 + 11 = 84 bytes, so a request for 100 bytes gets 16 spaces of
        // padding, placed before the closing root tag where they leave the XML valid.
        const juce::String head ("<SETLISTS version=\"2\"><SETLIST name=\"A\"><SONG name=\"x\" id=\"1\"/></SETLIST>");
        const juce::String tail ("</SETLISTS>");
        return head + juce::String::repeatedString (" ", (int) (bytes - head.length() - tail.length())) + tail;
    }

    // Writes the bytes exactly as given, without any line-ending conversion. A failed ASSERT only
    // returns from this helper, so the calling test carries on after it.
    void writeFile (const juce::String& text) const
    {
        file.getParentDirectory().createDirectory();
        file.deleteFile();
        // Creating the file first is what makes the empty case work: replaceWithData deletes the
        // file when given zero bytes, so empty text skips that call and leaves a file of zero
        // length.
        ASSERT_TRUE (file.create().wasOk());
        ASSERT_TRUE (text.isEmpty() || file.replaceWithData (text.toRawUTF8(), text.getNumBytesAsUTF8()));
    }

    // Two setlists sharing song "s1"; the second is selected at that song.
    std::unique_ptr<SetlistManager> makeShared() const
    {
        // Each edit goes through the public methods and is saved, so the file matches memory on
        // return. Setlist 0 holds s1, s2 and setlist 1 holds s3, s1. The preset "Clean" occurs
        // once in each, which the preset rename tests rely on.
        auto store = std::make_unique<SetlistManager> (file);
        store->addSetlist ("Gig");
        store->addSetlist ("Rehearsal");
        store->addSong (0, makeSong ("Paranoid", "Black Sabbath", "Crunch", "s1"));
        store->addSong (0, makeSong ("Wonderwall", "Oasis", "Clean", "s2"));
        store->addSong (1, makeSong ("Intro", "", "Clean", "s3"));
        store->addSong (1, makeSong ("Paranoid", "Black Sabbath", "Crunch", "s1"));
        store->setSelection (1, 1);
        return store;
    }
};
}

//==============================================================================
TEST_F (SetlistStoreTest, RoundTripsEveryFieldInTheFileFormat)
{
    SetlistManager store (file);
    ChangeCounter counter (store);
    // A file that does not exist counts as loaded, so a new profile can be edited straight away.
    // Constructing the store does not create the file.
    EXPECT_TRUE (store.isLoadedOk());
    EXPECT_FALSE (file.exists());

    // The values hold a non-ASCII letter and the characters XML has to escape, so a mistake in
    // encoding or escaping shows up in the comparison after reloading.
    Song full { juce::CharPointer_UTF8 ("Mot\xc3\xb6rhead"), "Ace of Spades", "Lead & \"Boost\" <1>", "abc", "Drop D", "cat-17" };
    Song blank;
    // A song with nothing but an id has to survive the round trip too; the loader may not drop it
    // for its empty name.
    blank.id = "only-id";

    ASSERT_EQ (store.addSetlist ("  Friday Gig  "), 0);
    ASSERT_EQ (store.addSetlist ("Empty"), 1);
    store.addSong (0, full);
    store.addSong (0, blank);
    store.setSelection (0, 1);
    EXPECT_TRUE (testsupport::pumpUntil ([&] { return counter.count > 0; }, 5000));

    const auto text = file.loadFileAsString();
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<SETLISTS version=\"2\" selectedSetlist=\"0\" selectedSong=\"1\">\r\n"));
    EXPECT_TRUE (text.contains ("<SETLIST name=\"Friday Gig\">"));

    // Every attribute is written, in a fixed order.
    const auto lastSong = text.fromLastOccurrenceOf ("<SONG", false, false);
    // Each search starts where the previous attribute was found, so one written too early is not
    // found and gives -1, which fails the check. The jmax keeps the position from going back to -1
    // after such a failure.
    int at = 0;

    for (auto* attribute : { "band=\"\"", "name=\"\"", "preset=\"\"", "id=\"only-id\"", "tuning=\"\"", "catalogId=\"\"" })
    {
        const auto next = lastSong.indexOf (at, attribute);
        EXPECT_GE (next, at) << attribute;
        at = juce::jmax (at, next);
    }

    SetlistManager again (file);
    EXPECT_TRUE (again.isLoadedOk());
    ASSERT_EQ (again.getNumSetlists(), 2);
    EXPECT_EQ (again.getSetlistName (0), "Friday Gig");
    EXPECT_EQ (again.getSetlistName (1), "Empty");
    // Compares whole songs in order, the blank one included, between the reloaded store and the
    // one that wrote the file.
    EXPECT_TRUE (again.getSetlist (0)->songs == store.getSetlist (0)->songs);
    EXPECT_EQ (again.getSetlist (0)->songs[0], full);
    EXPECT_TRUE (again.getSetlist (1)->songs.isEmpty());
    EXPECT_EQ (again.getSelectedSetlist(), 0);
    EXPECT_EQ (again.getSelectedSong(), 1);
    // Out-of-range indexes are allowed in both getters: they answer with nullptr and an empty
    // name.
    EXPECT_EQ (again.getSetlist (2), nullptr);
    EXPECT_EQ (again.getSetlistName (-1), "");
}

TEST_F (SetlistStoreTest, DefaultStoreUsesTheActiveProfile)
{
    const auto expected = ProfileStore::getActiveProfileFolder().getChildFile ("setlists.xml");
    EXPECT_EQ (SetlistManager::getFile(), expected);

    // Without an argument the store works on the active profile's file, so this test writes there
    // and not in the fixture's temporary folder.
    SetlistManager store;
    EXPECT_EQ (store.getStoreFile(), expected);
    store.addSetlist ("Gig");
    // A setlist without songs is written as a self-closing element. Searching with contains leaves
    // room for other setlists already in that profile.
    EXPECT_TRUE (expected.loadFileAsString().contains ("<SETLIST name=\"Gig\"/>"));
}

TEST_F (SetlistStoreTest, FailedWriteIsLoggedAndReported)
{
    (temp / "Profile").replaceWithText ("a file where the folder should be");
    // Installed before the store is built, so messages from its constructor would be caught as
    // well.
    LogCapture log;
    SetlistManager store (file);

    EXPECT_FALSE (store.isUnsaved());
    // A failed write differs from a refused file: the edit is accepted and returns its index, and
    // isUnsaved reports that disk and memory differ. After a refused load the same call returns
    // -1.
    EXPECT_EQ (store.addSetlist ("Gig"), 0);   // kept in memory for a later save
    EXPECT_TRUE (store.isUnsaved());
    EXPECT_FALSE (store.save());
    EXPECT_TRUE (log.lines.contains ("Could not save setlists: " + file.getFullPathName()));

    // Once the folder can be made, the next save writes what memory holds.
    ASSERT_TRUE ((temp / "Profile").deleteFile());
    // The obstacle is gone but no folder has been made in its place, so save has to create it.
    EXPECT_TRUE (store.save());
    EXPECT_FALSE (store.isUnsaved());
    // A second store reads from disk, which proves the setlist reached the file and is not just in
    // the first store's memory.
    EXPECT_EQ (SetlistManager (file).getSetlistName (0), "Gig");
}

//==============================================================================
TEST_F (SetlistStoreTest, AcceptsFilesAtTheLimits)
{
    // Only the first setlist gets songs, so the total equals songsInFirst whatever the number of
    // setlists. A null version leaves the attribute out altogether.
    auto manyLists = [] (int lists, int songsInFirst, const char* version)
    {
        juce::String t ("<SETLISTS");
        if (version != nullptr) t << " version=\"" << version << "\"";
        t << ">";
        for (int i = 0; i < lists; ++i)
        {
            t << "<SETLIST name=\"L" << i << "\">";
            for (int j = 0; j < (i == 0 ? songsInFirst : 0); ++j)
                t << "<SONG name=\"S" << j << "\" id=\"" << j << "\"/>";
            t << "</SETLIST>";
        }
        return t + "</SETLISTS>";
    };

    struct Case { const char* what; juce::String text; int setlists; };
    // The limits are inclusive: these sizes load, while the refusal test goes one past each of
    // them. A missing version and version 1 are read as well as version 2.
    const Case cases[] = {
        { "exactly 16 MiB", paddedFile (SetlistManager::maxFileBytes), 1 },
        { "1024 setlists", manyLists (1024, 1, "2"), 1024 },
        { "20000 songs", manyLists (2, 20000, "2"), 2 },
        { "no version", manyLists (1, 1, nullptr), 1 },
        { "version 1", manyLists (1, 1, "1"), 1 },
    };

    // Checks the fixture itself. If the padding were a byte short, the size case would still pass
    // without touching the limit.
    ASSERT_EQ (cases[0].text.getNumBytesAsUTF8(), (size_t) SetlistManager::maxFileBytes);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        writeFile (c.text);
        SetlistManager store (file);
        EXPECT_TRUE (store.isLoadedOk());
        EXPECT_EQ (store.getNumSetlists(), c.setlists);
    }
}

TEST_F (SetlistStoreTest, RefusesFilesItMustNotOverwrite)
{
    // Ids combine setlist and song number, such as "2-15", so no two songs share one. With
    // blankNames, each setlist after the first is named with two spaces, the kind of name the
    // loader drops.
    auto lists = [] (int count, int songsEach, bool blankNames)
    {
        juce::String t ("<SETLISTS version=\"2\">");
        for (int i = 0; i < count; ++i)
        {
            t << "<SETLIST name=\"" << (blankNames && i > 0 ? juce::String ("  ") : "L" + juce::String (i)) << "\">";
            for (int j = 0; j < songsEach; ++j)
                t << "<SONG name=\"S\" id=\"" << i << "-" << j << "\"/>";
            t << "</SETLIST>";
        }
        return t + "</SETLISTS>";
    };

    struct Case { const char* what; juce::String text; };
    // The last case makes 3 x 6667 = 20001 songs, of which only 6667 are in a setlist with a
    // usable name. It is refused all the same, so the song limit counts the whole file and not
    // just what would be kept.
    const Case cases[] = {
        { "newer version", "<SETLISTS version=\"3\"><SETLIST name=\"Gig\"/></SETLISTS>" },
        { "empty file", "" },
        { "not XML", "Gig: Paranoid, Wonderwall" },
        { "other root", "<PRESETS version=\"2\"/>" },
        { "one byte over 16 MiB", paddedFile (SetlistManager::maxFileBytes + 1) },
        { "1025 setlists", lists (1025, 0, false) },
        { "20001 songs, some in blank-named setlists", lists (3, 6667, true) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        writeFile (c.text);
        // Raw bytes are compared, so a rewrite that changed nothing but line endings or encoding
        // would be noticed too.
        juce::MemoryBlock before;
        file.loadFileAsData (before);

        // A new capture for each case, so a line logged for an earlier file cannot satisfy the
        // check below.
        LogCapture log;
        SetlistManager store (file);
        EXPECT_FALSE (store.isLoadedOk());
        EXPECT_EQ (store.getNumSetlists(), 0);

        // Nothing is taken that could not be kept, and nothing reaches the file.
        EXPECT_EQ (store.addSetlist ("New"), -1);
        // Returns nothing to test; had it saved, the byte comparison at the end would show it.
        store.setSelection (0, 0);
        EXPECT_FALSE (store.save());
        EXPECT_EQ (store.getNumSetlists(), 0);
        EXPECT_TRUE (log.lines.contains (readOnlyLine));

        juce::MemoryBlock after;
        file.loadFileAsData (after);
        EXPECT_TRUE (before == after);
    }
}

TEST_F (SetlistStoreTest, RefusedReloadKeepsTheStoreUntilAGoodOne)
{
    auto store = makeShared();
    const auto good = file.loadFileAsString();

    writeFile ("<SETLISTS version=\"3\"/>");
    // A refused reload blocks edits but keeps the setlists already in memory, whereas a store
    // constructed on such a file starts empty.
    store->reload();
    EXPECT_FALSE (store->isLoadedOk());
    EXPECT_EQ (songNames (*store, 0), juce::StringArray ("Paranoid", "Wonderwall"));

    // These three edits return nothing, so their refusal is checked through the song names and the
    // preset below. All of them would have changed something in an editable store.
    store->removeSong (0, "s1");
    store->updateSong (makeSong ("Paranoid", "Sabbath", "Lead", "s1"));
    store->renamePreset ("Clean", "Glass");
    EXPECT_FALSE (store->moveSong (0, 0, 1));
    EXPECT_FALSE (store->removeSetlist (0));
    EXPECT_EQ (store->renameSetlist (0, "Other"), -1);
    EXPECT_EQ (songNames (*store, 0), juce::StringArray ("Paranoid", "Wonderwall"));
    EXPECT_EQ (store->getSetlist (1)->songs[0].preset, "Clean");
    EXPECT_EQ (file.loadFileAsString(), "<SETLISTS version=\"3\"/>");

    writeFile (good);
    // A successful reload lifts the block. The new setlist gets index 2, after the two restored
    // from the saved text.
    store->reload();
    EXPECT_TRUE (store->isLoadedOk());
    EXPECT_EQ (store->addSetlist ("New"), 2);
    EXPECT_TRUE (file.loadFileAsString().contains ("<SETLIST name=\"New\"/>"));
}

//==============================================================================
TEST_F (SetlistStoreTest, LoaderRepairsOldAndDamagedEntries)
{
    // The old separator is a right arrow with two spaces on each side. The second string holds the
    // same arrow after its three UTF-8 bytes were each taken for a character and encoded again, so
    // the loader has to recognise both forms.
    const juce::String arrow (juce::CharPointer_UTF8 ("Song A  \xe2\x86\x92  Live version"));
    const juce::String mangled (juce::CharPointer_UTF8 ("Song B  \xc3\xa2\xc2\x86\xc2\x92  Acoustic"));

    writeFile ("<SETLISTS selectedSetlist=\"1\" selectedSong=\"9\">"
               "<SETLIST name=\"  First  \">"
               "<SONG band=\" Band \" name=\"" + arrow + "\" preset=\" Clean \" id=\"\" tuning=\" E \" catalogId=\" c1 \"/>"
               "<SONG name=\"" + mangled + "\"/>"
               "<SONG name=\"Twin\" band=\"X\" preset=\"P\"/>"
               "<SONG name=\"Twin\" band=\"X\" preset=\"P\"/>"
               "</SETLIST>"
               "<SETLIST name=\"   \"><SONG name=\"Lost\"/></SETLIST>"
               "<SETLIST name=\"Second\">"
               "<SONG name=\"Twin\" band=\"X\" preset=\"P\"/>"
               "<SONG name=\"Song A  \" band=\"Band\" preset=\"Clean\"/>"
               "<SONG band=\"Nameless\"/>"
               "<SONG name=\"Kept\" id=\"fixed\"/>"
               "</SETLIST></SETLISTS>");

    // Read before the store is built, to compare with the file after loading.
    const auto written = file.loadFileAsString();
    SetlistManager store (file);
    ASSERT_TRUE (store.isLoadedOk());
    ASSERT_EQ (store.getNumSetlists(), 2);
    EXPECT_EQ (store.getSetlistName (0), "First");
    EXPECT_EQ (store.getSetlistName (1), "Second");

    const auto& first = store.getSetlist (0)->songs;
    const auto& second = store.getSetlist (1)->songs;
    // Names are cut at the separator, so "Live version" and "Acoustic" are gone.
    EXPECT_EQ (songNames (store, 0), juce::StringArray ("Song A", "Song B", "Twin", "Twin"));
    EXPECT_EQ (first[0].band, "Band");
    EXPECT_EQ (first[0].preset, "Clean");
    // Unlike band and preset, tuning and catalogId keep their surrounding spaces.
    EXPECT_EQ (first[0].tuning, " E ");
    EXPECT_EQ (first[0].catalogId, " c1 ");

    // Equal entries in one setlist stay two songs; in a later one they are
    // the last equal earlier song.
    EXPECT_NE (first[2].id, first[3].id);
    EXPECT_EQ (second[0].id, first[3].id);
    // These match only after repair: the earlier entry was " Band ", " Clean " and a name with an
    // arrow. Its tuning and catalogId are absent here, so those fields do not take part in the
    // match.
    EXPECT_EQ (second[1].id, first[0].id);
    EXPECT_EQ (second[3].id, "fixed");

    // An empty id and a missing one are both replaced by a generated id of 32 hexadecimal digits.
    for (const auto& s : first)
        EXPECT_EQ (s.id.length(), 32) << s.name;
    EXPECT_TRUE (second[2].id.containsOnly ("0123456789abcdef") && second[2].id.length() == 32);

    // The index counts the setlists that were kept. Position 1 in the file is the blank-named one,
    // but after its removal 1 is "Second". Song 9 is beyond its four songs, so only the song
    // selection is dropped.
    EXPECT_EQ (store.getSelectedSetlist(), 1);
    EXPECT_EQ (store.getSelectedSong(), -1);

    // Loading writes nothing back.
    EXPECT_EQ (file.loadFileAsString(), written);
}

TEST_F (SetlistStoreTest, LoaderDropsASelectionOutOfRange)
{
    struct Case { int setlist, song, expectedSetlist, expectedSong; };
    // With three setlists, 5 and -1 are invalid and take the song down with them. Setlist 2 has
    // four songs, so 3 is the last valid one and 9 is dropped alone. Setlist 0 is empty, so even
    // song 0 is out of range.
    const Case cases[] = { { 5, 0, -1, -1 }, { -1, 2, -1, -1 }, { 2, 9, 2, -1 }, { 2, 3, 2, 3 }, { 0, 0, 0, -1 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.setlist) + "/" + juce::String (c.song));
        writeFile ("<SETLISTS version=\"2\" selectedSetlist=\"" + juce::String (c.setlist) + "\" selectedSong=\"" + juce::String (c.song) + "\">"
                   "<SETLIST name=\"A\"/><SETLIST name=\"B\"/><SETLIST name=\"C\">"
                   "<SONG name=\"1\"/><SONG name=\"2\"/><SONG name=\"3\"/><SONG name=\"4\"/></SETLIST></SETLISTS>");
        SetlistManager store (file);
        EXPECT_EQ (store.getSelectedSetlist(), c.expectedSetlist);
        EXPECT_EQ (store.getSelectedSong(), c.expectedSong);
    }
}

TEST (SetlistStore, FindsTheLegacyArrowOnly)
{
    // The result is the index of the first space of the separator, so the text before it is the
    // clean name: 2 for "Ab". An arrow with single spaces may belong to a real title and does not
    // count.
    EXPECT_EQ (SetlistManager::findLegacyArrow (juce::CharPointer_UTF8 ("Ab  \xe2\x86\x92  c")), 2);
    EXPECT_EQ (SetlistManager::findLegacyArrow (juce::CharPointer_UTF8 ("Ab \xe2\x86\x92 c")), -1);
    EXPECT_EQ (SetlistManager::findLegacyArrow ("Song  (Live)"), -1);
}

//==============================================================================
TEST_F (SetlistStoreTest, SetlistNamesAreTrimmedUniqueAndCaseSensitive)
{
    SetlistManager store (file);
    EXPECT_EQ (store.addSetlist ("  Gig "), 0);
    EXPECT_EQ (store.addSetlist ("Gig"), -1);
    EXPECT_EQ (store.addSetlist ("   "), -1);
    EXPECT_EQ (store.addSetlist ("gig"), 1);
    EXPECT_EQ (store.indexOfSetlist ("gig"), 1);
    // The lookup takes the name literally; trimming happens only when a name is added or changed.
    EXPECT_EQ (store.indexOfSetlist (" Gig"), -1);

    EXPECT_EQ (store.renameSetlist (1, "Gig"), -1);
    EXPECT_EQ (store.renameSetlist (1, " "), -1);
    EXPECT_EQ (store.renameSetlist (2, "Other"), -1);

    // With the file gone, its reappearance shows that the next call saved.
    file.deleteFile();
    EXPECT_EQ (store.renameSetlist (0, " Gig "), 0);   // its own name saves
    EXPECT_TRUE (file.existsAsFile());
    EXPECT_EQ (store.renameSetlist (1, " Club "), 1);
    EXPECT_EQ (store.getSetlistName (1), "Club");
}

TEST_F (SetlistStoreTest, SelectionFollowsRemovesAndMoves)
{
    auto store = makeShared();
    SetlistManager reread (file);
    EXPECT_EQ (reread.getSelectedSetlist(), 1);
    EXPECT_EQ (reread.getSelectedSong(), 1);

    // Rehearsal is now Intro, Paranoid, Outro with index 1 selected. Moving Intro away shifts
    // Paranoid to 0, and the selection goes with it.
    store->addSong (1, makeSong ("Outro", "", "", "s4"));
    EXPECT_TRUE (store->moveSong (1, 0, 0));   // before the selected song
    EXPECT_EQ (store->getSelectedSong(), 0);
    EXPECT_EQ (songNames (*store, 0), juce::StringArray ("Paranoid", "Wonderwall", "Intro"));

    // The target already holds "s1", so nothing is added there, but the song still leaves its
    // source. The selection does not follow it to the other setlist; it is cleared.
    EXPECT_TRUE (store->moveSong (1, 0, 0));   // the selected one; "s1" is there already
    EXPECT_EQ (store->getSelectedSong(), -1);
    EXPECT_EQ (songNames (*store, 0), juce::StringArray ("Paranoid", "Wonderwall", "Intro"));
    EXPECT_EQ (songNames (*store, 1), juce::StringArray ("Outro"));
    // Only Outro is left, so index 1 does not exist. The next call is refused because source and
    // target are the same setlist.
    EXPECT_FALSE (store->moveSong (1, 1, 0));
    EXPECT_FALSE (store->moveSong (1, 0, 1));

    store->setSelection (1, 0);
    // Removing a setlist before the selected one moves the selection from 1 to 0 and keeps the
    // song index. Removing the selected setlist itself clears both.
    EXPECT_TRUE (store->removeSetlist (0));
    EXPECT_EQ (store->getSelectedSetlist(), 0);
    EXPECT_EQ (store->getSelectedSong(), 0);
    EXPECT_TRUE (store->removeSetlist (0));
    EXPECT_EQ (store->getSelectedSetlist(), -1);
    EXPECT_EQ (store->getSelectedSong(), -1);
    EXPECT_FALSE (store->removeSetlist (0));

    SetlistManager after (file);
    EXPECT_EQ (after.getNumSetlists(), 0);
}

TEST_F (SetlistStoreTest, SongsAreAddedOncePerSetlistAndRemovedById)
{
    auto store = makeShared();
    EXPECT_EQ (store->getSetlistsContaining ("s1"), juce::StringArray ("Gig", "Rehearsal"));
    EXPECT_EQ (store->getSetlistsContaining ("s3"), juce::StringArray ("Rehearsal"));
    EXPECT_TRUE (store->getSetlistsContaining ("none").isEmpty());

    file.deleteFile();
    // The id alone decides whether a song is already there. The differing title is ignored and
    // does not overwrite the stored one; an unknown setlist index is ignored too, and neither call
    // saves.
    store->addSong (0, makeSong ("Other title", "", "", "s1"));
    store->addSong (5, makeSong ("X", "", "", "s9"));
    EXPECT_FALSE (file.exists());
    EXPECT_EQ (songNames (*store, 0), juce::StringArray ("Paranoid", "Wonderwall"));

    // Only the named setlist loses the song. Rehearsal is left with one song, so the selected
    // index 1 now points past its end, unlike after moveSong, which adjusts it.
    store->removeSong (1, "s1");
    EXPECT_EQ (songNames (*store, 1), juce::StringArray ("Intro"));
    EXPECT_EQ (songNames (*store, 0), juce::StringArray ("Paranoid", "Wonderwall"));
    EXPECT_EQ (store->getSelectedSong(), 1);   // left for the caller to check
    EXPECT_TRUE (file.existsAsFile());
}

TEST_F (SetlistStoreTest, SetSongsSharesFieldsAndKeepsTheSelectedSong)
{
    auto store = makeShared();
    ChangeCounter counter (*store);
    // A copy, so the edits below reach the store only through setSongs.
    auto songs = store->getSetlist (1)->songs;
    ASSERT_EQ (songs.size(), 2);

    songs.swap (0, 1);
    songs.getReference (0).preset = "Lead";
    songs.getReference (0).tuning = "Eb";
    store->setSongs (1, songs);

    EXPECT_EQ (songNames (*store, 1), juce::StringArray ("Paranoid", "Intro"));
    // The selection is tied to the song and not its position: "s1" went from index 1 to 0.
    EXPECT_EQ (store->getSelectedSong(), 0);
    EXPECT_EQ (store->getSetlist (0)->songs[0], songs[0]);   // the same song elsewhere follows
    EXPECT_EQ (store->getSetlist (0)->songs[1].preset, "Clean");
    EXPECT_TRUE (testsupport::pumpUntil ([&] { return counter.count > 0; }, 5000));

    SetlistManager reread (file);
    EXPECT_EQ (reread.getSetlist (0)->songs[0].preset, "Lead");
    EXPECT_EQ (reread.getSelectedSong(), 0);

    // The new list no longer contains the selected "s1", so there is nothing to follow and the
    // selection is cleared.
    store->setSongs (1, { makeSong ("Intro", "", "Clean", "s3") });
    EXPECT_EQ (store->getSelectedSong(), -1);

    store->setSongs (7, {});
    EXPECT_EQ (store->getNumSetlists(), 2);
}

TEST_F (SetlistStoreTest, UpdateSongAndRenamePresetSaveOnlyWhenSomethingChanged)
{
    auto store = makeShared();
    file.deleteFile();

    store->updateSong (makeSong ("Paranoid", "Black Sabbath", "Crunch", "s1"));
    // In order: same name, empty source, blank source, blank target, a preset no song uses, and
    // two names that are equal once trimmed. None may write the deleted file again.
    const std::pair<const char*, const char*> noOps[] = { { "Clean", "Clean" }, { "", "Glass" }, { " ", "Glass" },
                                                          { "Clean", "  " }, { "Missing", "Glass" }, { " Clean", "Clean " } };
    for (const auto& [from, to] : noOps)
        store->renamePreset (from, to);

    EXPECT_FALSE (file.exists());

    // Both names are trimmed before use, and matching songs in every setlist are changed, not just
    // those in the selected one.
    store->renamePreset (" Clean ", " Glass ");
    EXPECT_EQ (store->getSetlist (0)->songs[1].preset, "Glass");
    EXPECT_EQ (store->getSetlist (1)->songs[0].preset, "Glass");
    EXPECT_EQ (store->getSetlist (0)->songs[0].preset, "Crunch");
    EXPECT_TRUE (file.existsAsFile());

    auto edited = makeSong ("Paranoid", "Sabbath", "Lead", "s1");
    edited.catalogId = "cat-3";
    // The song is found by its id, and all its other fields are replaced in both setlists that
    // hold it.
    store->updateSong (edited);
    EXPECT_EQ (store->getSetlist (0)->songs[0], edited);
    EXPECT_EQ (store->getSetlist (1)->songs[1], edited);

    SetlistManager reread (file);
    EXPECT_EQ (reread.getSetlist (1)->songs[1], edited);
    EXPECT_EQ (reread.getSetlist (1)->songs[0].preset, "Glass");
}

TEST (SetlistStore, DisplayNames)
{
    struct Case { const char* name; const char* band; const char* expected; };
    // The separator appears only when both parts are present, and the preset never shows in the
    // result.
    const Case cases[] = { { "T", "A", "T - A" }, { "", "A", "A" }, { "T", "", "T" }, { "", "", "" } };

    for (const auto& c : cases)
        EXPECT_EQ (SetlistManager::getSongDisplayName (makeSong (c.name, c.band, "P", "id")), c.expected);
}

TEST_F (SetlistStoreTest, BackupBeforeSharedListsIsMadeOnce)
{
    const auto backup = temp / "Profile/setlists.before-shared-lists.xml";

    // With no file there is nothing to protect, so the call succeeds without making a backup.
    EXPECT_TRUE (SetlistManager::backupBeforeSharedLists (file));
    EXPECT_FALSE (backup.exists());

    writeFile ("not a setlist file");
    EXPECT_FALSE (SetlistManager::backupBeforeSharedLists (file));
    EXPECT_FALSE (backup.exists());

    // The store itself would refuse version 9, yet the backup is still made: it needs a setlist
    // file, not one that this version can load.
    const juce::String first ("<SETLISTS version=\"9\"><SETLIST name=\"Old\"/></SETLISTS>");
    writeFile (first);
    EXPECT_TRUE (SetlistManager::backupBeforeSharedLists (file));
    EXPECT_EQ (backup.loadFileAsString(), file.loadFileAsString());

    // Different content makes a second copy noticeable. The call reports success but leaves the
    // first backup alone, so the oldest state is the one preserved.
    writeFile ("<SETLISTS version=\"2\"/>");
    EXPECT_TRUE (SetlistManager::backupBeforeSharedLists (file));
    EXPECT_TRUE (backup.loadFileAsString().contains ("name=\"Old\""));
}

TEST_F (SetlistStoreTest, StarterSetlistsLoad)
{
    const juce::File starter (TONMARR_SOURCE_DIR "/resources/files/setlists.xml");
    file.getParentDirectory().createDirectory();
    // Works on a copy, so the file in the source tree is not at risk from a store that saves.
    ASSERT_TRUE (starter.copyFileTo (file));

    SetlistManager store (file);
    EXPECT_TRUE (store.isLoadedOk());
    ASSERT_EQ (store.getNumSetlists(), 2);
    EXPECT_EQ (songNames (store, 1)[0], "Ain't Talkin' 'bout Love");
    EXPECT_EQ (store.getSelectedSetlist(), 0);
    EXPECT_EQ (store.getSelectedSong(), 0);
}
