// Filing web loops under practice songs: the preselected song, free section
// names, updating a matching loop, and an import that fails changing nothing.

#include "practice/WebLoopImport.h"
#include "support/TestSupport.h"
#include "support/WebLoopSamples.h"

#include <gtest/gtest.h>

using testsupport::TempFolder;

namespace
{
    // The catalog id is empty unless given, which makes a song that can be matched by its own id
    // or by title and artist but not by catalog id.
    PracticeSong song (const juce::String& id, const juce::String& title, const juce::String& artist,
                       const juce::String& catalogId = {})
    {
        PracticeSong s;
        s.id = id;
        s.title = title;
        s.artist = artist;
        s.catalogId = catalogId;
        return s;
    }

    // Changes just the name of the shared sample, so two loops made with the same name also have
    // the same video. That pair is what an update looks for.
    WebLoop loopNamed (const juce::String& name)
    {
        auto loop = testsupport::sampleLoop();
        loop.loopName = name;
        return loop;
    }

    juce::StringArray loopNames (const PracticeSong& s)
    {
        juce::StringArray names;
        for (const auto& loop : s.webLoops)
            names.add (loop.loopName);
        return names;
    }

    // The members are built in order: the folder must exist before the library takes its path from
    // it, and it is destroyed after the library.
    struct WebLoopImportTest : ::testing::Test
    {
        TempFolder temp;
        PracticeLibrary library { temp / "practice.xml" };
    };
}

TEST_F (WebLoopImportTest, PreselectsTheUniqueBestMatch)
{
    // The first two songs differ only in case in title and artist, so a search by those two fields
    // ties between them. The catalog id on the second still singles it out.
    library.songs = { song ("a", "Black Dog", "Led Zeppelin"), song ("b", "black dog", "LED ZEPPELIN", "riff-1"),
                      song ("c", "Tush", "ZZ Top") };

    // An empty expected id means that no song is preselected, which is the answer both for a tie
    // and for no match.
    struct Case { const char* what; juce::String entryId, catalogId, title, artist; const char* expected; };
    const Case cases[] = {
        { "entry id beats a title match", "c", "", "Black Dog", "Led Zeppelin", "c" },
        { "catalog id", "", "riff-1", "Other", "", "b" },
        { "title and artist ignoring case", "", "", "TUSH", "zz top", "c" },
        { "two songs match equally", "", "", "BLACK DOG", "led zeppelin", "" },
        { "no song matches", "zz", "riff-9", "Other", "", "" },
    };

    for (const auto& c : cases)
    {
        // The title and artist are overwritten in each case because the sample's own pair, Black
        // Dog by Led Zeppelin, would otherwise match two songs.
        auto loop = testsupport::sampleLoop();
        loop.entryId = c.entryId;
        loop.catalogId = c.catalogId;
        loop.title = c.title;
        loop.artist = c.artist;
        EXPECT_EQ (WebLoopImport::preselectedSongId (library, loop), juce::String (c.expected)) << c.what;
    }
}

TEST_F (WebLoopImportTest, FilesTheLoopUnderAFreeNameOrUpdatesTheMatchingOne)
{
    library.songs = { song ("a", "Black Dog", "Led Zeppelin", "riff-1") };
    library.songs[0].webLoops = { loopNamed ("Verse"), loopNamed ("Verse (2)") };

    // The last argument chooses between updating a matching loop and adding a new one. With false,
    // the name must be free: Verse and Verse (2) are taken, so the loop is stored as Verse (3).
    auto result = WebLoopImport::commit (library, loopNamed ("Verse"), "a", false);
    ASSERT_EQ (result.error, "");
    EXPECT_EQ (result.songId, "a");
    EXPECT_EQ (loopNames (library.songs[0]), juce::StringArray ("Verse", "Verse (2)", "Verse (3)"));
    // The stored loop carries the ids of the song it was filed under.
    EXPECT_EQ (library.songs[0].webLoops.back().entryId, "a");
    EXPECT_EQ (library.songs[0].webLoops.back().catalogId, "riff-1");

    // Updating the loop of the same video and name replaces it in place.
    auto changed = loopNamed ("Verse");
    changed.endSeconds = 40.0;
    ASSERT_EQ (WebLoopImport::commit (library, changed, "a", true).error, "");
    EXPECT_EQ (library.songs[0].webLoops.size(), 3u);
    EXPECT_EQ (library.songs[0].webLoops[0].endSeconds, 40.0);

    // With no loop of that video and name, updating adds it.
    auto otherVideo = loopNamed ("Verse");
    // A different video is not a match, so the loop is added even though updating was asked for.
    // Names are still unique across the song's videos, hence Verse (4).
    otherVideo.videoId = "aaaaaaaaaaa";
    ASSERT_EQ (WebLoopImport::commit (library, otherVideo, "a", true).error, "");
    EXPECT_EQ (loopNames (library.songs[0]), juce::StringArray ("Verse", "Verse (2)", "Verse (3)", "Verse (4)"));

    // A long name is shortened to fit its number.
    const auto longName = juce::String::repeatedString ("x", 128);
    library.songs[0].webLoops.push_back (loopNamed (longName));
    ASSERT_EQ (WebLoopImport::commit (library, loopNamed (longName), "a", false).error, "");
    // The suffix takes 4 characters, so the name is cut to 124 and the result is 128 long again.
    EXPECT_EQ (library.songs[0].webLoops.back().loopName, longName.substring (0, 124) + " (2)");

    // Reading the file back shows that commit also saves. Six loops are three Verse loops, Verse
    // (4), the long name pushed by hand and its numbered twin; the pushed one reached the file
    // with the next commit.
    PracticeLibrary saved (library.file);
    ASSERT_EQ (saved.songs.size(), 1u);
    EXPECT_EQ (saved.songs[0].webLoops.size(), 6u);
}

TEST_F (WebLoopImportTest, ANewEntryIsMadeFromTheLoop)
{
    auto loop = testsupport::sampleLoop();
    loop.contentType = "lesson";
    loop.catalogId = "riff-7";
    loop.entryId = "from the page";

    // An empty song id asks for a new song. The update flag is true here, but there is nothing to
    // update, so the loop is added.
    const auto result = WebLoopImport::commit (library, loop, {}, true);
    ASSERT_EQ (result.error, "");
    ASSERT_EQ (library.songs.size(), 1u);

    const auto& created = library.songs[0];
    EXPECT_EQ (created.id, result.songId);
    // The id that came with the loop is not taken over. The new song gets its own, and the loop
    // inside it is pointed at that one.
    EXPECT_NE (created.id, "from the page");
    EXPECT_EQ (created.title, "Black Dog");
    EXPECT_EQ (created.artist, "Led Zeppelin");
    EXPECT_EQ (created.catalogId, "riff-7");
    ASSERT_EQ (created.webLoops.size(), 1u);
    EXPECT_EQ (created.webLoops[0].entryId, created.id);
}

TEST_F (WebLoopImportTest, AFailedImportChangesNothing)
{
    library.songs = { song ("a", "Black Dog", "Led Zeppelin") };
    ASSERT_TRUE (library.save());

    // An id that names no song is an error, not a request for a new song; only an empty id asks
    // for that.
    EXPECT_EQ (WebLoopImport::commit (library, loopNamed ("Verse"), "gone", true).error, WebLoopImport::entryGoneMessage);

    // A loop that does not read back as it would be stored.
    auto spoiled = loopNamed ("Verse");
    spoiled.title = "   ";
    EXPECT_EQ (WebLoopImport::commit (library, spoiled, "a", true).error, WebLoopMessages::invalidJson);
    EXPECT_TRUE (library.songs[0].webLoops.empty());

    // The file cannot be written: the songs are put back.
    const auto blocker = temp / "blocked";
    // A regular file stands where the parent folder should be, so neither the folder nor the
    // library file in it can be created and the save fails.
    ASSERT_TRUE (blocker.replaceWithText ("a file where the folder should be"));
    library.file = blocker.getChildFile ("practice.xml");
    // The empty id makes commit add a song before saving, so a count of one afterwards proves that
    // the addition was undone.
    EXPECT_EQ (WebLoopImport::commit (library, loopNamed ("Verse"), {}, true).error, WebLoopImport::saveFailedMessage);
    ASSERT_EQ (library.songs.size(), 1u);
    EXPECT_TRUE (library.songs[0].webLoops.empty());

    // The path is still blocked, yet the read error is the one reported. A library that could not
    // be read properly refuses the import.
    library.readError = PracticeLibrary::invalidValuesMessage;
    EXPECT_EQ (WebLoopImport::commit (library, loopNamed ("Verse"), "a", true).error, PracticeLibrary::invalidValuesMessage);
}
