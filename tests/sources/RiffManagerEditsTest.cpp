// The jam library's edits: each saves at once, and one whose save fails is
// undone in memory and on disk.

#include "JamTestFiles.h"
#include "sources/JamSaveTransaction.h"
#include "sources/RiffManager.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace jamtest;

namespace
{
    // Gives each test a library of its own under a temporary folder. The edits run on one
    // RiffManager, and a second one opened on the same root shows what really reached the disk,
    // since it can know only what the files say.
    struct RiffManagerEditsTest : public ::testing::Test
    {
        // Must stay the first member: root is built from temp, jamsBase from root and jamsXml from
        // jamsBase, and members are initialised in the order they are declared.
        testsupport::TempFolder temp;
        juce::File root = temp / "library";
        juce::File jamsBase = root.getChildFile ("Jams");
        juce::File jamsXml = jamsBase.getChildFile ("jams.xml");
        juce::File riffsXml = root.getChildFile ("Riffs/riffs.xml");

        // Jams by these names in this order, each with a recorded part A.
        void addJams (RiffManager& library, std::initializer_list<const char*> names)
        {
            // An ASSERT in here leaves only this helper, not the test that called it. The loop
            // works on a copy of the entry, so hasA reaches the library only through updateJam,
            // which also saves it.
            for (auto* name : names)
            {
                const auto index = library.addJam (name, "");
                ASSERT_GE (index, 0) << name;
                writeFile (library.jamAudioFile (name, 0), juce::String ("A of ") + name);
                auto jam = *library.getJam (index);
                jam.hasA = true;
                ASSERT_TRUE (library.updateJam (index, jam));
            }
        }
    };
}

// Adding is checked at both ends: the name and group as stored, and the folder made at once under
// the new storage id. Jams and riffs follow the same rules for names, but each list is checked
// only against itself.
TEST_F (RiffManagerEditsTest, AddingTrimsTheNameRefusesTakenOnesAndMakesTheFolder)
{
    RiffManager library (root);
    ASSERT_EQ (library.addJam ("  Jam 1 ", " Rock "), 0);

    const auto jam = *library.getJam (0);
    EXPECT_EQ (jam.name, "Jam 1");
    EXPECT_EQ (jam.group, "Rock");
    EXPECT_TRUE (RiffManager::isEntryId (jam.storageId));
    EXPECT_EQ (jam.storageId, jam.storageId.toLowerCase());
    EXPECT_TRUE (jamsBase.getChildFile (jam.storageId).isDirectory());
    EXPECT_EQ (library.jamFolder ("Jam 1"), jamsBase.getChildFile (jam.storageId));

    // Names collide without regard to case, and a name of blanks is empty once trimmed. Both
    // return -1 in place of an index, and the count below shows that neither left an entry behind.
    EXPECT_EQ (library.addJam ("jam 1", ""), -1);
    EXPECT_EQ (library.addJam ("   ", ""), -1);
    EXPECT_EQ (library.getNumJams(), 1);

    ASSERT_EQ (library.addRiff (" Lick "), 0);
    EXPECT_EQ (library.getRiffName (0), "Lick");
    EXPECT_TRUE (library.riffFolder ("Lick").isDirectory());
    EXPECT_EQ (library.addRiff ("LICK"), -1);
    EXPECT_NE (library.addRiff ("Jam 1"), -1) << "the lists are apart";
}

// The copy's name is searched for upwards: "Riff copy" and "Riff copy 2" are taken, so the copy of
// "Riff" becomes "Riff copy 3". It goes to the end of the list, at index 3 after the three jams at
// 0 to 2.
TEST_F (RiffManagerEditsTest, ACopyTakesTheNextFreeNameTheFieldsAndOnlyTheRecordings)
{
    RiffManager library (root);
    addJams (library, { "Riff", "Riff copy", "Riff copy 2" });
    ASSERT_TRUE (library.setJamGroup (0, "Blues"));

    auto source = *library.getJam (0);
    source.bpm = 88.0;
    source.hasSetup = true;
    source.hasA = source.hasB = true;
    source.audioGeneration = "8d7c6b5a-4f3e-4d2c-9b1a-0f9e8d7c6b5a";
    ASSERT_TRUE (library.updateJam (0, source));

    const auto sourceFolder = library.jamFolder ("Riff");
    writeFile (sourceFolder.getChildFile ("B.wav"), "B of Riff");
    // Puts files beside the recordings that belong to a save in progress or to nobody. A copy that
    // took the whole folder would carry them along and fail the comparison of the new folder's
    // tree below.
    for (auto* other : { JamSaveTransaction::journalName, "A.wav.tonmarr-previous", "B.wav.tonmarr-staged", "notes.txt" })
        writeFile (sourceFolder.getChildFile (other), "not a recording");
    // Taken after the last file is written, so that the later comparison shows the copying itself
    // neither added, removed nor resized anything in the source folder.
    const auto sourceTree = tree (sourceFolder);

    const auto index = library.duplicateJam (0);
    ASSERT_EQ (index, 3);
    const auto copy = *library.getJam (index);
    EXPECT_EQ (copy.name, "Riff copy 3");
    EXPECT_EQ (copy.group, "Blues");
    EXPECT_NE (copy.storageId, source.storageId);

    // Starts from the source and replaces just the two fields that must differ, so a field the
    // copy lost or changed shows up in the comparison of the descriptions.
    auto expected = source;
    expected.name = copy.name;
    expected.storageId = copy.storageId;
    EXPECT_EQ (describe (copy), describe (expected));

    // The tree lists each file with its size, and "A of Riff" and "B of Riff" are 9 bytes each.
    // Equal sizes can't tell the recordings apart, so the next line reads the content of part A
    // too.
    EXPECT_EQ (tree (library.jamFolder ("Riff copy 3")), "A.wav 9\nB.wav 9");
    EXPECT_EQ (contents (library.jamAudioFile ("Riff copy 3", 0)), "A of Riff");
    EXPECT_EQ (tree (sourceFolder), sourceTree);

    RiffManager again (root);
    EXPECT_EQ (describe (again), describe (library));
    EXPECT_EQ (library.duplicateJam (9), -1);
}

// The first jam has no storage id and finds its folder by its name alone. Renaming would cut it
// off from its recording, so the old name has to be kept in the entry as its legacy folder.
TEST_F (RiffManagerEditsTest, RenamingKeepsTheFolderAttached)
{
    writeFile (jamsXml, "<JAMS><JAM name=\"By name\"/></JAMS>");
    writeFile (jamsBase.getChildFile ("By name/A.wav"), "old audio");

    RiffManager library (root);
    addJams (library, { "Other" });
    // The entry being renamed is left out of the search for taken names, or a change of case alone
    // would be refused. "BY NAME" below is refused because it matches the other entry, at index 0.
    EXPECT_EQ (library.renameJam (1, "other"), 1) << "its own name in another case";
    EXPECT_EQ (library.getJamName (1), "other");
    EXPECT_EQ (library.renameJam (1, "BY NAME"), -1);
    EXPECT_EQ (library.renameJam (1, "  "), -1);

    // A folder named after the old name stays the entry's folder.
    EXPECT_EQ (library.renameJam (0, " New name "), 0);
    // Reads the list again from disk, because the link to the old folder must be saved with the
    // rename and not just held in memory.
    RiffManager again (root);
    EXPECT_EQ (again.getJam (0)->legacyFolder, "By name");
    EXPECT_EQ (contents (again.jamAudioFile ("New name", 0)), "old audio");

    ASSERT_EQ (library.addRiff ("Lick"), 0);
    EXPECT_EQ (library.renameRiff (0, "Lick 2"), 0);
    EXPECT_TRUE (library.riffFolder ("Lick 2").isDirectory());
}

TEST_F (RiffManagerEditsTest, DeletingMovesTheSelectionAndRemovesTheFolder)
{
    // The indices are positions in the list A, B, C before the deletion, and left holds the two
    // remaining names joined by a space. Deleting A while C is selected moves the selection from 2
    // to 1, so it still means C, while deleting the selected jam leaves -1.
    struct Case { int selected; int deleted; int selectedAfter; const char* left; };
    const Case cases[] = {
        { 1, 1, -1, "A C" },   // the selected jam
        { 2, 0, 1, "B C" },    // one before the selected jam
        { 0, 2, 0, "A B" },
    };

    for (const auto& c : cases)
    {
        root.deleteRecursively();
        RiffManager library (root);
        addJams (library, { "A", "B", "C" });
        ASSERT_TRUE (library.setSelectedJam (c.selected));
        // Has to be asked for before the deletion, since the folder is looked up by the jam's name
        // and the entry is gone afterwards.
        const auto folder = library.jamFolder (library.getJamName (c.deleted));

        ASSERT_TRUE (library.deleteJam (c.deleted));
        EXPECT_EQ (library.getSelectedJam(), c.selectedAfter);
        EXPECT_EQ (library.getJamName (0) + " " + library.getJamName (1), c.left);
        EXPECT_FALSE (folder.exists());
        // Folders with this prefix are what a load sweeps away as the remains of a delete. A
        // delete that runs to its end must leave none for the next load.
        EXPECT_TRUE (jamsBase.findChildFiles (juce::File::findDirectories, false, ".deleted-*").isEmpty());

        RiffManager again (root);
        EXPECT_EQ (describe (again), describe (library));
    }

    // Opened on what the last case left, the jams A and B, so index 5 lies past the end.
    RiffManager library (root);
    EXPECT_FALSE (library.deleteJam (5));
    ASSERT_EQ (library.addRiff ("Lick"), 0);
    const auto riffFolder = library.riffFolder ("Lick");
    EXPECT_TRUE (library.deleteRiff (0));
    EXPECT_FALSE (riffFolder.exists());
    EXPECT_EQ (library.getNumRiffs(), 0);
}

// Groups exist only as text on the jams. A new spelling of a group in use is replaced by the one
// already there, so "rock" is stored as "Rock" and the two don't become separate groups.
TEST_F (RiffManagerEditsTest, GroupsKeepTheFirstSpellingAndRefuseTheFilterNames)
{
    RiffManager library (root);
    addJams (library, { "A", "B", "C" });
    ASSERT_TRUE (library.setJamGroup (0, " Rock "));

    EXPECT_FALSE (library.setJamGroup (1, "ungrouped"));
    EXPECT_FALSE (library.setJamGroup (1, "ALL SESSIONS"));
    EXPECT_TRUE (library.setJamGroup (1, "rock"));
    EXPECT_EQ (library.getJam (1)->group, "Rock");
    EXPECT_TRUE (library.setJamGroup (2, "blues"));
    // Sorted without regard to case. By plain character order "Rock" would come first, as capitals
    // stand before small letters.
    EXPECT_EQ (library.getGroups(), juce::StringArray ("blues", "Rock"));

    {
        // With writing made to fail, true can be returned only if no save was tried. "ROCK" counts
        // as the same group as the stored "Rock".
        ScopedWritesFail noWrites;
        EXPECT_TRUE (library.setJamGroup (1, "ROCK")) << "the same group needs no save";
    }

    EXPECT_TRUE (library.setJamGroup (0, ""));
    EXPECT_EQ (library.getJam (0)->group, "");
    EXPECT_FALSE (library.setJamGroup (7, "Rock"));
}

// updateJam takes over the settings but not what ties the entry to its name, folder and group.
// Those have calls of their own, which check for collisions.
TEST_F (RiffManagerEditsTest, AnUpdateKeepsTheIdentityAndRefusesWhatCouldNotBeReadBack)
{
    RiffManager library (root);
    addJams (library, { "A" });
    ASSERT_TRUE (library.setJamGroup (0, "Rock"));
    auto jam = *library.getJam (0);
    // Stored first so that there is a generation to lose. The update below hands in an empty one,
    // which must leave the stored one in place.
    jam.audioGeneration = "8d7c6b5a-4f3e-4d2c-9b1a-0f9e8d7c6b5a";
    ASSERT_TRUE (library.updateJam (0, jam));
    const auto before = *library.getJam (0);

    auto given = before;
    given.name = "Renamed";
    given.storageId = "entry-00000000-0000-4000-8000-000000000000";
    given.legacyFolder = "Elsewhere";
    given.group = "Jazz";
    given.audioGeneration = {};
    given.barsA = 8;
    ASSERT_TRUE (library.updateJam (0, given));

    // Of the six fields changed in given, barsA is the only one expected to come through.
    auto expected = before;
    expected.barsA = 8;
    EXPECT_EQ (describe (*library.getJam (0)), describe (expected));

    // The load refuses a whole file over one bad beat, so an update that stored this text would
    // make the library unreadable at the next start. It is refused before memory or file change.
    given.beatA = "{\"not\":\"a beat\"}";
    EXPECT_FALSE (library.updateJam (0, given));
    EXPECT_EQ (describe (*library.getJam (0)), describe (expected));
    RiffManager again (root);
    EXPECT_EQ (describe (again), describe (library));

    ASSERT_EQ (library.addRiff ("Lick"), 0);
    auto riff = *library.getRiff (0);
    riff.name = "Other";
    riff.barsB = 3;
    ASSERT_TRUE (library.updateRiff (0, riff));
    EXPECT_EQ (library.getRiffName (0), "Lick");
    EXPECT_EQ (library.getRiff (0)->barsB, 3);
}

// Each edit is run while writes fail and must report it, then leave the list in memory, the
// folders and both XML files as they were. The same edit is then repeated with writes working.
TEST_F (RiffManagerEditsTest, AnEditWhoseSaveFailsIsUndoneInMemoryAndOnDisk)
{
    using Edit = std::function<bool (RiffManager&)>;
    struct Case { const char* what; Edit edit; };

    // The indices refer to the jams set up in the loop: 0 is "By name" without a storage id, 1 is
    // "Recorded" with a part A, 2 is "Empty". The selection and last loaded jam start at 1 and the
    // selected riff at 0, so those edits ask for a change.
    const Case cases[] = {
        { "add", [] (RiffManager& l) { return l.addJam ("New", "Rock") >= 0; } },
        { "add a riff", [] (RiffManager& l) { return l.addRiff ("New riff") >= 0; } },
        { "rename", [] (RiffManager& l) { return l.renameJam (1, "Renamed") >= 0; } },
        { "rename a folder named after the jam", [] (RiffManager& l) { return l.renameJam (0, "Renamed") >= 0; } },
        { "rename a riff", [] (RiffManager& l) { return l.renameRiff (0, "Renamed") >= 0; } },
        { "copy", [] (RiffManager& l) { return l.duplicateJam (2) >= 0; } },
        { "copy with recordings", [] (RiffManager& l) { return l.duplicateJam (1) >= 0; } },
        { "delete", [] (RiffManager& l) { return l.deleteJam (1); } },
        { "delete a riff", [] (RiffManager& l) { return l.deleteRiff (0); } },
        { "group", [] (RiffManager& l) { return l.setJamGroup (1, "Jazz"); } },
        { "update", [] (RiffManager& l) { auto j = *l.getJam (1); j.bpm = 200.0; return l.updateJam (1, j); } },
        { "update a riff", [] (RiffManager& l) { auto r = *l.getRiff (0); r.barsA = 2; return l.updateRiff (0, r); } },
        { "select", [] (RiffManager& l) { return l.setSelectedJam (2); } },
        { "select a riff", [] (RiffManager& l) { return l.setSelectedRiff (-1); } },
        { "last loaded", [] (RiffManager& l) { return l.setLastLoadedJam (2); } },
    };

    for (const auto& c : cases)
    {
        // Every case needs a fresh library, because the one before ended by carrying its edit out.
        root.deleteRecursively();
        writeFile (jamsXml, "<JAMS selected=\"1\"><JAM name=\"By name\"/></JAMS>");
        writeFile (jamsBase.getChildFile ("By name/A.wav"), "old audio");

        RiffManager library (root);
        addJams (library, { "Recorded" });
        ASSERT_GE (library.addJam ("Empty", ""), 0);
        ASSERT_TRUE (library.setSelectedJam (1));
        ASSERT_TRUE (library.setLastLoadedJam (1));
        ASSERT_EQ (library.addRiff ("Lick"), 0);
        ASSERT_TRUE (library.setSelectedRiff (0));

        const auto memory = describe (library);
        const auto disk = tree (root);
        // The tree compares names and sizes only. The text is kept as well, so that a changed
        // value of the same length is noticed.
        const auto jamsText = jamsXml.loadFileAsString(), riffsText = riffsXml.loadFileAsString();

        {
            // Limited to this block, since the edit at the end of the loop has to be able to save
            // again.
            ScopedWritesFail noWrites;
            EXPECT_FALSE (c.edit (library)) << c.what;
        }

        EXPECT_EQ (describe (library), memory) << c.what;
        EXPECT_EQ (tree (root), disk) << c.what;
        EXPECT_EQ (jamsXml.loadFileAsString(), jamsText) << c.what;
        EXPECT_EQ (riffsXml.loadFileAsString(), riffsText) << c.what;

        RiffManager again (root);
        EXPECT_EQ (describe (again), memory) << c.what;
        // Uses the same library object as the failed attempt, which shows that the undo left
        // nothing behind that blocks a later edit.
        EXPECT_TRUE (c.edit (library)) << c.what << " succeeds once saves work";
    }
}

// A rename is told first with both names and then as a general change, so a listener can follow
// the name before it reads the list again. Refused edits, edits that change nothing and a new
// selection are not told.
TEST_F (RiffManagerEditsTest, ListenersHearEveryStoredChangeOfTheJamsAndRenamesFirst)
{
    struct Heard : public RiffManager::Listener
    {
        juce::StringArray events;
        void jamsChanged() override { events.add ("changed"); }
        void jamRenamed (const juce::String& from, const juce::String& to) override { events.add (from + ">" + to); }
    };

    writeFile (jamsXml, "<JAMS selected=\"0\" lastLoadedName=\"By name\"><JAM name=\"By name\"/></JAMS>");
    RiffManager library (root);
    Heard heard;
    library.addListener (&heard);

    using Edit = std::function<bool (RiffManager&)>;
    struct Case { const char* what; Edit edit; const char* events; };
    // The cases share one library and build on each other, so their order matters. "Second" is
    // added at 1, its copy lands at 2, and that copy is what the delete removes.
    const Case cases[] = {
        { "add", [] (RiffManager& l) { return l.addJam ("Second", "") >= 0; }, "changed" },
        { "add a taken name", [] (RiffManager& l) { return l.addJam ("second", "") < 0; }, "" },
        { "rename", [] (RiffManager& l) { return l.renameJam (0, "Renamed") >= 0; }, "By name>Renamed|changed" },
        { "copy", [] (RiffManager& l) { return l.duplicateJam (1) >= 0; }, "changed" },
        { "group", [] (RiffManager& l) { return l.setJamGroup (1, "Rock"); }, "changed" },
        { "the same group", [] (RiffManager& l) { return l.setJamGroup (1, "Rock"); }, "" },
        { "update", [] (RiffManager& l) { auto j = *l.getJam (1); j.barsA = 2; return l.updateJam (1, j); }, "changed" },
        { "select", [] (RiffManager& l) { return l.setSelectedJam (1); }, "" },
        { "delete", [] (RiffManager& l) { return l.deleteJam (2); }, "changed" },
        { "reload", [] (RiffManager& l) { l.reload(); return true; }, "changed" },
    };

    for (const auto& c : cases)
    {
        heard.events.clear();
        EXPECT_TRUE (c.edit (library)) << c.what;
        EXPECT_EQ (heard.events.joinIntoString ("|"), c.events) << c.what;
    }

    // The last loaded jam, named by its name alone, followed the rename.
    EXPECT_EQ (RiffManager (root).getLastLoadedName(), "Renamed");
    // heard is declared after library and is destroyed before it, so it must be taken off the list
    // while both still exist.
    library.removeListener (&heard);
}
