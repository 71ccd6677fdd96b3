// The jam library's files: jams.xml and riffs.xml as they are read, checked
// and written, and how an entry finds its media folder.

#include "JamTestFiles.h"
#include "app/ProfileStore.h"
#include "sources/JamSaveTransaction.h"
#include "sources/RiffManager.h"
#include "support/BeatJson.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace jamtest;
using Jam = RiffManager::Jam;

namespace
{
    // Both are well-formed entry ids that differ from each other. FolderNames below takes idA
    // apart to show what makes one invalid.
    const juce::String idA = "entry-0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d";
    const juce::String idB = "entry-1b2c3d4e-5f6a-4b7c-9d8e-0f1a2b3c4d5e";

    // Most tests here write the XML by hand and then open a library on it, so the files must be in
    // place before the RiffManager is constructed.
    struct RiffManagerTest : public ::testing::Test
    {
        testsupport::TempFolder temp;
        juce::File root = temp / "library";
        juce::File jamsXml = root.getChildFile ("Jams/jams.xml");
        juce::File riffsXml = root.getChildFile ("Riffs/riffs.xml");

        // The children and attributes are pasted in as they are. rootAttributes has to bring its
        // own leading space, or it would run into the tag name.
        void writeJams (const juce::String& children, const juce::String& rootAttributes = {})
        {
            writeFile (jamsXml, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<JAMS" + rootAttributes + ">"
                                + children + "</JAMS>");
        }

        // Nothing is escaped here, so a quote inside a value has to be given as &quot;, as the bad
        // beat below does.
        static juce::String jamElement (const juce::String& name, const juce::String& attributes = {})
        {
            return "<JAM name=\"" + name + "\" " + attributes + "/>";
        }
    };
}

// Opening a library where there are no files is no error and writes nothing. The files appear with
// the first edit, which keeps a mere look at a folder from changing it.
TEST_F (RiffManagerTest, AMissingFileIsAnEmptyLibraryThatTheFirstSaveCreates)
{
    RiffManager library (root);
    EXPECT_EQ (library.getNumJams(), 0);
    EXPECT_EQ (library.getNumRiffs(), 0);
    EXPECT_TRUE (library.getUnreadableFiles().isEmpty());
    EXPECT_FALSE (jamsXml.exists());
    EXPECT_EQ (library.jamsFile(), jamsXml);
    EXPECT_EQ (library.riffsFile(), riffsXml);
    EXPECT_EQ (library.jamsMediaRoot(), root.getChildFile ("Jams"));
    EXPECT_EQ (library.riffsMediaRoot(), root.getChildFile ("Riffs"));

    ASSERT_EQ (library.addJam ("Groove", ""), 0);
    ASSERT_EQ (library.addRiff ("Lick"), 0);
    EXPECT_TRUE (jamsXml.existsAsFile());
    EXPECT_TRUE (riffsXml.existsAsFile());

    RiffManager again (root);
    EXPECT_EQ (again.getJamName (0), "Groove");
    EXPECT_EQ (again.getRiffName (0), "Lick");
    // Past the end, a name is an empty string and an entry an empty optional, so callers can ask
    // with an index that is out of date.
    EXPECT_EQ (again.getJamName (1), "");
    EXPECT_FALSE (again.getJam (-1).has_value());
}

// Sets the fields to varied values, so that one that is not written or not read shows up in the
// comparison, then checks the XML itself for readers other than this class.
TEST_F (RiffManagerTest, AJamReadsBackAsItWasSaved)
{
    RiffManager library (root);
    ASSERT_EQ (library.addJam ("Everything", "Blues"), 0);

    auto jam = *library.getJam (0);
    jam.beatA = testsupport::beatJson (testsupport::silentGrid(), testsupport::silentGrid(), 0.25, 8, "Shuffle");
    jam.beatB = testsupport::beatJson (testsupport::silentGrid(), testsupport::silentGrid(), 0.0, 4, "Half time");
    jam.hasSetup = true;
    jam.preset = "Hot Rod";
    jam.bpm = 96.5;
    jam.numerator = 7;
    jam.denominator = 8;
    jam.fills = false;
    jam.sceneA = 2;
    jam.sceneB = 3;
    jam.loopFree = true;
    jam.recEndsDub = true;
    jam.partNames = { "Intro", "Outro" };
    jam.leadIn = false;
    jam.barsA = 12;
    jam.barsB = 2;
    jam.styleA = 180;
    jam.styleB = 17;
    jam.hasA = jam.hasB = true;
    // Quotes, an angle bracket and a letter outside ASCII have to survive the escaping and the
    // encoding of the file.
    jam.audioNameA = "Take \"1\" <a>";
    jam.audioNameB = juce::String::fromUTF8 ("Zw\xc3\xb6lf");
    jam.audioGeneration = "8d7c6b5a-4f3e-4d2c-9b1a-0f9e8d7c6b5a";
    jam.playMode = 2;
    jam.drums = false;
    jam.drumsB = true;
    jam.drumKit = 6;
    jam.sectionB = false;
    jam.looping = false;
    jam.loopDb = -7.3f;
    jam.drumDb = 1.25f;
    jam.armA = false;
    jam.armB = true;
    jam.countIn = 2;
    jam.active = 1;
    ASSERT_TRUE (library.updateJam (0, jam));

    RiffManager again (root);
    ASSERT_EQ (again.getNumJams(), 1);
    EXPECT_EQ (describe (*again.getJam (0)), describe (jam));

    // The attributes in the order other readers of the file know.
    const auto xml = juce::parseXML (jamsXml);
    ASSERT_NE (xml, nullptr);
    const auto* element = xml->getChildByName ("JAM");
    ASSERT_NE (element, nullptr);
    juce::StringArray names;
    for (int i = 0; i < element->getNumAttributes(); ++i)
        names.add (element->getAttributeName (i));

    // The names in the file are not always those of the fields: loopFree is written as loopMode,
    // recEndsDub as recEnds. There is no legacyFolder, as this entry has a storage id and the two
    // exclude each other.
    EXPECT_EQ (names.joinIntoString (" "),
               "name storageId group preset barsA barsB styleA styleB hasA hasB audioNameA audioNameB audioGeneration "
               "playMode drums sampledKit drumKit drumsB sectionB looping loopDb drumDb armA armB countIn active "
               "beatA beatB setupVersion bpm numerator denominator fills sceneA sceneB loopMode recEnds partNames leadIn");
    // The float has to be written in its short form. Widened to double, -7.3f would read
    // -7.300000190734863.
    EXPECT_EQ (element->getStringAttribute ("loopDb"), "-7.3");
    EXPECT_FALSE (xml->hasAttribute ("version"));
}

// A file that can't be taken whole is not taken at all. The library then stays empty and refuses
// each edit of that list, because a save would replace the user's file with what little is in
// memory.
TEST_F (RiffManagerTest, AFileTheLoadRefusesIsNeverWrittenAndRefusesEveryEdit)
{
    juce::String tooMany;
    // Counts up to and including maxEntries, which makes one entry more than the limit.
    for (int i = 0; i <= RiffManager::maxEntries; ++i)
        tooMany << jamElement ("Jam " + juce::String (i));

    const juce::String valid = "<?xml version=\"1.0\"?><JAMS>" + jamElement ("One") + "</JAMS>";

    struct Case { const char* what; juce::String text; bool readable; };
    // The oversized text is valid but for its length: the run of x is 6 short of the room left,
    // and the comment marks add 7, which ends one byte above the limit. The upper-case storage id
    // gets its small "entry-" back, so that it is valid alone and only the clash is at fault.
    const Case cases[] = {
        { "valid", valid, true },
        { "version 1", "<JAMS version=\"1\">" + jamElement ("One") + "</JAMS>", true },
        { "an entry without a name is passed over", "<JAMS><JAM name=\"  \" storageId=\"bad\"/>" + jamElement ("One") + "</JAMS>", true },
        { "8 MiB and one byte", valid + "<!--" + juce::String::repeatedString ("x", (int) RiffManager::maxFileBytes - valid.length() - 6) + "-->", false },
        { "newer version", "<JAMS version=\"2\">" + jamElement ("One") + "</JAMS>", false },
        { "names differing in case", "<JAMS>" + jamElement ("Jam 1") + jamElement ("jam 1") + "</JAMS>", false },
        { "storage ids differing in case", "<JAMS>" + jamElement ("A", "storageId=\"" + idA + "\"")
                                           + jamElement ("B", "storageId=\"" + idA.toUpperCase().replace ("ENTRY-", "entry-") + "\"") + "</JAMS>", false },
        { "a name that is another's folder", "<JAMS>" + jamElement ("A", "legacyFolder=\"Riff\"") + jamElement ("riff") + "</JAMS>", false },
        { "a bad beat", "<JAMS>" + jamElement ("One", "beatA=\"{&quot;schemaVersion&quot;:1}\"") + "</JAMS>", false },
        { "a storage id that is no entry id", "<JAMS>" + jamElement ("One", "storageId=\"entry-x\"") + "</JAMS>", false },
        { "a storage id and a legacy folder", "<JAMS>" + jamElement ("One", "storageId=\"" + idA + "\" legacyFolder=\"One\"") + "</JAMS>", false },
        { "an unsafe legacy folder", "<JAMS>" + jamElement ("One", "legacyFolder=\"../One\"") + "</JAMS>", false },
        { "no folder for the name", "<JAMS>" + jamElement ("CON") + "</JAMS>", false },
        { "the riff list's root", "<RIFFS>" + jamElement ("One") + "</RIFFS>", false },
        { "cut off", "<JAMS>" + jamElement ("One"), false },
        { "nested deeply", "<JAMS>" + juce::String::repeatedString ("<x>", 40) + juce::String::repeatedString ("</x>", 40) + "</JAMS>", false },
        { "more than 10000 entries", "<JAMS>" + tooMany + "</JAMS>", false },
    };

    for (const auto& c : cases)
    {
        root.deleteRecursively();
        writeFile (jamsXml, c.text);
        RiffManager library (root);

        EXPECT_EQ (library.getUnreadableFiles().isEmpty(), c.readable) << c.what;

        if (c.readable)
        {
            // Each readable case holds exactly one jam with a name. The entry with a blank name is
            // skipped before its bad storage id is looked at, so it doesn't spoil the file.
            EXPECT_EQ (library.getNumJams(), 1) << c.what;
            continue;
        }

        EXPECT_EQ (library.getNumJams(), 0) << c.what;
        EXPECT_EQ (library.getUnreadableFiles(), juce::Array<juce::File> { jamsXml }) << c.what;
        EXPECT_FALSE (library.saveJams()) << c.what;
        EXPECT_EQ (library.addJam ("New", ""), -1) << c.what;
        // Even setting no selection, which an empty list has anyway, is refused, so no path leads
        // to a write.
        EXPECT_FALSE (library.setSelectedJam (-1)) << c.what;
        EXPECT_FALSE (library.setLastLoadedJam (0)) << c.what;
        EXPECT_EQ (jamsXml.loadFileAsString(), c.text) << c.what;
        // The refusal belongs to one file. The riffs have their own, which is merely absent here,
        // and can still be edited.
        EXPECT_NE (library.addRiff ("Riffs are apart"), -1) << c.what;
    }
}

// A failed reload differs from a failed first load: the jams already in memory stay visible, but
// can no longer be edited, as saving them would overwrite the broken file.
TEST_F (RiffManagerTest, AReloadOfABrokenFileKeepsWhatWasLoaded)
{
    writeJams (jamElement ("One") + jamElement ("Two"));
    writeFile (riffsXml, "<RIFFS version=\"2\"><RIFF name=\"Lick\"/></RIFFS>");
    RiffManager library (root);
    EXPECT_EQ (library.getNumJams(), 2);
    EXPECT_EQ (library.getUnreadableFiles(), juce::Array<juce::File> { riffsXml });
    EXPECT_EQ (library.addRiff ("Other"), -1);

    writeFile (jamsXml, "<JAMS>");
    library.reload();
    EXPECT_EQ (library.getNumJams(), 2) << "the list in memory stays as it was";
    // The inner parentheses are needed because the comma between the braces would otherwise split
    // the macro's argument. The file that failed first stands first.
    EXPECT_EQ (library.getUnreadableFiles(), (juce::Array<juce::File> { riffsXml, jamsXml }));
    EXPECT_EQ (library.renameJam (0, "Uno"), -1);

    // Both files are valid again, so the reload takes their content and lifts the refusal.
    writeJams (jamElement ("Three"));
    writeFile (riffsXml, "<RIFFS/>");
    library.reload();
    EXPECT_TRUE (library.getUnreadableFiles().isEmpty());
    EXPECT_EQ (library.getJamName (0), "Three");
}

// Unlike a broken structure, a value out of range does not make the file unreadable. It is pulled
// to the nearest limit or replaced by a default, one attribute per case.
TEST_F (RiffManagerTest, ValuesAreDefaultedAndClampedAsTheyAreRead)
{
    struct Case { const char* attributes; const char* field; const char* expected; };
    // Some defaults depend on other attributes: drumsB follows drums, and a missing scene is 0
    // with setupVersion but -1 without. Blank part names are dropped before the gaps are filled,
    // so " ;Bridge" becomes "Bridge;Chorus". Numbers that are not finite fall back to a fixed
    // value, while the huge but finite -1e59 is clamped to -10. Flags differ too: "2" is false for
    // fills, but " 7" is true for hasB.
    const Case cases[] = {
        { "barsA=\"0\"", "barsA", "1" },
        { "barsA=\"13\"", "barsA", "12" },
        { "barsB=\"x\"", "barsB", "1" },
        { "styleB=\"200\"", "styleB", "180" },
        { "styleA=\"-3\"", "styleA", "0" },
        { "drumKit=\"4\"", "drumKit", "5" },
        { "drumKit=\"9\"", "drumKit", "6" },
        { "sampledKit=\"1\"", "drumKit", "1" },
        { "", "drumKit", "0" },
        { "countIn=\"3\"", "countIn", "2" },
        { "", "countIn", "0" },
        { "setupVersion=\"1\" sceneA=\"7\"", "sceneA", "3" },
        { "setupVersion=\"1\"", "sceneA", "0" },
        { "", "sceneB", "-1" },
        { "sceneA=\"-5\"", "sceneA", "-1" },
        { "partNames=\"Intro;;Outro\"", "partNames", "Intro;Outro" },
        { "partNames=\"Solo\"", "partNames", "Solo;Chorus" },
        { "partNames=\" ;Bridge\"", "partNames", "Bridge;Chorus" },
        { "fills=\" yes\"", "fills", "1" },
        { "fills=\"2\"", "fills", "0" },
        { "hasB=\" 7\"", "hasB", "1" },
        { "hasB=\"true\"", "hasB", "0" },
        { "drums=\"0\"", "drumsB", "0" },
        { "drums=\"0\" drumsB=\"1\"", "drumsB", "1" },
        { "bpm=\"20\"", "bpm", "40" },
        { "bpm=\"nan\"", "bpm", "120" },
        { "loopDb=\"inf\"", "loopDb", "-8" },
        { "drumDb=\"-1e59\"", "drumDb", "-10" },
        { "denominator=\"8\"", "denominator", "8" },
        { "denominator=\"6\"", "denominator", "4" },
        { "numerator=\"0\"", "numerator", "1" },
        { "playMode=\"5\"", "playMode", "2" },
        { "active=\"2\"", "active", "1" },
        { "loopMode=\"free\" recEnds=\"dub\"", "loopFree", "1" },
        { "loopMode=\"FREE\"", "loopFree", "0" },
        { "group=\"  Rock \"", "group", "Rock" },
    };

    for (const auto& c : cases)
    {
        // The padded name is part of the check: it has to come back trimmed in every case.
        writeJams (jamElement ("  Jam  ", c.attributes));
        RiffManager library (root);
        ASSERT_EQ (library.getNumJams(), 1) << c.attributes;
        EXPECT_EQ (library.getJamName (0), "Jam");
        EXPECT_EQ (field (*library.getJam (0), c.field), c.expected) << c.attributes;
    }

    // A new jam is not what an attribute-less element reads as.
    RiffManager library (root);
    // The file of the last case is still there with its one jam, so the new one gets index 1.
    ASSERT_EQ (library.addJam ("New", ""), 1);
    // A missing drumKit or countIn reads as 0, as the cases above show, but a newly added jam
    // starts with 1 for both. Sharing one set of defaults would change either old files or new
    // jams.
    EXPECT_EQ (library.getJam (1)->drumKit, 1);
    EXPECT_EQ (library.getJam (1)->countIn, 1);
}

// The recording on disk outweighs the flag: hasA is 0 in the XML but A.wav exists, so the part
// counts as recorded. Part B has neither and stays unrecorded.
TEST_F (RiffManagerTest, APartFileInTheFolderMarksThePartRecorded)
{
    writeJams (jamElement ("Jam", "storageId=\"" + idA + "\" hasA=\"0\" hasB=\"0\""));
    writeFile (root.getChildFile ("Jams").getChildFile (idA).getChildFile ("A.wav"), "audio");

    RiffManager library (root);
    EXPECT_TRUE (library.getJam (0)->hasA);
    EXPECT_FALSE (library.getJam (0)->hasB);
    EXPECT_EQ (library.jamAudioFile ("Jam", 0), root.getChildFile ("Jams").getChildFile (idA).getChildFile ("A.wav"));
    // Only the parts 0 and 1 have files. Another part or an unknown name gives an empty File,
    // which callers have to check for.
    EXPECT_EQ (library.jamAudioFile ("Jam", 2), juce::File());
    EXPECT_EQ (library.jamAudioFile ("Nobody", 0), juce::File());
}

// safeFolderName strips characters that can't stand in a file name and returns an empty string
// where no usable folder name is left.
TEST_F (RiffManagerTest, FolderNames)
{
    struct Case { const char* name; const char* folder; };
    // Windows reserves device names such as COM1 and AUX, even with an extension, but not LPT0 or
    // COM10. A trailing dot is refused, and so is the ".deleted-" prefix in any case, since a load
    // would sweep such a folder away.
    const Case cases[] = {
        { "My Jam", "My Jam" }, { "  Blues in A  ", "Blues in A" }, { "a\"b/c:d?", "abcd" },
        { "com1", "" }, { "Aux.txt", "" }, { "name.", "" }, { ".deleted-x", "" }, { ".DELETED-x", "" },
        { "  ", "" }, { "..", "" }, { "LPT0", "LPT0" }, { "COM10", "COM10" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (RiffManager::safeFolderName (c.name), c.folder) << c.name;

    // The 205 characters are cut to 128 by shortening the part before the extension: 123 times x
    // and the 5 of ".take".
    const auto longName = RiffManager::safeFolderName (juce::String::repeatedString ("x", 200) + ".take");
    EXPECT_EQ (longName.length(), 128);
    EXPECT_TRUE (longName.endsWith ("x.take"));

    struct IdCase { juce::String text; bool isId; };
    // The hex digits may be in either case but the prefix must be small. Position 14 is the first
    // hyphen within the UUID, position 10 one of its digits, and the last text fails because JUCE
    // writes a new Uuid without hyphens.
    const IdCase ids[] = {
        { idA, true }, { idA.toUpperCase().replace ("ENTRY-", "entry-"), true }, { idA.toUpperCase(), false },
        { idA.dropLastCharacters (1), false }, { idA + "0", false }, { idA.replaceSection (14, 1, "0"), false },
        { idA.replaceSection (10, 1, "g"), false }, { "entry-" + juce::Uuid().toString(), false },
    };

    for (const auto& c : ids)
        EXPECT_EQ (RiffManager::isEntryId (c.text), c.isId) << c.text;
}

// A folder is found in the order storage id, legacy folder, name, here with one jam for each. The
// result is an empty File as soon as the folder could belong to another entry or lie outside the
// media base.
TEST_F (RiffManagerTest, FoldersResolveOnlyToEntriesOwnFoldersInsideTheMediaBase)
{
    writeJams (jamElement ("Stored", "storageId=\"" + idA + "\"") + jamElement ("Legacy", "legacyFolder=\"Old Name\"")
               + jamElement ("By name") + jamElement ("Linked", "storageId=\"" + idB + "\""));
    const auto base = root.getChildFile ("Jams");
    ASSERT_TRUE (temp.get().getChildFile ("elsewhere").createDirectory());
    // The link stands where the entry's own folder would be and leads out of the base, so
    // following it would read and write elsewhere. It is made before the library is opened.
    ASSERT_TRUE (temp.get().getChildFile ("elsewhere").createSymbolicLink (base.getChildFile (idB), true));

    RiffManager library (root);
    EXPECT_EQ (library.jamFolder ("Stored"), base.getChildFile (idA));
    EXPECT_EQ (library.jamFolder ("Legacy"), base.getChildFile ("Old Name"));
    EXPECT_EQ (library.jamFolder ("By name"), base.getChildFile ("By name"));
    EXPECT_EQ (library.jamFolder ("Linked"), juce::File()) << "a folder that is a link";
    EXPECT_EQ (library.jamFolder ("stored"), juce::File()) << "names are exact";

    struct Case { const char* name; juce::String storageId; const char* legacy; bool resolves; };
    // The replaced id starts with "entry-2b2c" and is used by no entry, so it resolves. "old name"
    // is refused because the folder "Old Name" is taken by "Legacy" and may be the same folder on
    // a disk that ignores case. A jam's claim on its own folder is no collision.
    const Case cases[] = {
        { "New", idB.replace ("1b", "2b"), "", true },
        { "New", "entry-1", "", false },
        { "New", "", "a/b", false },
        { "New", "", "old name", false },    // another entry's folder, in another case
        { "NEW", "", "", true },
        { "..", "", "", false },
        { "By name", "", "", true },         // its own folder
    };

    for (const auto& c : cases)
        EXPECT_EQ (library.resolveFolder (base, c.name, c.storageId, true, c.legacy) != juce::File(), c.resolves)
            << c.name << " " << c.storageId << " " << c.legacy;

    // With false the name is compared with the riffs, and none of them claims this folder.
    EXPECT_NE (library.resolveFolder (base, "Old Name", {}, false, {}), juce::File()) << "riffs resolve among riffs";

    const auto linkedBase = temp.get().getChildFile ("linked-base");
    ASSERT_TRUE (base.createSymbolicLink (linkedBase, true));
    // The same entry resolves in the real base above, so it is only the way through the link that
    // is refused.
    EXPECT_EQ (library.resolveFolder (linkedBase, "Stored", idA, true, {}), juce::File()) << "a base that is a link";
}

TEST_F (RiffManagerTest, TheSelectionAndTheLastLoadedJamFollowTheList)
{
    struct Case { const char* rootAttributes; int selected; const char* lastId; const char* lastName; };
    // Where both lastLoaded attributes are missing, the selected jam stands in for them.
    // Attributes that are present but empty mean that none was loaded, and an id or name without a
    // jam is kept as it is. With two jams the index 2 is out of range, which leaves -1 and nothing
    // to stand in.
    const Case cases[] = {
        { " selected=\"1\"", 1, "entry-1b2c3d4e-5f6a-4b7c-9d8e-0f1a2b3c4d5e", "Two" },
        { " selected=\"1\" lastLoadedId=\"\" lastLoadedName=\"\"", 1, "", "" },
        { " selected=\"0\" lastLoadedId=\"x\" lastLoadedName=\"Gone\"", 0, "x", "Gone" },
        { " selected=\"2\"", -1, "", "" },
        { " selected=\"-4\"", -1, "", "" },
    };

    for (const auto& c : cases)
    {
        writeJams (jamElement ("One", "storageId=\"" + idA + "\"") + jamElement ("Two", "storageId=\"" + idB + "\""),
                   c.rootAttributes);
        RiffManager library (root);
        EXPECT_EQ (library.getSelectedJam(), c.selected) << c.rootAttributes;
        EXPECT_EQ (library.getLastLoadedId(), c.lastId) << c.rootAttributes;
        EXPECT_EQ (library.getLastLoadedName(), c.lastName) << c.rootAttributes;
    }
}

// A journal left in a folder says that a save was cut off. Its generation is compared with the one
// in jams.xml: if they are equal the list was saved, and the new recordings stay. If not, the
// previous ones are put back.
TEST_F (RiffManagerTest, LoadingSettlesInterruptedSavesAndSweepsDeletedFolders)
{
    const juce::String recorded = "5f0e1d2c-3b4a-4968-8776-a5b4c3d2e1f0";
    writeJams (jamElement ("Saved", "storageId=\"" + idA + "\" audioGeneration=\"" + recorded + "\"")
               + jamElement ("Not saved", "storageId=\"" + idB + "\" audioGeneration=\"0e1d2c3b-4a59-4867-9766-b4c3d2e1f0a9\""));
    const auto base = root.getChildFile ("Jams");

    // Both folders get the same files and the same journal, so the generation in the XML is all
    // that makes the outcomes differ.
    for (const auto& id : { idA, idB })
    {
        const auto folder = base.getChildFile (id);
        writeFile (folder.getChildFile ("A.wav"), "new A");
        writeFile (folder.getChildFile ("A.wav" + juce::String (JamSaveTransaction::previousSuffix)), "old A");
        writeFile (folder.getChildFile (JamSaveTransaction::journalName),
                   "<TONMARR_SAVE generation=\"" + recorded + "\"><FILE name=\"A.wav\" hadPrevious=\"1\"/></TONMARR_SAVE>");
    }

    // What a delete left behind is removed on load, but only folders. The plain file with the same
    // prefix below must still be there at the end.
    writeFile (base.getChildFile (".deleted-0123456789abcdef0123456789abcdef/A.wav"), "deleted");
    writeFile (base.getChildFile (".deleted-file"), "a file is no folder of a delete");

    RiffManager library (root);
    EXPECT_EQ (contents (library.jamAudioFile ("Saved", 0)), "new A");
    EXPECT_EQ (contents (library.jamAudioFile ("Not saved", 0)), "old A");
    // Journals and previous files must be gone from both folders. "new A" and "old A" are both 5
    // bytes long, so the tree can't tell them apart, which is why the contents are read above.
    const juce::String expected[] = { ".deleted-file 31", idA + "/", idA + "/A.wav 5", idB + "/", idB + "/A.wav 5",
                                      "jams.xml " + juce::String (jamsXml.getSize()) };
    EXPECT_EQ (tree (base), juce::StringArray (expected, 6).joinIntoString ("\n"));
}

// Without a root the lists live in the active profile and the recordings under the media root.
// This test therefore changes files outside its own temporary folder and has to put them back at
// its end.
TEST_F (RiffManagerTest, WithoutARootTheFilesFollowTheProfileAndTheMediaRoot)
{
    // The starter library of a fresh profile.
    {
        RiffManager library;
        EXPECT_EQ (library.jamsFile(), ProfileStore::getActiveProfileFolder().getChildFile ("jams.xml"));
        EXPECT_EQ (library.riffsFile(), ProfileStore::getActiveProfileFolder().getChildFile ("riffs.xml"));
        ASSERT_EQ (library.getNumJams(), 3);
        EXPECT_EQ (library.getSelectedJam(), 0);

        // The starters use the same number of bars for both parts, so one field serves barsA and
        // barsB. The styles and kits are the stored numbers.
        struct Starter { const char* name; const char* preset; int bars, styleA, styleB, kit; double bpm; int sceneB; const char* parts; };
        const Starter starters[] = {
            { "Rock Groove", "British Rock", 4, 0, 1, 1, 120.0, 1, "Verse;Chorus" },
            { "Slow Blues", "Blues Drive", 12, 6, 7, 2, 76.0, 2, "Verse;Solo" },
            { "Metal Riffs", "Modern Metal", 4, 4, 5, 3, 150.0, 1, "Verse;Chorus" },
        };

        for (int i = 0; i < 3; ++i)
        {
            const auto jam = *library.getJam (i);
            const auto& s = starters[i];
            EXPECT_EQ (jam.name, s.name);
            EXPECT_EQ (jam.preset, s.preset);
            EXPECT_TRUE (RiffManager::isEntryId (jam.storageId));
            EXPECT_EQ (jam.barsA, s.bars);
            EXPECT_EQ (jam.barsB, s.bars);
            EXPECT_EQ (jam.styleA, s.styleA);
            EXPECT_EQ (jam.styleB, s.styleB);
            EXPECT_EQ (jam.drumKit, s.kit);
            EXPECT_EQ (jam.bpm, s.bpm);
            EXPECT_EQ (jam.sceneA, 0);
            EXPECT_EQ (jam.sceneB, s.sceneB);
            EXPECT_EQ (field (jam, "partNames"), s.parts);
            EXPECT_TRUE (jam.hasSetup && jam.fills && jam.leadIn && ! jam.loopFree && ! jam.recEndsDub);
            EXPECT_EQ (jam.countIn, 1);
        }
    }

    // An older installation's jams.xml beside the jam folders, in the older
    // layout, arrives in the profile after the layout move.
    testsupport::TempFolder media;
    // The library learns its media folder from this file, so it has to be written before the next
    // RiffManager is opened.
    const auto storage = ProfileStore::getDataRoot().getChildFile ("storage.xml");
    const auto profileJams = ProfileStore::getActiveProfileFolder().getChildFile ("jams.xml");
    // Kept so that the starter list, whose storage ids are not known in advance, can be restored
    // word for word.
    const auto starterText = profileJams.loadFileAsString();
    ASSERT_TRUE (storage.replaceWithText ("<Storage mediaFolder=\"" + media.get().getFullPathName() + "\"/>"));
    // The profile must have no list of its own here, so that the one beside the recordings is
    // taken over.
    ASSERT_TRUE (profileJams.deleteFile());
    writeFile (media / "Jams/jams.xml", "<JAMS>" + jamElement ("Old", "storageId=\"" + idA + "\"") + "</JAMS>");
    writeFile (media / ("Jams/" + idA + "/A.wav"), "old audio");

    {
        RiffManager library;
        // The older layout had the jam folders directly in Jams. They are moved to Jams/Sessions,
        // and the recording is found there under the same id, while jams.xml goes to the profile
        // and leaves no copy behind.
        EXPECT_EQ (library.jamsMediaRoot(), media / "Jams/Sessions");
        ASSERT_EQ (library.getNumJams(), 1);
        EXPECT_EQ (contents (library.jamAudioFile ("Old", 0)), "old audio");
        EXPECT_TRUE (profileJams.existsAsFile());
        EXPECT_FALSE ((media / "Jams/Sessions/jams.xml").exists());
        EXPECT_TRUE (library.getJam (0)->hasA);
    }

    // The library above is out of scope by now, and the profile goes back to the state this test
    // found, with the default media folder and the starter jams.
    storage.deleteFile();
    ASSERT_TRUE (profileJams.replaceWithText (starterText));
}

// The last loaded jam is remembered by name as well as by id, so a rename has to carry the new
// name over in memory and in the file, or a lookup by that name would find nothing.
TEST (RiffManager, RenamingTheLastLoadedJamRenamesItWhereTheLibraryRemembersIt)
{
    testsupport::TempFolder temp;
    const auto root = temp / "library";

    {
        RiffManager library (root);
        ASSERT_EQ (library.addJam ("Tuesday", ""), 0);
        ASSERT_EQ (library.addJam ("Friday", ""), 1);
        ASSERT_TRUE (library.setLastLoadedJam (0));
        ASSERT_EQ (library.renameJam (0, "Wednesday"), 0);
        EXPECT_EQ (library.getLastLoadedName(), "Wednesday");

        // Another jam's new name leaves it alone.
        ASSERT_EQ (library.renameJam (1, "Saturday"), 1);
        EXPECT_EQ (library.getLastLoadedName(), "Wednesday");
    }

    // Opened after the first library is gone, so the name can only come from the file. findJam
    // then leads back to index 0, the jam that was loaded as "Tuesday".
    RiffManager reread (root);
    EXPECT_EQ (reread.getLastLoadedName(), "Wednesday");
    EXPECT_EQ (reread.findJam (reread.getLastLoadedName()), 0);
}
