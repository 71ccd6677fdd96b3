// The first start's starter profile and the migrations of older layouts. Every
// test runs in its own process with a fresh private home (see AppTestHome).

#include "AppTestHome.h"
#include "app/Diagnostics.h"
#include "app/ProfileStore.h"
#include "platform/SafeFile.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace testsupport;

namespace
{
    // Builds the path at each call and creates nothing, so a test can use it before ProfileStore
    // has made the folder.
    juce::File defaultProfile()     { return apptest::dataRoot().getChildFile ("Profiles/Default"); }

    // Reads direct children only, in document order. A child without the attribute still adds an
    // empty string, so lists read from the same tags line up by position.
    juce::StringArray childNames (const juce::XmlElement& parent, const char* tag, const char* attribute)
    {
        juce::StringArray names;
        for (auto* child : parent.getChildWithTagNameIterator (tag))
            names.add (child->getStringAttribute (attribute));
        return names;
    }
}

TEST (ProfileBootstrap, FirstStartInstallsTheStarterProfile)
{
    // Asking for the active profile is what sets off the first start here: no test code calls
    // ensureProfiles before it, yet the folder, the log line and the record below must all be
    // there afterwards.
    const auto profile = ProfileStore::getActiveProfileFolder();
    ASSERT_EQ (profile, defaultProfile());
    EXPECT_TRUE (Diagnostics::getLastLines().joinIntoString ("\n").contains ("Installed the starter profile"));
    EXPECT_EQ (SafeFile::readMarker (apptest::dataRoot().getChildFile ("active_profile.txt")), "Default");

    const auto presets = juce::parseXML (profile.getChildFile ("presets.xml"));
    // parseXML gives null for a missing or malformed file, so the test has to stop before the
    // pointer is used.
    ASSERT_NE (presets, nullptr);
    EXPECT_EQ (presets->getTagName(), "PRESETS");
    EXPECT_EQ (presets->getIntAttribute ("version"), 2);
    EXPECT_EQ (presets->getStringAttribute ("ungroupedLabel"), "Ungrouped");
    EXPECT_EQ (childNames (*presets, "GROUP", "name"), juce::StringArray ({ "Clean", "Crunch", "High Gain" }));
    EXPECT_EQ (childNames (*presets, "PRESET", "name"),
               juce::StringArray ({ "Ambient", "Deluxe", "Edge of Breakup", "Blues Drive", "British Rock",
                                    "Hot Rod", "Hard Rock", "Modern Metal", "Lead" }));
    // Runs parallel to the names above, three presets to a group: the fourth name, "Blues Drive",
    // pairs with the fourth group, "Crunch".
    EXPECT_EQ (childNames (*presets, "PRESET", "group"),
               juce::StringArray ({ "Clean", "Clean", "Clean", "Crunch", "Crunch", "Crunch",
                                    "High Gain", "High Gain", "High Gain" }));

    for (auto* preset : presets->getChildWithTagNameIterator ("PRESET"))
    {
        // The values are compared as text, which pins the written form too: "0" or "0.00" would be
        // the same gain but would fail.
        for (auto* key : { "inputGainDb", "outputGainDb", "guitarGainDb" })
            EXPECT_EQ (preset->getStringAttribute (key), "0.0");
        EXPECT_EQ (preset->getStringAttribute ("guitarBypassed"), "0");
        EXPECT_EQ (preset->getStringAttribute ("activeScene"), "0");
        EXPECT_EQ (preset->getChildByName ("SLOT"), nullptr);

        const auto* scenes = preset->getChildByName ("SCENES");
        ASSERT_NE (scenes, nullptr);
        EXPECT_EQ (childNames (*scenes, "SCENE", "name"), juce::StringArray ({ "VER", "CHO", "SOL", "DLY" }));
        // The index is stored along with the order, and both must agree: VER is 0 and DLY is 3.
        EXPECT_EQ (childNames (*scenes, "SCENE", "index"), juce::StringArray ({ "0", "1", "2", "3" }));
        EXPECT_EQ (childNames (*scenes, "SCENE", "named"), juce::StringArray ({ "1", "1", "1", "1" }));
    }

    const auto setlists = juce::parseXML (profile.getChildFile ("setlists.xml"));
    ASSERT_NE (setlists, nullptr);
    EXPECT_EQ (setlists->getTagName(), "SETLISTS");
    // Joins three attributes so that one comparison covers them: version "2", selectedSetlist "0"
    // and selectedSong "0" give "200". A missing attribute would make the text shorter and fail as
    // well.
    EXPECT_EQ (setlists->getStringAttribute ("version") + setlists->getStringAttribute ("selectedSetlist")
                   + setlists->getStringAttribute ("selectedSong"), "200");
    EXPECT_EQ (childNames (*setlists, "SETLIST", "name"), juce::StringArray ({ "Learning", "Friday Cover Night" }));
    // Gathers the presets over both setlists, in order, for a single comparison after the loops.
    juce::StringArray songPresets;
    for (auto* setlist : setlists->getChildWithTagNameIterator ("SETLIST"))
        for (auto* song : setlist->getChildWithTagNameIterator ("SONG"))
        {
            songPresets.add (song->getStringAttribute ("preset"));
            EXPECT_EQ (song->getStringAttribute ("id").length(), 32);
            EXPECT_TRUE (song->getStringAttribute ("id").containsOnly ("0123456789abcdef"));
            // getStringAttribute returns an empty string for a missing attribute too, so
            // hasAttribute is needed to show that the tuning is present and empty.
            EXPECT_TRUE (song->hasAttribute ("tuning") && song->getStringAttribute ("tuning").isEmpty());
            EXPECT_TRUE (song->hasAttribute ("band") && song->hasAttribute ("name") && song->hasAttribute ("catalogId"));
        }
    // Songs refer to presets by name. Each of these six names also stands in the preset list
    // above, so renaming a starter preset means changing its songs and jams as well.
    EXPECT_EQ (songPresets, juce::StringArray ({ "Edge of Breakup", "British Rock", "Deluxe",
                                                 "Hot Rod", "Hard Rock", "Blues Drive" }));

    const auto jams = juce::parseXML (profile.getChildFile ("jams.xml"));
    ASSERT_NE (jams, nullptr);
    EXPECT_EQ (jams->getTagName(), "JAMS");
    EXPECT_EQ (jams->getStringAttribute ("selected"), "0");

    // Holds what differs from jam to jam. Values that are the same in all three are listed once,
    // in the shared table inside the loop.
    struct Row { const char* name; const char* preset; int barsA, barsB, styleA, styleB, kit; double bpm; int sceneA, sceneB; const char* parts; };
    const Row rows[] = {
        { "Rock Groove", "British Rock", 4, 4, 0, 1, 1, 120, 0, 1, "Verse;Chorus" },
        { "Slow Blues", "Blues Drive", 12, 12, 6, 7, 2, 76, 0, 2, "Verse;Solo" },
        { "Metal Riffs", "Modern Metal", 4, 4, 4, 5, 3, 150, 0, 1, "Verse;Chorus" },
    };

    // The count is asserted first because getChildElement returns null past the last child, and
    // the loop uses the pointer unchecked.
    ASSERT_EQ (jams->getNumChildElements(), 3);
    for (int i = 0; i < 3; ++i)
    {
        const auto& row = rows[i];
        const auto* jam = jams->getChildElement (i);
        EXPECT_EQ (jam->getTagName(), "JAM");
        EXPECT_EQ (jam->getStringAttribute ("name"), row.name);
        EXPECT_EQ (jam->getStringAttribute ("preset"), row.preset);
        EXPECT_TRUE (jam->getStringAttribute ("storageId").startsWith ("entry-"));
        // "entry-" takes 6 characters, which leaves 36 for the part that follows.
        EXPECT_EQ (jam->getStringAttribute ("storageId").length(), 42);
        EXPECT_EQ (jam->getIntAttribute ("barsA"), row.barsA);
        EXPECT_EQ (jam->getIntAttribute ("barsB"), row.barsB);
        EXPECT_EQ (jam->getIntAttribute ("styleA"), row.styleA);
        EXPECT_EQ (jam->getIntAttribute ("styleB"), row.styleB);
        EXPECT_EQ (jam->getIntAttribute ("drumKit"), row.kit);
        EXPECT_DOUBLE_EQ (jam->getDoubleAttribute ("bpm"), row.bpm);
        EXPECT_EQ (jam->getIntAttribute ("sceneA"), row.sceneA);
        EXPECT_EQ (jam->getIntAttribute ("sceneB"), row.sceneB);
        EXPECT_EQ (jam->getStringAttribute ("partNames"), row.parts);

        // These too are compared as text, so "-8.0" must be written with its decimal.
        const std::pair<const char*, const char*> shared[] = {
            { "hasA", "0" }, { "hasB", "0" }, { "audioNameA", "" }, { "audioNameB", "" }, { "playMode", "0" },
            { "drums", "1" }, { "sampledKit", "1" }, { "drumsB", "1" }, { "sectionB", "1" }, { "looping", "1" },
            { "loopDb", "-8.0" }, { "drumDb", "-10.0" }, { "armA", "1" }, { "armB", "0" }, { "countIn", "1" },
            { "active", "0" }, { "setupVersion", "1" }, { "numerator", "4" }, { "denominator", "4" },
            { "fills", "1" }, { "loopMode", "sync" }, { "recEnds", "play" }, { "leadIn", "1" },
        };
        // An expected value may be empty, as for audioNameA, so the attribute must also be shown
        // to exist. The message names the jam and the key, since one line serves every pair.
        for (const auto& [key, value] : shared)
            EXPECT_TRUE (jam->hasAttribute (key) && jam->getStringAttribute (key) == value) << row.name << " " << key;
    }
}

TEST (ProfileBootstrap, AnyExistingProfileFolderSkipsTheStarterProfile)
{
    // The folder is empty and is not the default one. Its mere presence is enough to show that
    // this is not a first start.
    apptest::dataRoot().getChildFile ("Profiles/Stage").createDirectory();
    ProfileStore::ensureProfiles();

    EXPECT_TRUE (defaultProfile().isDirectory());
    // Default is still created, but with no files in it: the starter profile would have brought
    // presets.xml, setlists.xml and jams.xml.
    EXPECT_EQ (defaultProfile().getNumberOfChildFiles (juce::File::findFiles), 0);
}

TEST (ProfileBootstrap, LegacyFilesAreCopiedBeforeTheStarterCheck)
{
    const auto legacy = apptest::home().getChildFile (".config/Strumhall");
    legacy.getChildFile ("presets.xml").create();
    legacy.getChildFile ("jams.xml").create();
    // create() above has made the missing parent folders, which replaceWithText would not do.
    legacy.getChildFile ("presets.xml").replaceWithText ("<PRESETS version=\"2\"/>");
    legacy.getChildFile ("jams.xml").replaceWithText ("<JAMS/>");

    ProfileStore::ensureProfiles();

    EXPECT_EQ (defaultProfile().getChildFile ("presets.xml").loadFileAsString(), "<PRESETS version=\"2\"/>");
    // The starter profile includes setlists.xml. Its absence shows that the copied presets.xml was
    // already in place when the starter check ran, so nothing was installed over or beside it.
    EXPECT_FALSE (defaultProfile().getChildFile ("setlists.xml").exists());
    EXPECT_FALSE (defaultProfile().getChildFile ("jams.xml").exists());   // not a legacy profile file
    // The old files are copied, not moved, so the older folder stays usable.
    EXPECT_TRUE (legacy.getChildFile ("presets.xml").existsAsFile());
}

TEST (ProfileBootstrap, AnotherActiveProfileIsMigratedIntoDefault)
{
    const auto profiles = apptest::dataRoot().getChildFile ("Profiles");
    profiles.getChildFile ("Studio/presets.xml").create();
    profiles.getChildFile ("Studio/presets.xml").replaceWithText ("studio presets");
    profiles.getChildFile ("Studio/Sub/notes.txt").create();
    profiles.getChildFile ("Default/presets.xml").create();
    profiles.getChildFile ("Default/presets.xml").replaceWithText ("old default");
    // Written directly to the record, so Studio is the active profile while Default already exists
    // with content of its own.
    apptest::dataRoot().getChildFile ("active_profile.txt").replaceWithText ("Studio");

    juce::String error;
    ASSERT_TRUE (ProfileStore::migrateActiveProfileToDefault (error)) << error;

    // The active profile wins: its presets replace those in Default, whose former content is
    // looked for in the backups below.
    EXPECT_EQ (profiles.getChildFile ("Default/presets.xml").loadFileAsString(), "studio presets");
    EXPECT_TRUE (profiles.getChildFile ("Default/Sub/notes.txt").existsAsFile());
    // Studio itself is left as it was. The migration copies it and then points the record at
    // Default.
    EXPECT_EQ (profiles.getChildFile ("Studio/presets.xml").loadFileAsString(), "studio presets");
    EXPECT_EQ (SafeFile::readMarker (apptest::dataRoot().getChildFile ("active_profile.txt")), "Default");

    const auto backups = apptest::documentsRoot().getChildFile ("Backups");
    // The wildcard stands for a suffix that changes from run to run, so the name is checked by its
    // prefix and length only.
    const auto previous = backups.findChildFiles (juce::File::findDirectories, false, "Previous-Default-*");
    ASSERT_EQ (previous.size(), 1);
    EXPECT_EQ (previous[0].getChildFile ("presets.xml").loadFileAsString(), "old default");
    // The prefix has 17 characters and the suffix 26, 43 in all.
    EXPECT_EQ (previous[0].getFileName().length(), juce::String ("Previous-Default-").length() + 26);
    // Both sides are archived before anything is replaced: one zip of the profile that was active,
    // and one of the Default it took over.
    EXPECT_EQ (backups.findChildFiles (juce::File::findFiles, false, "Tonmarr-Studio-before-default-*.zip").size(), 1);
    EXPECT_EQ (backups.findChildFiles (juce::File::findFiles, false, "Tonmarr-Default-before-migration-*.zip").size(), 1);

    EXPECT_TRUE (ProfileStore::migrateActiveProfileToDefault (error));   // nothing left to do
}

TEST (ProfileBootstrap, LegacyRecordingsMoveAndStoredPathsFollow)
{
    const auto old = apptest::home().getChildFile ("Documents/Tonmarr Recordings");
    const auto media = apptest::documentsRoot();
    // The ampersand matters: in XML it is stored as &amp;, so a search of the file for the plain
    // path would not find it.
    const auto take = old.getChildFile ("Recordings/2024/take & one.wav");
    take.create();
    take.replaceWithText ("audio");
    const auto kept = old.getChildFile ("Riffs/riff.wav");
    kept.create();
    media.getChildFile ("Riffs/riff.wav").create();   // already there: the old one stays

    const auto practice = apptest::dataRoot().getChildFile ("Profiles/Default/practice.xml");
    juce::XmlElement xml ("Practice");
    xml.createNewChildElement ("Song")->setAttribute ("audio", take.getFullPathName());
    // toString escapes the path, so the stored text differs from the path on disk.
    SafeFile::writeText (practice, xml.toString());

    ProfileStore::ensureProfiles();

    EXPECT_EQ (media.getChildFile ("Recordings/2024/take & one.wav").loadFileAsString(), "audio");
    EXPECT_FALSE (take.exists());
    // A file of that name already lay in the new place, so the old one is neither moved nor
    // deleted, and the old folder has to stay to hold it.
    EXPECT_TRUE (kept.existsAsFile());
    EXPECT_TRUE (old.isDirectory());
    const auto read = juce::parseXML (practice);
    // Parsing undoes the escaping, so this compares real paths and also shows that the rewritten
    // file is still valid XML.
    EXPECT_EQ (read->getChildByName ("Song")->getStringAttribute ("audio"),
               media.getChildFile ("Recordings/2024/take & one.wav").getFullPathName());
}

TEST (ProfileBootstrap, JamLayoutChangeMovesFoldersAndPaths)
{
    TempFolder media;
    const auto jam = media.get().getChildFile ("Jams/entry-1");
    jam.getChildFile ("A.wav").create();
    (media / "Loops/mix.wav").create();

    // The profile lies in the data root, away from the media folder, and its files must still
    // follow the move. The three attributes cover a path under Jams, one under Loops and one
    // outside both, which has to stay as it is.
    const auto session = apptest::dataRoot().getChildFile ("Profiles/Default/jam_paths.xml");
    SafeFile::writeText (session, "<Paths a=\"" + jam.getChildFile ("A.wav").getFullPathName() + "\" b=\""
                                      + (media / "Loops/mix.wav").getFullPathName() + "\" c=\"/elsewhere\"/>");

    ASSERT_TRUE (ProfileStore::migrateJamFolderLayout (media.get()));

    // The old layout kept jams directly in Jams and mixes in Loops. Jams/entry-1 becomes
    // Jams/Sessions/entry-1, and Loops/mix.wav becomes Jams/Exports/mix.wav.
    EXPECT_TRUE ((media / "Jams/Sessions/entry-1/A.wav").existsAsFile());
    EXPECT_TRUE ((media / "Jams/Exports/mix.wav").existsAsFile());
    EXPECT_FALSE ((media / "Loops").exists());
    // The pending marker exists only while the change is under way. If it stayed,
    // MediaFolderMover::checkTarget would refuse every new media folder.
    EXPECT_FALSE ((media / ".tonmarr-layout-pending").exists());
    EXPECT_EQ (SafeFile::readMarker (media / "Jams/.sessions-and-exports"), "Sessions and Exports");

    const auto xml = juce::parseXML (session);
    EXPECT_EQ (xml->getStringAttribute ("a"), (media / "Jams/Sessions/entry-1/A.wav").getFullPathName());
    EXPECT_EQ (xml->getStringAttribute ("b"), (media / "Jams/Exports/mix.wav").getFullPathName());
    EXPECT_EQ (xml->getStringAttribute ("c"), "/elsewhere");
    // A second call on the new layout succeeds as well, so callers can make it at each start.
    EXPECT_TRUE (ProfileStore::migrateJamFolderLayout (media.get()));
}

TEST (ProfileBootstrap, InterruptedJamLayoutChangeResumes)
{
    // Stopped after the old Jams folder went to staging.
    TempFolder media;
    (media / ".tonmarr-sessions-staging/entry-1/A.wav").create();
    // The marker is what tells a staging folder of an interrupted change from one of unknown
    // origin, the case at the end of this test.
    SafeFile::writeMarker (media / ".tonmarr-layout-pending", "staged");
    (media / "Jams").createDirectory();

    // The path is already in the new form but still begins with the old Jams folder. Rewriting it
    // again by that prefix would give Jams/Sessions/Sessions/entry-1.
    const auto alreadyMoved = (media / "Jams/Sessions/entry-1/A.wav").getFullPathName();
    const auto session = apptest::dataRoot().getChildFile ("Profiles/Default/paths.xml");
    SafeFile::writeText (session, "<Paths a=\"" + alreadyMoved + "\"/>");

    ASSERT_TRUE (ProfileStore::migrateJamFolderLayout (media.get()));
    EXPECT_TRUE ((media / "Jams/Sessions/entry-1/A.wav").existsAsFile());
    EXPECT_FALSE ((media / ".tonmarr-sessions-staging").exists());
    // Exports is created although there was no Loops folder to turn into it.
    EXPECT_TRUE ((media / "Jams/Exports").isDirectory());
    EXPECT_EQ (juce::parseXML (session)->getStringAttribute ("a"), alreadyMoved);

    // A staging folder without its marker blocks the change until sorted out.
    TempFolder blocked;
    (blocked / ".tonmarr-sessions-staging/entry-2/A.wav").create();
    (blocked / "Jams").createDirectory();
    EXPECT_FALSE (ProfileStore::migrateJamFolderLayout (blocked.get()));
    // The refusal must leave the staged jam alone, since it may be the only copy.
    EXPECT_TRUE ((blocked / ".tonmarr-sessions-staging/entry-2/A.wav").existsAsFile());
}

TEST (ProfileBootstrap, AFailedPathRewriteRollsTheJamLayoutBack)
{
    TempFolder media;
    (media / "Jams/entry-1/A.wav").create();
    (media / "Loops/mix.wav").create();

    // A name so long that no temporary file can be made beside it cannot be rewritten.
    const auto profile = apptest::dataRoot().getChildFile ("Profiles/Default");
    // This file can be rewritten without trouble, so it shows whether a failure in another file
    // also takes back the changes here.
    const auto good = profile.getChildFile ("a.xml");
    const auto text = "<P a=\"" + (media / "Loops/mix.wav").getFullPathName() + "\"/>";
    SafeFile::writeText (good, text);
    // The name has 244 characters. Common Linux file systems allow 255, so the file itself can
    // exist, but a longer name derived from it for a temporary file does not fit.
    const auto locked = profile.getChildFile (juce::String::repeatedString ("b", 240) + ".xml");
    {
        // A plain stream writes straight into the file and needs no temporary file beside it,
        // which is just what this name rules out.
        juce::FileOutputStream out (locked);
        out.writeText ("<P a=\"" + (media / "Jams/entry-1/A.wav").getFullPathName() + "\"/>", false, false, nullptr);
    }
    const auto lockedText = locked.loadFileAsString();
    ASSERT_TRUE (locked.existsAsFile());

    EXPECT_FALSE (ProfileStore::migrateJamFolderLayout (media.get()));
    EXPECT_TRUE ((media / "Jams/entry-1/A.wav").existsAsFile());
    EXPECT_TRUE ((media / "Loops/mix.wav").existsAsFile());
    // With everything put back there must be no pending marker, or the next run would take the old
    // layout for a half-finished change.
    EXPECT_FALSE ((media / ".tonmarr-layout-pending").exists());
    // The folders are back in their old places, so the stored paths must be the old ones again,
    // byte for byte.
    EXPECT_EQ (good.loadFileAsString(), text);
    EXPECT_EQ (locked.loadFileAsString(), lockedText);
}

TEST (ProfileBootstrap, MigratedJamCopiesAreTrashedOnlyWhenComplete)
{
    const auto media = apptest::documentsRoot();
    const auto jams = media.getChildFile ("Jams");
    // The marker says the layout change is done, so what still lies directly in Jams are leftovers
    // of jams that should now be in Sessions.
    SafeFile::writeMarker (jams.getChildFile (".sessions-and-exports"), "Sessions and Exports");

    // Each jam gets a ten-byte file and an empty hidden one, plus a folder of the same name in
    // Sessions. Only what that second folder holds will differ.
    for (auto* name : { "entry-full", "entry-short", "entry-missing" })
    {
        jams.getChildFile (name).getChildFile ("A.wav").create();
        jams.getChildFile (name).getChildFile ("A.wav").replaceWithText ("0123456789");
        jams.getChildFile (name).getChildFile (".hidden").create();
        jams.getChildFile ("Sessions").getChildFile (name).createDirectory();
    }

    jams.getChildFile ("entry-full").copyDirectoryTo (jams.getChildFile ("Sessions/entry-full"));
    // Here both files are present, but A.wav has 5 of its 10 bytes, so comparing names alone would
    // take the copy for complete.
    jams.getChildFile ("Sessions/entry-short/A.wav").replaceWithText ("01234");
    jams.getChildFile ("Sessions/entry-short/.hidden").create();
    // Here the audio is complete and only .hidden is absent. A hidden file counts as part of the
    // jam.
    jams.getChildFile ("Sessions/entry-missing/A.wav").replaceWithText ("0123456789");

    // The desktop trash lies below XDG_DATA_HOME, so this keeps the trashed jam inside the private
    // home instead of the user's own trash.
    ScopedEnv dataHome ("XDG_DATA_HOME", apptest::home().getChildFile (".local/share").getFullPathName());
    // Returns the number of jam folders removed, here just entry-full.
    EXPECT_EQ (ProfileStore::removeMigratedJamCopies (media), 1);
    EXPECT_FALSE (jams.getChildFile ("entry-full").exists());
    EXPECT_TRUE (jams.getChildFile ("entry-short/A.wav").existsAsFile());
    EXPECT_TRUE (jams.getChildFile ("entry-missing/.hidden").existsAsFile());
    // The folder goes to the trash with its content and is not deleted outright.
    EXPECT_TRUE (apptest::home().getChildFile (".local/share/Trash/files/entry-full/A.wav").existsAsFile());
}

TEST (ProfileBootstrap, AnInterruptedDataRootMoveIsRedoneFromTheOldRoot)
{
    TempFolder temp;
    const auto oldRoot = temp / "Documents/Tonmarr", newRoot = temp / ".config/Tonmarr";
    oldRoot.getChildFile ("Profiles/Default/presets.xml").create();
    oldRoot.getChildFile ("Profiles/Default/presets.xml").replaceWithText ("presets");
    oldRoot.getChildFile ("Profiles/Default/Riffs/riff.xml").create();
    oldRoot.getChildFile ("storage.xml").replaceWithText ("<Storage/>");
    newRoot.getChildFile ("storage.xml").create();   // already there: the old one stays
    newRoot.getChildFile (".Profiles-moving/Default/half.xml").create();   // left by an interrupted run

    juce::String error;
    ASSERT_TRUE (ProfileStore::moveProfilesToAppData (oldRoot, newRoot, error)) << error;

    EXPECT_EQ (newRoot.getChildFile ("Profiles/Default/presets.xml").loadFileAsString(), "presets");
    EXPECT_TRUE (newRoot.getChildFile ("Profiles/Default/Riffs/riff.xml").existsAsFile());
    // The leftover staging folder is thrown away, not continued. Had it been reused, half.xml
    // would have ended up in the profile.
    EXPECT_FALSE (newRoot.getChildFile ("Profiles/Default/half.xml").exists());
    EXPECT_FALSE (newRoot.getChildFile (".Profiles-moving").exists());
    EXPECT_FALSE (oldRoot.getChildFile ("Profiles").exists());
    // The new root already had a storage.xml, though an empty one. The existing file is kept
    // whatever it holds, and the old one stays where it was.
    EXPECT_TRUE (oldRoot.getChildFile ("storage.xml").existsAsFile());
    // The archive goes into Backups under the old root, not under the new one.
    EXPECT_EQ (oldRoot.getChildFile ("Backups").findChildFiles (juce::File::findFiles, false, "Tonmarr-Profiles-moved-to-AppData-*.zip").size(), 1);

    // Without the old profiles there is nothing to archive: nothing moves.
    EXPECT_FALSE (ProfileStore::moveProfilesToAppData (oldRoot, newRoot, error));
    // The first run took the Profiles folder away, so the same call now fails and says why through
    // error.
    EXPECT_EQ (error, "Profile folder is missing.");
}
