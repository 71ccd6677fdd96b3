// The practice library: practice.xml round trips, the reading rules and
// their clamps, refusing files it must not overwrite, saving only what it
// can read back, recent songs, and the migration to and sync with shared
// setlists.

#include "practice/PracticeLibrary.h"
#include "tools/SetlistManager.h"
#include "support/SetlistSongs.h"
#include "support/TestSupport.h"
#include "support/WebLoopSamples.h"

#include <gtest/gtest.h>
#include <unistd.h>

using testsupport::JsonMembers;
using testsupport::TempFolder;
using testsupport::makeSong;

namespace
{
    // Runs a PracticeLibrary against real files in a temporary folder: a test writes XML text or
    // fills a library in memory, lets the constructor load or save() write, then checks the
    // fields, readError or saveError. Where a file must survive a refusal, its raw bytes are
    // compared before and after. The helpers build XML text and a song with awkward values, and
    // the fixture holds the folder and the path. The setlist tests extend that fixture with a
    // SetlistManager file and two backup paths, and call syncWithSetlists on a library that has
    // already loaded.
    juce::String utf8 (const char* text)   { return juce::String::fromUTF8 (text); }

    // A library file with these Song elements (and anything else) inside the root.
    juce::String libraryText (const juce::String& inside, const juce::String& rootAttributes = " version=\"6\"")
    {
        // Both arguments are pasted in unescaped, which lets tests inject broken markup. The root
        // attributes must bring their own leading space, and passing them replaces the default, so
        // a caller that still wants a version has to include it.
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PracticeLibrary" + rootAttributes + ">" + inside
             + "</PracticeLibrary>\n";
    }

    // The ids run from s0 to s(count - 1) without repeats, so a file over the song limit is
    // refused for its count and not for a repeated id. Attributes need a leading space here too.
    juce::String songs (int count, const juce::String& attributes = {})
    {
        juce::String text;
        // Forty bytes a song is ample for the plain form: <Song id="s20000"/> takes 19, so the
        // text need not grow while 20001 elements are appended.
        text.preallocateBytes ((size_t) count * 40);

        for (int i = 0; i < count; ++i)
            text << "<Song id=\"s" << i << "\"" << attributes << "/>";

        return text;
    }

    struct PracticeLibraryTest : ::testing::Test
    {
        TempFolder temp;
        // Declared after temp because its initialiser uses temp, and members are initialised in
        // order of declaration.
        juce::File file = temp / "Profile/practice.xml";

        // Writes UTF-8 without a byte order mark and with plain \n line ends. A failed ASSERT here
        // returns from this helper alone; the calling test carries on.
        void write (const juce::String& text)
        {
            ASSERT_TRUE (file.getParentDirectory().createDirectory().wasOk());
            ASSERT_TRUE (file.replaceWithText (text, false, false, "\n"));
        }

        // Raw bytes rather than decoded text, so that even a rewrite with the same meaning shows
        // up as a change. The load result is ignored: a missing file gives an empty block.
        juce::MemoryBlock bytes() const
        {
            juce::MemoryBlock data;
            file.loadFileAsData (data);
            return data;
        }
    };

    // Picks values that a careless writer or reader would damage, all of them inside the ranges
    // the loader clamps to, since a clamped value would not compare equal after a round trip.
    PracticeSong fullSong()
    {
        PracticeSong song;
        // Mixes multi-byte UTF-8 with quotes, angle brackets and an ampersand, which have to be
        // escaped inside an XML attribute.
        song.title = utf8 ("\xf0\x9f\x8e\xb8 Sch\xc3\xb6n \"quoted\" <tag> & more");
        song.artist = utf8 ("\xe5\xb8\x83\xe8\xa2\x8b");
        song.setlist = "Gig, Rehearsal";
        song.preset = "Crunch";
        song.audio = "/home/p/Music/Black Dog.flac";
        song.pdf = "/home/p/Tabs/Black Dog.pdf";
        song.youtubeUrl = "https://www.youtube.com/watch?v=dQw4w9WgXcQ";
        song.tabUrl = "https://example.com/tab?a=1&b=2";
        // An XML parser may turn raw line breaks and tabs in an attribute into spaces, and
        // character 1 is not allowed in XML 1.0 at all, so this text survives only if the writer
        // encodes such characters and the reader restores them.
        song.notes = "line one\r\nline two\ttabbed " + juce::String::charToString (1);
        song.sourceEntry = "Gig|Black Dog";
        song.tuning = "Drop D";
        song.catalogId = "riff-12";
        song.status = 1;
        song.rating = 4;
        song.key = -3;
        song.speed = 0.85;
        song.position = 61.123456789012345;
        // One third has no finite decimal form. The exact comparison later passes only if enough
        // digits are written to get the same double back, about 17 significant ones.
        song.loopA = 1.0 / 3.0;
        song.loopB = 95.5;
        song.practicedSeconds = 3600.25;
        song.viewZoom = 12.75;
        song.viewStart = 40.0;
        song.looping = true;
        song.favorite = true;
        song.setlists = { "Gig", "Rehearsal" };
        // Listed by rising start because loading sorts sections by start; in another order the
        // comparison by index would fail. The scenes include both ends of the accepted range, -1
        // and 3.
        song.sections = { { "Intro", 0.0, -1 }, { "Verse", 12.5, 1 }, { "Solo", 80.0, 3 } };
        song.webLoops = { testsupport::sampleLoop() };
        song.webLoops[0].title = utf8 ("\xf0\x9f\x98\x80 Riff");
        return song;
    }

    // Doubles are compared exactly, with no tolerance, because saving must not drift a position or
    // loop point a little each time. A new field of PracticeSong needs its own line here, or its
    // loss in a round trip goes unnoticed.
    void expectSameSong (const PracticeSong& a, const PracticeSong& b)
    {
        EXPECT_EQ (a.id, b.id);
        EXPECT_EQ (a.title, b.title);
        EXPECT_EQ (a.artist, b.artist);
        EXPECT_EQ (a.setlist, b.setlist);
        EXPECT_EQ (a.preset, b.preset);
        EXPECT_EQ (a.audio, b.audio);
        EXPECT_EQ (a.pdf, b.pdf);
        EXPECT_EQ (a.youtubeUrl, b.youtubeUrl);
        EXPECT_EQ (a.tabUrl, b.tabUrl);
        EXPECT_EQ (a.notes, b.notes);
        EXPECT_EQ (a.sourceEntry, b.sourceEntry);
        EXPECT_EQ (a.tuning, b.tuning);
        EXPECT_EQ (a.catalogId, b.catalogId);
        EXPECT_EQ (a.status, b.status);
        EXPECT_EQ (a.rating, b.rating);
        EXPECT_EQ (a.key, b.key);
        EXPECT_EQ (a.speed, b.speed);
        EXPECT_EQ (a.position, b.position);
        EXPECT_EQ (a.loopA, b.loopA);
        EXPECT_EQ (a.loopB, b.loopB);
        EXPECT_EQ (a.practicedSeconds, b.practicedSeconds);
        EXPECT_EQ (a.viewZoom, b.viewZoom);
        EXPECT_EQ (a.viewStart, b.viewStart);
        EXPECT_EQ (a.looping, b.looping);
        EXPECT_EQ (a.favorite, b.favorite);
        EXPECT_EQ (a.setlists, b.setlists);
        // ASSERT rather than EXPECT: it leaves the helper when the sizes differ, so the loop below
        // cannot index past the end of the shorter list.
        ASSERT_EQ (a.sections.size(), b.sections.size());

        for (size_t i = 0; i < a.sections.size(); ++i)
        {
            EXPECT_EQ (a.sections[i].name, b.sections[i].name);
            EXPECT_EQ (a.sections[i].start, b.sections[i].start);
            EXPECT_EQ (a.sections[i].scene, b.sections[i].scene);
        }

        ASSERT_EQ (a.webLoops.size(), b.webLoops.size());

        // Loops are compared through their JSON text, so a difference shows only in what
        // webLoopToJsonText writes.
        for (size_t i = 0; i < a.webLoops.size(); ++i)
            EXPECT_EQ (webLoopToJsonText (a.webLoops[i], false), webLoopToJsonText (b.webLoops[i], false));
    }
}

TEST_F (PracticeLibraryTest, AMissingFileIsAnEmptyWritableLibrary)
{
    PracticeLibrary library (file);
    EXPECT_EQ (library.readError, "");
    EXPECT_TRUE (library.songs.empty());
    EXPECT_EQ (library.sidebarScale, 1.0);
    EXPECT_FALSE (file.exists()) << "loading writes nothing";

    EXPECT_TRUE (library.save());
    EXPECT_TRUE (library.file.existsAsFile());
}

TEST_F (PracticeLibraryTest, SavesAndLoadsEveryField)
{
    PracticeLibrary library (file);
    library.songs = { fullSong(), PracticeSong() };
    // An empty title must stay distinct from an absent one: a missing title attribute loads as
    // "Untitled song", so dropping empty strings on save would rename this song.
    library.songs[1].title = {};
    // The reverse of the song order, so the check on the reloaded list also proves that its own
    // order is kept.
    library.recent = { library.songs[1].id, library.songs[0].id };
    library.selected = library.songs[0].id;
    library.listCollapsed = true;
    library.sidebarScale = 1.2;
    library.sharedListsMigrated = true;
    ASSERT_TRUE (library.save()) << library.saveError;

    const auto text = file.loadFileAsString();
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    EXPECT_TRUE (text.contains ("<PracticeLibrary version=\"6\" sharedListsMigrated=\"1\" selected=")) << text.substring (0, 200);
    EXPECT_TRUE (text.contains ("title=\"\"")) << "empty strings are written too";

    PracticeLibrary reloaded (file);
    ASSERT_EQ (reloaded.readError, "");
    ASSERT_EQ (reloaded.songs.size(), 2u);
    expectSameSong (reloaded.songs[0], library.songs[0]);
    expectSameSong (reloaded.songs[1], library.songs[1]);
    EXPECT_EQ (reloaded.recent, library.recent);
    EXPECT_EQ (reloaded.selected, library.selected);
    EXPECT_TRUE (reloaded.listCollapsed);
    EXPECT_EQ (reloaded.sidebarScale, 1.2);
    EXPECT_TRUE (reloaded.sharedListsMigrated);
}

TEST_F (PracticeLibraryTest, ReadsAttributesByItsRulesAndClamps)
{
    write (libraryText ("<Recent id=\"b\"/><Recent id=\"\"/><Recent id=\"a\"/><Recent id=\"b\"/><Recent id=\"c\"/><Recent id=\"d\"/>"
                        "<Song id=\"a\" speed=\"3\" loopA=\"10\" loopB=\"5\" status=\"1\" key=\"-20\" viewZoom=\"100\""
                        "      position=\"-4\" favorite=\" yes\" looping=\"T\">"
                        "  <Section start=\"5\" name=\"first five\"/><section start=\"0\" scene=\"9\"/><Section start=\"5\" name=\"second five\" scene=\"-7\"/>"
                        "  <Setlist name=\"Gig\"/><Setlist name=\"Gig\"/><Other/>"
                        "</Song>"
                        "<Song id=\"b\" status=\"7\" speed=\"0.1\" favorite=\"0\" looping=\"no\"/>"
                        "<SONG id=\"c\" status=\"-4\" rating=\"9\" key=\"99999999999\"/>"
                        "<Song/>",
                        " version=\"5\" sidebarScale=\"4\" selected=\"b\" listCollapsed=\"1\" unknown=\"x\""));

    PracticeLibrary library (file);
    ASSERT_EQ (library.readError, "");
    ASSERT_EQ (library.songs.size(), 4u);
    // The file gives b, empty, a, b, c, d. The empty id and the second b are skipped, which leaves
    // b, a, c as the three that fit, in file order.
    EXPECT_EQ (library.recent, juce::StringArray ({ "b", "a", "c" }));
    EXPECT_EQ (library.selected, "b");
    EXPECT_TRUE (library.listCollapsed);
    EXPECT_EQ (library.sidebarScale, 1.5);

    const auto& a = library.songs[0];
    // Finite numbers out of range are pulled to the nearest limit instead of failing the file:
    // speed 3 becomes 1.5, position -4 becomes 0 and key -20 becomes -12. loopB is limited by
    // loopA, so 5 is raised to 10 and the loop cannot end before it starts.
    EXPECT_EQ (a.speed, 1.5);
    EXPECT_EQ (a.loopA, 10.0);
    EXPECT_EQ (a.loopB, 10.0);
    EXPECT_EQ (a.position, 0.0);
    EXPECT_EQ (a.status, 1);
    // This song has no rating attribute, so the rating comes from its status: 1 gives 3 stars.
    // Song b shows the same rule after clamping, where status 7 becomes 2 and gives 5.
    EXPECT_EQ (a.rating, 3);
    EXPECT_EQ (a.key, -12);
    EXPECT_EQ (a.viewZoom, 64.0);
    // " yes" and "T" both count as true, while song b's "0" and "no" count as false.
    EXPECT_TRUE (a.favorite);
    EXPECT_TRUE (a.looping);
    EXPECT_EQ (a.title, "Untitled song");
    EXPECT_EQ (a.setlists, juce::StringArray ({ "Gig" }));
    ASSERT_EQ (a.sections.size(), 3u);
    // Sections are sorted by start, so the one at 0 moves to the front, and the two at 5 keep
    // their file order, which needs a stable sort. It has no name and gets "Section"; its scene 9
    // is clamped to 3. The lower-case tag is accepted, as is SONG below.
    EXPECT_EQ (a.sections[0].name, "Section");
    EXPECT_EQ (a.sections[0].scene, 3);
    EXPECT_EQ (a.sections[1].name, "first five");
    EXPECT_EQ (a.sections[2].name, "second five");
    EXPECT_EQ (a.sections[2].scene, -1);

    const auto& b = library.songs[1];
    EXPECT_EQ (b.status, 2);
    EXPECT_EQ (b.rating, 5);
    EXPECT_EQ (b.speed, 0.5);
    EXPECT_FALSE (b.favorite);
    EXPECT_FALSE (b.looping);

    const auto& c = library.songs[2];
    EXPECT_EQ (c.status, 0);
    EXPECT_EQ (c.rating, 5);
    // 99999999999 does not fit in 32 bits. It must end at the upper limit of 12 and not wrap round
    // to some other number first.
    EXPECT_EQ (c.key, 12);

    // A song without an id gets a new one.
    const auto& d = library.songs[3];
    EXPECT_EQ (d.id.length(), 32);
    EXPECT_TRUE (d.id.containsOnly ("0123456789abcdef"));
}

TEST_F (PracticeLibraryTest, RefusesBadFilesAndNeverOverwritesThem)
{
    const auto tooManyKeys = JsonMembers::minimal().with ("extra", "1").text();

    struct Case { const char* what; juce::String text; const char* error; };
    // The expected message tells which stage refuses the file. Broken or unexpected structure is
    // unreadable. NaN and infinity are invalid values, because unlike a finite number they are not
    // clamped. Loops, sections and the song count have messages of their own. The nesting cases
    // matter because a parser that recurses for each level could run out of stack.
    const Case cases[] = {
        { "not XML", "<PracticeLibrary", PracticeLibrary::unreadableMessage },
        { "cut off", libraryText ("<Song id=\"a\"/><Song id=\"b\"/>").dropLastCharacters (25), PracticeLibrary::unreadableMessage },
        { "another root", "<Setlists version=\"1\"/>", PracticeLibrary::unreadableMessage },
        { "a newer version", libraryText ({}, " version=\"7\""), PracticeLibrary::unreadableMessage },
        { "nested too deep", libraryText (juce::String::repeatedString ("<a>", 40) + juce::String::repeatedString ("</a>", 40)), PracticeLibrary::unreadableMessage },
        { "an instruction inside", libraryText ("<Song id=\"a\"/><?x?>text"), PracticeLibrary::unreadableMessage },
        { "an instruction after a broken tag", libraryText ("<Song id=\"a\"b c=\"<?x?>text\"/>"), PracticeLibrary::unreadableMessage },
        // The parser gives the tag up at the quote and nests every element after it.
        { "a broken tag before deep nesting", libraryText ("<Song \"" + juce::String::repeatedString ("<a>", 200000) + "\"></Song>"), PracticeLibrary::unreadableMessage },
        { "a document type", "<!DOCTYPE PracticeLibrary [<!ENTITY a \"b\">]>" + libraryText ("<Song title=\"&a;\"/>"), PracticeLibrary::unreadableMessage },
        { "sidebar scale NaN", libraryText ({}, " sidebarScale=\"nan\""), PracticeLibrary::invalidValuesMessage },
        { "speed NaN", libraryText ("<Song speed=\"nan\"/>"), PracticeLibrary::invalidValuesMessage },
        { "loop start inf", libraryText ("<Song loopA=\"inf\"/>"), PracticeLibrary::invalidValuesMessage },
        { "zoom NaN", libraryText ("<Song viewZoom=\"NaN\"/>"), PracticeLibrary::invalidValuesMessage },
        { "view start -inf", libraryText ("<Song viewStart=\"-inf\"/>"), PracticeLibrary::invalidValuesMessage },
        { "an empty id", libraryText ("<Song id=\"\"/>"), PracticeLibrary::invalidValuesMessage },
        { "a repeated id", libraryText ("<Song id=\"x\"/><Song id=\"y\"/><Song id=\"x\"/>"), PracticeLibrary::invalidValuesMessage },
        { "a web loop with a key too many", libraryText ("<Song><WebLoop>" + tooManyKeys + "</WebLoop></Song>"), PracticeLibrary::invalidWebLoopsMessage },
        { "a section start NaN", libraryText ("<Song><Section start=\"nan\"/></Song>"), PracticeLibrary::invalidSectionsMessage },
        { "20001 songs", libraryText (songs (20001)), PracticeLibrary::tooManySongsMessage },
        { "200001 sections", libraryText ("<Song>" + juce::String::repeatedString ("<Section/>", 200001) + "</Song>"), PracticeLibrary::invalidSectionsMessage },
    };

    for (const auto& c : cases)
    {
        write (c.text);
        // Taken before the library is constructed, since the constructor already loads and must
        // not touch the file either.
        const auto before = bytes();

        PracticeLibrary library (file);
        EXPECT_EQ (library.readError, juce::String (c.error)) << c.what;
        EXPECT_TRUE (library.songs.empty()) << c.what;

        // Gives the library something worth saving, so the refusal below comes from the earlier
        // read error and not from there being nothing to write.
        library.songs.push_back (PracticeSong());
        EXPECT_FALSE (library.save()) << c.what;
        EXPECT_EQ (bytes(), before) << c.what;
    }

    // Larger than 32 MiB: refused before it is read.
    write ({});
    // truncate also lengthens a file, filling the gap with zeros, so one byte over the limit costs
    // no 32 MiB write. It needs an existing file, hence the empty write first.
    ASSERT_EQ (::truncate (file.getFullPathName().toRawUTF8(), PracticeLibrary::maxFileBytes + 1), 0);
    PracticeLibrary huge (file);
    EXPECT_EQ (huge.readError, PracticeLibrary::tooLargeMessage);
    EXPECT_FALSE (huge.save());
    EXPECT_EQ (file.getSize(), PracticeLibrary::maxFileBytes + 1);

    // A failed reload keeps what the library held, and keeps refusing.
    write (libraryText ("<Song id=\"kept\"/>"));
    PracticeLibrary library (file);
    ASSERT_EQ (library.songs.size(), 1u);
    write (libraryText ("<Song speed=\"nan\"/>"));
    // The constructor's load succeeded, so there is something to lose here: the new text has to
    // pass its checks before it may replace the songs in memory.
    library.load();
    EXPECT_EQ (library.readError, PracticeLibrary::invalidValuesMessage);
    ASSERT_EQ (library.songs.size(), 1u);
    EXPECT_EQ (library.songs[0].id, "kept");
}

// The accepting side of the boundary: exactly maxSongs loads, while the save test below refuses
// maxSongs + 1.
TEST_F (PracticeLibraryTest, LoadsAtTheSongLimit)
{
    write (libraryText (songs (PracticeLibrary::maxSongs)));
    PracticeLibrary library (file);
    EXPECT_EQ (library.readError, "");
    EXPECT_EQ ((int) library.songs.size(), PracticeLibrary::maxSongs);
}

TEST_F (PracticeLibraryTest, SavingRefusesWhatTheNextLoadWouldRefuse)
{
    const auto nan = std::numeric_limits<double>::quiet_NaN();
    auto unnamedLoop = testsupport::sampleLoop();
    unnamedLoop.loopName = {};

    struct Case { const char* what; std::function<void (PracticeLibrary&)> spoil; const char* error; };
    // Each spoil function makes one change to a library that has just saved well, so the expected
    // message can come from nothing else. In the size case the notes alone hold maxFileBytes
    // characters, and the XML around them pushes the text over the limit.
    const Case cases[] = {
        { "too many songs", [] (PracticeLibrary& l) { l.songs.resize (PracticeLibrary::maxSongs + 1); }, PracticeLibrary::tooManySongsMessage },
        { "speed NaN", [nan] (PracticeLibrary& l) { l.songs[0].speed = nan; }, PracticeLibrary::invalidValuesMessage },
        { "zoom NaN", [nan] (PracticeLibrary& l) { l.songs[0].viewZoom = nan; }, PracticeLibrary::invalidValuesMessage },
        { "sidebar scale NaN", [nan] (PracticeLibrary& l) { l.sidebarScale = nan; }, PracticeLibrary::invalidValuesMessage },
        { "an empty id", [] (PracticeLibrary& l) { l.songs[0].id = {}; }, PracticeLibrary::invalidValuesMessage },
        { "a repeated id", [] (PracticeLibrary& l) { l.songs.push_back (l.songs[0]); }, PracticeLibrary::invalidValuesMessage },
        { "a section start NaN", [nan] (PracticeLibrary& l) { l.songs[0].sections.push_back ({ "x", nan, -1 }); }, PracticeLibrary::invalidSectionsMessage },
        { "too many sections", [] (PracticeLibrary& l) { l.songs[0].sections.resize (PracticeLibrary::maxLoopsAndSections + 1); }, PracticeLibrary::invalidSectionsMessage },
        { "a loop that does not read back", [unnamedLoop] (PracticeLibrary& l) { l.songs[0].webLoops.push_back (unnamedLoop); }, PracticeLibrary::invalidWebLoopsMessage },
        { "larger than 32 MiB", [] (PracticeLibrary& l) { l.songs[0].notes = juce::String::repeatedString ("a", (int) PracticeLibrary::maxFileBytes); }, PracticeLibrary::tooLargeMessage },
    };

    for (const auto& c : cases)
    {
        // The cases share one file. Each starts from what the last one left, replaces the songs
        // and saves a good version to compare with.
        PracticeLibrary library (file);
        library.songs = { fullSong() };
        ASSERT_TRUE (library.save());
        const auto before = bytes();

        c.spoil (library);
        EXPECT_FALSE (library.save()) << c.what;
        EXPECT_EQ (library.saveError, juce::String (c.error)) << c.what;
        EXPECT_EQ (bytes(), before) << c.what;

        // A fresh load shows that the file left behind still opens, beyond having unchanged bytes.
        PracticeLibrary next (file);
        EXPECT_EQ (next.readError, "") << c.what;
    }
}

TEST_F (PracticeLibraryTest, MarkRecentKeepsThreeWithoutRepeats)
{
    PracticeLibrary library (file);
    PracticeSong a, b, c, d, unnamed;
    unnamed.id = {};

    for (auto* song : { &a, &b, &c, &d, &b })
        library.markRecent (*song);

    // After a, b, c, d the list is d, c, b, with a pushed out. Marking b again moves it to the
    // front instead of adding it twice, giving b, d, c.
    EXPECT_EQ (library.recent, juce::StringArray (b.id, d.id, c.id));
    library.markRecent (b);
    library.markRecent (unnamed);
    EXPECT_EQ (library.recent, juce::StringArray (b.id, d.id, c.id));
}

TEST_F (PracticeLibraryTest, RenamingAPresetRelinksItsSongs)
{
    PracticeLibrary library (file);
    library.songs.resize (3);
    library.songs[0].preset = "Crunch";
    library.songs[1].preset = "Crunch 2";
    library.songs[2].preset = "Crunch";

    // The result counts the songs changed. Names must match in full, so "Crunch 2" stays. Renaming
    // to the same name gives 0 even though two songs hold "Lead" by then.
    EXPECT_EQ (library.renamePreset ("Crunch", "Lead"), 2);
    EXPECT_EQ (library.songs[0].preset, "Lead");
    EXPECT_EQ (library.songs[1].preset, "Crunch 2");
    EXPECT_EQ (library.renamePreset ("Lead", "Lead"), 0);
}

//==============================================================================
namespace
{
    struct SharedSetlistsTest : PracticeLibraryTest
    {
        juce::File setlistsFile = temp / "Profile/setlists.xml";
        juce::File practiceBackup = temp / "Profile/practice.before-shared-lists.xml";
        juce::File setlistsBackup = temp / "Profile/setlists.before-shared-lists.xml";
    };
}

TEST_F (SharedSetlistsTest, MigratesOldSetlistTextsOnceAfterBackingUpBothFiles)
{
    {
        // The inner scope ends this store before the test reads its file, so what follows works
        // from what reached the disk.
        SetlistManager store (setlistsFile);
        const auto gig = store.addSetlist ("Gig");
        store.addSong (gig, makeSong ("Black Dog", "Led Zeppelin", "Crunch", "setlist-id"));
    }

    // One song for each path: the first matches a song already in Gig, the second names a list
    // that does not exist yet, with stray spaces, and the third names none. The root has no
    // sharedListsMigrated attribute, so the migration will run.
    write (libraryText ("<Song id=\"old-id\" title=\"Black Dog\" artist=\"Led Zeppelin\" preset=\"Crunch\" setlist=\"Gig\"/>"
                        "<Song id=\"other\" title=\"Tush\" artist=\"ZZ Top\" setlist=\" Blues \" tuning=\"E\"/>"
                        "<Song id=\"alone\" title=\"Solo\"/>",
                        " version=\"5\" selected=\"old-id\""));
    // Both snapshots come before syncWithSetlists, which changes the setlists file; the backups
    // must equal these earlier contents.
    const auto practiceBefore = bytes();
    const auto setlistsBefore = setlistsFile.loadFileAsString();

    SetlistManager store (setlistsFile);
    PracticeLibrary library (file);
    library.syncWithSetlists (store);
    ASSERT_EQ (library.readError, "");

    EXPECT_TRUE (library.sharedListsMigrated);
    EXPECT_EQ (practiceBackup.loadFileAsString(), practiceBefore.toString());
    EXPECT_EQ (setlistsBackup.loadFileAsString(), setlistsBefore);

    // The matching song took the setlist song's id; the selection followed.
    ASSERT_EQ (library.songs.size(), 3u);
    // Library and store refer to a song by its id, so the matching song has to take over the
    // store's. A selection left at "old-id" would then point to no song.
    EXPECT_EQ (library.songs[0].id, "setlist-id");
    EXPECT_EQ (library.selected, "setlist-id");
    EXPECT_EQ (library.songs[0].setlists, juce::StringArray ({ "Gig" }));

    // The old text made a shared setlist, saved in the store's file.
    SetlistManager saved (setlistsFile);
    const auto blues = saved.indexOfSetlist ("Blues");
    ASSERT_GE (blues, 0);
    ASSERT_EQ (saved.getSetlist (blues)->songs.size(), 1);
    EXPECT_EQ (saved.getSetlist (blues)->songs[0].id, "other");
    EXPECT_EQ (saved.getSetlist (blues)->songs[0].tuning, "E");
    EXPECT_EQ (saved.getSetlist (saved.indexOfSetlist ("Gig"))->songs.size(), 1) << "already held: not added twice";
    // The text is rewritten from the list's name, so the spaces around " Blues " are gone.
    EXPECT_EQ (library.songs[1].setlist, "Blues");
    EXPECT_EQ (library.songs[2].setlist, "");

    // Later synchronisations touch no backup.
    ASSERT_TRUE (library.save());
    // The save above puts the migrated flag in practice.xml. The marker text then reveals a second
    // migration, which would replace it with a copy of the library.
    ASSERT_TRUE (practiceBackup.replaceWithText ("first backup"));
    PracticeLibrary again (file);
    again.syncWithSetlists (store);
    EXPECT_EQ (practiceBackup.loadFileAsString(), "first backup");
}

TEST_F (SharedSetlistsTest, MigrationRunsWithoutSetlistsAndStopsWhenTheyCannotBeBackedUp)
{
    write (libraryText ("<Song id=\"a\" title=\"Tush\" setlist=\"Blues\"/>"));
    {
        SetlistManager store (setlistsFile);
        PracticeLibrary library (file);
        // Syncing sets the flag in memory but does not save practice.xml, and this block does not
        // either. The library made further down therefore loads as not migrated and tries again.
        library.syncWithSetlists (store);
        EXPECT_EQ (library.readError, "");
        EXPECT_TRUE (library.sharedListsMigrated);
        EXPECT_FALSE (setlistsBackup.exists()) << "nothing to back up";
        EXPECT_GE (SetlistManager (setlistsFile).indexOfSetlist ("Blues"), 0);
    }

    ASSERT_TRUE (setlistsFile.replaceWithText ("not a setlist file"));
    // Removes the backup from the first run, so that the later check can tell whether the failed
    // run wrote one.
    ASSERT_TRUE (practiceBackup.deleteFile());
    SetlistManager store (setlistsFile);
    PracticeLibrary library (file);
    library.syncWithSetlists (store);
    EXPECT_EQ (library.readError, PracticeLibrary::setlistBackupMessage);
    EXPECT_FALSE (library.sharedListsMigrated);
    // A failed setlists backup must not leave half a pair behind: no practice backup remains, and
    // the setlists file keeps its text.
    EXPECT_FALSE (practiceBackup.exists());
    EXPECT_FALSE (library.save()) << "a failed migration leaves the library read-only";
    EXPECT_EQ (setlistsFile.loadFileAsString(), "not a setlist file");
}

TEST_F (SharedSetlistsTest, SongsFollowTheSetlistStore)
{
    SetlistManager store (setlistsFile);
    const auto gig = store.addSetlist ("Gig");
    const auto rehearsal = store.addSetlist ("Rehearsal");
    auto tush = makeSong ("Tush", "ZZ Top", "Blues", "tush");
    tush.tuning = "Drop D";
    tush.catalogId = "riff-3";
    store.addSong (gig, tush);
    store.addSong (rehearsal, tush);
    store.addSong (rehearsal, makeSong ("No id", "", "", ""));

    PracticeLibrary library (file);
    // Set by hand because no practice.xml exists to carry it. This skips the migration and leaves
    // just the regular sync under test.
    library.sharedListsMigrated = true;
    PracticeSong kept;
    kept.id = "kept";
    // "Old" is not a list in the store. The sync must clear this membership and its text yet keep
    // the song itself, which may hold practice data.
    kept.setlists = { "Old" };
    kept.setlist = "Old";
    library.songs = { kept };

    library.syncWithSetlists (store);
    // The two are "kept" and "tush": being in both setlists makes one song with two memberships,
    // not two songs.
    ASSERT_EQ (library.songs.size(), 2u) << "an entry without an id makes no song";

    const auto* song = library.findSong ("tush");
    ASSERT_NE (song, nullptr);
    EXPECT_EQ (song->title, "Tush");
    EXPECT_EQ (song->artist, "ZZ Top");
    EXPECT_EQ (song->preset, "Blues");
    EXPECT_EQ (song->tuning, "Drop D");
    EXPECT_EQ (song->catalogId, "riff-3");
    EXPECT_EQ (song->setlists, juce::StringArray ({ "Gig", "Rehearsal" }));
    // The display text joins the memberships with a comma and a space, in the store's order of
    // lists.
    EXPECT_EQ (song->setlist, "Gig, Rehearsal");
    EXPECT_TRUE (library.findSong ("kept")->setlists.isEmpty());
    EXPECT_EQ (library.findSong ("kept")->setlist, "");
    EXPECT_TRUE (library.save());
}
