// Profile backups: the archive, the daily backup with its retention, and the
// restore with its refusals of unsafe archives.

#include "AppTestHome.h"
#include "app/ProfileBackups.h"
#include "app/ProfileStore.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <map>

using namespace testsupport;

namespace
{
    using Snapshot = std::map<juce::String, juce::String>;

    // Maps the path of each file below the folder, relative to it, to the file's text, so that two
    // states of a profile compare with ==. Folders themselves are not listed: an empty one makes
    // no difference to a snapshot and needs a check of its own.
    Snapshot snapshot (const juce::File& folder)
    {
        Snapshot files;
        for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFiles))
            files[entry.getFile().getRelativePathFrom (folder)] = entry.getFile().loadFileAsString();
        return files;
    }

    juce::File profile()    { return ProfileStore::getActiveProfileFolder(); }
    juce::File backups()    { return ProfileBackups::getBackupsFolder(); }

    // Creates the parent folder first, so that a path such as "Riffs/riff one.txt" can be written
    // into a profile that has no Riffs folder yet.
    void write (const juce::File& file, const juce::String& text)
    {
        file.getParentDirectory().createDirectory();
        file.replaceWithText (text);
    }

    // Overwrites these four files and removes nothing, so files that already lie in the profile
    // stay there and turn up in snapshots and archives too.
    void seedProfile()
    {
        write (profile().getChildFile ("presets.xml"), "<PRESETS version=\"2\"/>");
        write (profile().getChildFile ("ui_settings.xml"), "<UiSettings scale=\"1.25\"/>");
        write (profile().getChildFile ("Riffs/riff one.txt"), juce::String::repeatedString ("riff ", 2000));
        write (profile().getChildFile (".hidden"), "hidden");
    }

    // Zeros of any length without holding them in memory.
    class Zeros : public juce::InputStream
    {
    public:
        explicit Zeros (juce::int64 size) : length (size) {}
        juce::int64 getTotalLength() override          { return length; }
        bool isExhausted() override                    { return position >= length; }
        juce::int64 getPosition() override             { return position; }
        // Takes a position beyond the end as well; read() has to cope with the negative remainder
        // that follows from it.
        bool setPosition (juce::int64 p) override      { position = p; return true; }

        // Hands out min (bytes, what is left) zeros and advances by that much. At or beyond the
        // end the count is clamped to 0, so neither memset nor the position ever sees a negative
        // length.
        int read (void* dest, int bytes) override
        {
            const auto n = (int) juce::jmin ((juce::int64) bytes, length - position);
            std::memset (dest, 0, (size_t) juce::jmax (0, n));
            position += juce::jmax (0, n);
            return juce::jmax (0, n);
        }

    private:
        juce::int64 length, position = 0;
    };

    // The default size of 4 is the length of "data" and doubles as a switch: makeZip writes that
    // text for it and zeros for every other size.
    struct Entry { juce::String name; juce::int64 size = 4; };

    // Writes an archive with the entry names exactly as given, "../" and the like included, and
    // returns the target so that a call can stand inside a table or an argument. Compression level
    // 1 makes the huge runs of zeros small on disk while the entries keep their full uncompressed
    // size.
    juce::File makeZip (const juce::File& target, const std::vector<Entry>& entries)
    {
        juce::ZipFile::Builder builder;
        for (const auto& entry : entries)
        {
            // The cast gives both branches one common pointer type. The builder takes ownership of
            // the stream and reads it only in writeToStream.
            auto* stream = entry.size == 4 ? (juce::InputStream*) new juce::MemoryInputStream ("data", 4, true)
                                           : new Zeros (entry.size);
            builder.addEntry (stream, 1, entry.name, juce::Time::getCurrentTime());
        }

        juce::FileOutputStream out (target);
        // A juce::FileOutputStream on an existing file starts at its end. Going back to 0 and
        // truncating replaces an earlier archive instead of appending to it.
        out.setPosition (0);
        out.truncate();
        builder.writeToStream (out, nullptr);
        return target;
    }

    // The archive's entry names, sorted.
    juce::StringArray entryNames (const juce::File& zip)
    {
        juce::ZipFile archive (zip);
        juce::StringArray names;
        for (int i = 0; i < archive.getNumEntries(); ++i)
            names.add (archive.getEntry (i)->filename);
        // Sorted without regard to case, which is why the expected lists have "Riffs/riff one.txt"
        // between "presets.xml" and "setlists.xml".
        names.sort (true);
        return names;
    }

    // Looks directly in the profiles folder for the hidden folder a restore unpacks into. None may
    // be left, whether the restore succeeded or was refused.
    bool hasStagingFolder()
    {
        return ! ProfileStore::getProfilesFolder()
                     .findChildFiles (juce::File::findDirectories, false, ".Default-restore-*").isEmpty();
    }
}

TEST (Backup, ManualBackupAndRestoreRoundTripTheProfile)
{
    seedProfile();
    // Taken before the backup, as the state that the restore has to bring back in full.
    const auto original = snapshot (profile());
    const auto zip = ProfileBackups::getDefaultBackupFile();
    EXPECT_EQ (zip.getFileName(), "Tonmarr-Default-" + juce::Time::getCurrentTime().formatted ("%Y-%m-%d") + ".zip");

    juce::String error;
    ASSERT_TRUE (ProfileBackups::backupActiveProfile (zip, error)) << error;

    EXPECT_EQ (entryNames (zip), juce::StringArray ({ ".hidden", "jams.xml", "presets.xml", "Riffs/riff one.txt", "setlists.xml", "ui_settings.xml" }));

    // Changes after the backup: they end up in the safety copies.
    write (profile().getChildFile ("presets.xml"), "changed");
    // Together with the rewrite above, this covers a changed file, a deleted one and an added
    // folder: the restore has to undo all three.
    profile().getChildFile (".hidden").deleteFile();
    profile().getChildFile ("Empty").createDirectory();
    // Read before the restore, because afterwards this state exists only in the safety copies that
    // it is compared with below.
    const auto changed = snapshot (profile());

    ASSERT_TRUE (ProfileBackups::restoreBackup (zip, error)) << error;
    EXPECT_EQ (snapshot (profile()), original);
    // Checked apart from the snapshot, which cannot show an empty folder. The restore must not
    // leave it behind.
    EXPECT_FALSE (profile().getChildFile ("Empty").exists());
    EXPECT_FALSE (hasStagingFolder());

    // The replaced state is kept twice: as a zip and as the moved-aside folder. With .hidden
    // deleted, the six files of the first archive have become five, so the zip must hold five
    // entries; the empty folder adds none.
    const auto safety = backups().findChildFiles (juce::File::findFiles, false, "Tonmarr-Default-before-restore-*.zip");
    ASSERT_EQ (safety.size(), 1);
    EXPECT_EQ (juce::ZipFile (safety[0]).getNumEntries(), (int) changed.size());
    const auto previous = backups().findChildFiles (juce::File::findDirectories, false, "Previous-Default-restore-*");
    ASSERT_EQ (previous.size(), 1);
    EXPECT_EQ (snapshot (previous[0]), changed);
}

TEST (Backup, ASaveRunningDuringTheBackupLeavesItsTemporaryFileOut)
{
    // A save in progress holds a hidden temporary file beside its target and
    // renames it away at any moment: listed in the archive, it would fail it.
    seedProfile();
    // Only a leading dot together with ".tmp-" marks a file of a running save. These two have both
    // and are left out, in the profile's top folder and in a subfolder alike. "notes.tmp-1c" lacks
    // the dot and ".hidden" lacks the ".tmp-", so both are archived.
    write (profile().getChildFile (".presets.xml.tmp-9f03c2a17be4d650"), "half a save");
    write (profile().getChildFile ("Riffs/.riff two.txt.tmp-1c"), "half a save");
    write (profile().getChildFile ("notes.tmp-1c"), "not a save's");

    const auto zip = backups().getChildFile ("during-a-save.zip");
    juce::String error;
    ASSERT_TRUE (ProfileBackups::backupActiveProfile (zip, error)) << error;

    EXPECT_EQ (entryNames (zip), juce::StringArray ({ ".hidden", "jams.xml", "notes.tmp-1c", "presets.xml", "Riffs/riff one.txt", "setlists.xml", "ui_settings.xml" }));
}

TEST (Backup, ArchivesOfTheFolderItselfAndOfJamLibrariesRestore)
{
    seedProfile();
    TempFolder temp;
    juce::String error;

    // A zip made of the profile folder itself has "Default/" before every name. That first level
    // is taken off once only: "Default/jam.xml" lands as "jam.xml", but "Default/Default/b.txt" as
    // "Default/b.txt".
    ASSERT_TRUE (ProfileBackups::restoreBackup (makeZip (temp / "folder.zip", { { "Default/jam.xml" }, { "Default/Sub/a.txt" }, { "Default/Default/b.txt" } }), error)) << error;
    EXPECT_EQ (profile().getChildFile ("jam.xml").loadFileAsString(), "data");
    EXPECT_TRUE (profile().getChildFile ("Sub/a.txt").existsAsFile());
    EXPECT_TRUE (profile().getChildFile ("Default/b.txt").existsAsFile());

    // A backup of the jam library alone restores it and keeps the profile's other files.
    juce::StringArray restored, kept;
    // The two optional lists report what came out of the archive and which current files were
    // carried over because the archive lacks them.
    ASSERT_TRUE (ProfileBackups::restoreBackup (makeZip (temp / "jams.zip", { { "jams.xml" } }), error, &restored, &kept)) << error;
    EXPECT_EQ (restored, juce::StringArray ("jams.xml"));
    EXPECT_TRUE (kept.contains ("jam.xml") && kept.contains ("Sub/a.txt")) << kept.joinIntoString (", ");
    // One restored file plus the kept ones must make up the whole profile, so no file is lost
    // without being reported.
    EXPECT_EQ (snapshot (profile()).size(), 1u + (size_t) kept.size());
    EXPECT_EQ (profile().getChildFile ("jams.xml").loadFileAsString(), "data");
    EXPECT_EQ (ProfileBackups::describeRestore (restored, kept),
               "Restored jams.xml into Default; kept the current " + kept.joinIntoString (", ") + " (not in the backup)");
    // With nothing kept there is nothing to explain, and the message leaves out the file names.
    EXPECT_EQ (ProfileBackups::describeRestore (restored, {}), "Restored into Default");
}

TEST (Backup, UnsafeOrForeignArchivesNeverTouchTheProfile)
{
    seedProfile();
    const auto before = snapshot (profile());
    TempFolder temp;

    // 2049 entries with harmless, distinct names, so that only their number can be the reason for
    // the refusal.
    std::vector<Entry> tooMany;
    for (int i = 0; i < 2049; ++i)
        tooMany.push_back ({ "f" + juce::String (i) + ".xml" });

    (temp / "target.txt").replaceWithText ("outside");
    // createSymbolicLink is called on the target and takes the place of the link: temp/link now
    // points to target.txt.
    ASSERT_TRUE ((temp / "target.txt").createSymbolicLink (temp / "link", true));
    juce::ZipFile::Builder linkBuilder;
    // Added from a symbolic link, the entry is stored as a link. Its name is the ordinary
    // presets.xml, so the refusal has to come from the kind of entry and not from its path.
    linkBuilder.addFile (temp / "link", 0, "presets.xml");
    {
        // The block closes the stream, so that the archive is completely on disk before a restore
        // opens it.
        juce::FileOutputStream out (temp / "link.zip");
        linkBuilder.writeToStream (out, nullptr);
    }

    const auto unsafePath = "That backup contains an unsafe file path.";
    const auto unsupported = "That backup contains a duplicate or unsupported file.";
    const auto tooLarge = "That backup is too large to restore.";
    // Each archive but the foreign, empty and missing ones has a known settings name somewhere, so
    // that the expected message comes from the one flaw it carries. "Presets.xml" counts as a
    // duplicate of "presets.xml" although Linux would keep both. big.zip has a single file of 128
    // MiB and one byte; in sum.zip each file has only 110 MiB, less than that, and it is the total
    // of 550 MiB that is too large.
    const std::pair<juce::File, juce::String> cases[] = {
        { makeZip (temp / "slip.zip", { { "presets.xml" }, { "../presets.xml" } }), unsafePath },
        { makeZip (temp / "slip2.zip", { { "presets.xml" }, { "Riffs/../../x.xml" } }), unsafePath },
        { makeZip (temp / "abs.zip", { { "/etc/presets.xml" } }), unsafePath },
        { makeZip (temp / "drive.zip", { { "C:/presets.xml" } }), unsafePath },
        { makeZip (temp / "back.zip", { { "..\\presets.xml" } }), unsafePath },
        { makeZip (temp / "double.zip", { { "Riffs//presets.xml" } }), unsafePath },
        { makeZip (temp / "deep.zip", { { "1/2/3/4/5/6/7/8/presets.xml" } }), unsafePath },
        { makeZip (temp / "device.zip", { { "presets.xml" }, { "CON.xml" } }), unsafePath },
        { temp / "link.zip", unsafePath },
        { makeZip (temp / "case.zip", { { "presets.xml" }, { "Presets.xml" } }), unsupported },
        { makeZip (temp / "lnk.zip", { { "presets.xml" }, { "start.lnk" } }), unsupported },
        { makeZip (temp / "many.zip", tooMany), "That backup has an unsupported number of files." },
        { makeZip (temp / "empty.zip", {}), "That backup has an unsupported number of files." },
        { makeZip (temp / "big.zip", { { "presets.xml", 128 * 1024 * 1024 + 1 } }), tooLarge },
        { makeZip (temp / "sum.zip", { { "presets.xml", 110 << 20 }, { "a.xml", 110 << 20 }, { "b.xml", 110 << 20 },
                                       { "c.xml", 110 << 20 }, { "d.xml", 110 << 20 } }), tooLarge },
        { makeZip (temp / "foreign.zip", { { "notes.txt" } }), "That zip does not contain Tonmarr settings." },
        { temp / "missing.zip", "Backup file not found." },
    };

    for (const auto& [zip, message] : cases)
    {
        juce::String error;
        EXPECT_FALSE (ProfileBackups::restoreBackup (zip, error)) << zip.getFileName();
        EXPECT_EQ (error, message) << zip.getFileName();
        // The whole profile is compared after every case, since an archive may hold good entries
        // before the bad one and none of them may arrive either.
        EXPECT_EQ (snapshot (profile()), before) << zip.getFileName();
        EXPECT_FALSE (hasStagingFolder()) << zip.getFileName();
    }

    // The pattern matches both kinds of safety copy, the "before-restore" zips and the
    // "Previous-Default-restore" folders. None may exist: an archive is refused before the profile
    // is copied or moved.
    EXPECT_TRUE (backups().findChildFiles (juce::File::findFiles | juce::File::findDirectories, false, "*-restore-*").isEmpty());
    EXPECT_EQ ((temp / "target.txt").loadFileAsString(), "outside");
}

TEST (Backup, NamesThatLeadHomeOrOutAreRefusedAndWriteNothingAnywhere)
{
    seedProfile();
    TempFolder temp;

    // Relative paths, and "~user" for users that do not exist, would land in
    // the working folder: a fresh one of this test's.
    const auto work = temp / "work";
    ASSERT_TRUE (work.createDirectory().wasOk());
    // The working folder belongs to the whole process, so the earlier one is remembered and set
    // again at the end of the test.
    const auto previousWork = juce::File::getCurrentWorkingDirectory();
    ASSERT_TRUE (work.setAsCurrentWorkingDirectory());

    // Everything under the home folder and the working folder, with sizes
    // and times, so that an append shows as much as a new file.
    auto everything = []
    {
        // A folder maps to an empty text and a file to "size@milliseconds", for example
        // "22@1700000000000". A rewrite with the same length is still seen by its time.
        std::map<juce::String, juce::String> items;
        for (const auto& root : { apptest::home(), juce::File::getCurrentWorkingDirectory() })
            for (const auto& entry : juce::RangedDirectoryIterator (root, true, "*", juce::File::findFilesAndDirectories))
                items[entry.getFile().getFullPathName()] = entry.isDirectory() ? juce::String()
                    : juce::String (entry.getFileSize()) + "@" + juce::String (entry.getModificationTime().toMilliseconds());
        return items;
    };

    (temp / "target.txt").replaceWithText ("outside");
    ASSERT_TRUE ((temp / "target.txt").createSymbolicLink (temp / "link", true));
    // An existing file of the player's, so that overwriting or appending is put to the test and
    // not only the creation of new files.
    write (apptest::home().getChildFile (".bashrc"), "# the player's own");

    // Builds an archive that always begins with a valid presets.xml. Without its bad entries it
    // would be a usable backup, so the refusal cannot be blamed on missing settings.
    auto zipOf = [&temp] (const juce::String& name, const juce::StringArray& entries, bool withLink)
    {
        juce::ZipFile::Builder builder;
        // The length is given by hand and has to match the text: 22 bytes here, 13 for "echo
        // escaped\n" below. The stream keeps its own copy of the bytes.
        builder.addEntry (new juce::MemoryInputStream ("<PRESETS version=\"2\"/>", 22, true), 1, "presets.xml",
                          juce::Time::getCurrentTime());
        for (const auto& entry : entries)
            builder.addEntry (new juce::MemoryInputStream ("echo escaped\n", 13, true), 1, entry, juce::Time::getCurrentTime());
        if (withLink)
            builder.addFile (temp / "link", 0, "link");

        const auto zip = temp / name;
        juce::FileOutputStream out (zip);
        builder.writeToStream (out, nullptr);
        return zip;
    };

    // JUCE takes a path that starts with "~" for an absolute one, so getChildFile ("~/.bashrc")
    // leaves the folder it is called on and yields the file in the home folder. A check for ".."
    // and a leading "/" alone would let such names through. "Riffs/~/x" has the tilde further in
    // and is refused all the same.
    const std::pair<juce::File, const char*> cases[] = {
        // The archive a player may be given: a valid library beside three escapes.
        { zipOf ("crafted.zip", { "~/tonmarr-test", "../escape" }, true), "crafted" },
        { zipOf ("home.zip", { "~/tonmarr-test" }, false), "home" },
        { zipOf ("bashrc.zip", { "~/.bashrc" }, false), "bashrc" },
        { zipOf ("autostart.zip", { "~/.config/autostart/x.desktop" }, false), "autostart" },
        { zipOf ("other-user.zip", { "~root/tonmarr-test" }, false), "other user" },
        { zipOf ("unknown-user.zip", { "~tonmarr-no-such-user/x" }, false), "unknown user" },
        { zipOf ("inner.zip", { "Riffs/~/x" }, false), "inner tilde" },
        { zipOf ("control.zip", { "Riffs/new\nline.txt" }, false), "control character" },
        { zipOf ("link-only.zip", {}, true), "link" },
    };

    // Taken once all archives and set-up files are written, so that any later difference comes
    // from a restore.
    const auto before = everything();

    for (const auto& [zip, what] : cases)
    {
        juce::String error;
        EXPECT_FALSE (ProfileBackups::restoreBackup (zip, error)) << what;
        EXPECT_EQ (error, "That backup contains an unsafe file path.") << what;
        EXPECT_EQ (everything(), before) << what;
        EXPECT_FALSE (hasStagingFolder()) << what;
    }

    EXPECT_EQ (apptest::home().getChildFile (".bashrc").loadFileAsString(), "# the player's own");
    // Outside the folders that everything() walks, so it needs its own look: JUCE resolves "~root"
    // to that user's home.
    EXPECT_FALSE (juce::File ("~root/tonmarr-test").exists());
    EXPECT_EQ ((temp / "target.txt").loadFileAsString(), "outside");
    EXPECT_EQ (work.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
    // Must come before temp is destroyed, as the process would otherwise stay in a folder that is
    // being deleted.
    previousWork.setAsCurrentWorkingDirectory();
}

TEST (Backup, DailyBackupOncePerDayWithRetention)
{
    seedProfile();
    const auto automatic = backups().getChildFile ("Automatic");
    const auto today = automatic.getChildFile ("Tonmarr-Default-" + juce::Time::getCurrentTime().formatted ("%Y-%m-%d") + ".zip");

    juce::String error;
    // Not forced, but today's file does not exist yet, so a backup is written.
    ASSERT_TRUE (ProfileBackups::runAutomaticBackup (error, false)) << error;
    ASSERT_TRUE (today.existsAsFile());
    EXPECT_EQ (juce::ZipFile (today).getNumEntries(), (int) snapshot (profile()).size());

    // Months count from 0 here: this is 1 January 2001. The old time serves as a marker that a
    // rewrite of the file would erase.
    const juce::Time old (2001, 0, 1, 0, 0);
    today.setLastModificationTime (old);
    // A second run on the same day has nothing to do. It reports success and leaves the file
    // alone, as the unchanged marker shows.
    ASSERT_TRUE (ProfileBackups::runAutomaticBackup (error, false));
    EXPECT_EQ (today.getLastModificationTime(), old);

    // Fifteen older days plus today's make 16 archives. The run below keeps 14, so the 1st and 2nd
    // of January go while the 3rd to the 15th and today's stay.
    for (int day = 1; day <= 15; ++day)
        automatic.getChildFile ("Tonmarr-Default-2020-01-" + juce::String (day).paddedLeft ('0', 2) + ".zip").create();
    // Eleven safety copies, one more than are kept. The oldest, second 10, bears the name Studio,
    // which sorts after Default. It is the one to go only if the stamps are compared and not the
    // whole file names.
    for (int second = 10; second <= 20; ++second)
        backups().getChildFile ((second == 10 ? "Tonmarr-Studio-before-default-" : "Tonmarr-Default-before-restore-")
                                + juce::String ("2020-01-01-1200") + juce::String (second) + "-0123abcd.zip").create();
    // Seconds 10, 11 and 13 have the plain form and 12 the "restore-" form. Both forms are put in
    // one order by their stamps: 10 is pruned and 12 stays.
    for (int second = 10; second <= 13; ++second)
        backups().getChildFile ("Previous-Default-" + juce::String (second == 12 ? "restore-" : "")
                                + "2020-01-01-1200" + juce::String (second) + "-0123abcd").createDirectory();
    // This folder and the next begin like a moved-aside profile but carry no stamp. They may be
    // the player's own and must survive the pruning.
    backups().getChildFile ("Previous-gigs").createDirectory();
    backups().getChildFile ("Previous-Default-old").createDirectory();

    // Forced, so today's archive is written anew although it exists; the marker time is gone
    // afterwards.
    ASSERT_TRUE (ProfileBackups::runAutomaticBackup (error, true)) << error;
    EXPECT_NE (today.getLastModificationTime(), old);

    const auto kept = automatic.findChildFiles (juce::File::findFiles, false, "*.zip");
    EXPECT_EQ (kept.size(), 14);
    EXPECT_TRUE (today.existsAsFile());
    EXPECT_FALSE (automatic.getChildFile ("Tonmarr-Default-2020-01-02.zip").exists());
    EXPECT_TRUE (automatic.getChildFile ("Tonmarr-Default-2020-01-03.zip").exists());

    EXPECT_EQ (backups().findChildFiles (juce::File::findFiles, false, "Tonmarr-*-before-*.zip").size(), 10);
    EXPECT_FALSE (backups().getChildFile ("Tonmarr-Studio-before-default-2020-01-01-120010-0123abcd.zip").exists());

    EXPECT_FALSE (backups().getChildFile ("Previous-Default-2020-01-01-120010-0123abcd").exists());
    EXPECT_TRUE (backups().getChildFile ("Previous-Default-restore-2020-01-01-120012-0123abcd").exists());
    EXPECT_TRUE (backups().getChildFile ("Previous-gigs").isDirectory());
    EXPECT_TRUE (backups().getChildFile ("Previous-Default-old").isDirectory());
}

TEST (Backup, ALibraryThatFailedToLoadKeepsTheEarlierBackups)
{
    seedProfile();
    const auto automatic = backups().getChildFile ("Automatic");
    const auto today = automatic.getChildFile ("Tonmarr-Default-" + juce::Time::getCurrentTime().formatted ("%Y-%m-%d") + ".zip");
    juce::String error;
    ASSERT_TRUE (ProfileBackups::runAutomaticBackup (error, true)) << error;
    // The archive of the undamaged profile, which the runs with a damaged library must leave as it
    // is.
    const auto good = today.loadFileAsString();

    // With today's archive these make 16, two more than a normal run keeps, so any pruning would
    // show in the count.
    for (int day = 1; day <= 15; ++day)
        automatic.getChildFile ("Tonmarr-Default-2020-01-" + juce::String (day).paddedLeft ('0', 2) + ".zip").create();

    // presets.xml damaged: neither the forced run at quit nor the daily
    // check replaces today's backup, and no older one is pruned.
    profile().getChildFile ("presets.xml").replaceWithText ({});
    for (const bool force : { true, false })
    {
        // The third argument names the files that failed to load. Holding back is no error: the
        // call still returns true.
        ASSERT_TRUE (ProfileBackups::runAutomaticBackup (error, force, { "presets.xml" })) << error;
        EXPECT_EQ (today.loadFileAsString(), good);
        EXPECT_EQ (automatic.findChildFiles (juce::File::findFiles, false, "*.zip").size(), 16);
    }

    // Without today's backup one is written, still pruning nothing.
    ASSERT_TRUE (today.deleteFile());
    ASSERT_TRUE (ProfileBackups::runAutomaticBackup (error, true, { "presets.xml" })) << error;
    EXPECT_TRUE (today.existsAsFile());
    // Again 16: the fifteen old archives and the new one of today. The new one may hold the
    // damaged library, so the older ones stay as the way back.
    EXPECT_EQ (automatic.findChildFiles (juce::File::findFiles, false, "*.zip").size(), 16);
}

TEST (Backup, DailyBackupNeedsTheDefaultProfile)
{
    ProfileStore::getProfilesFolder().getChildFile ("Stage").createDirectory();
    ProfileStore::setActiveProfileName ("Stage");

    juce::String error;
    // A different profile is a failure with a message, unlike a backup that is not due, which
    // returns true.
    EXPECT_FALSE (ProfileBackups::runAutomaticBackup (error, false));
    EXPECT_EQ (error, "Default profile is not active.");
}

TEST (Backup, StampsAndTheirSortKeys)
{
    const auto stamp = ProfileStore::makeStamp();
    // A stamp such as "2020-01-01-120010-0123abcd" has 17 characters of date and time, a dash and
    // 8 hexadecimal digits: 26 in all.
    EXPECT_EQ (stamp.length(), 26);
    EXPECT_TRUE (stamp.substring (18).containsOnly ("0123456789abcdef"));
    // The key is the date and time alone, without the name before it and the digits after it, so
    // copies of different profiles and kinds sort by age.
    EXPECT_EQ (ProfileBackups::stampSortKey (juce::File ("/b/Tonmarr-Default-before-restore-" + stamp + ".zip")),
               stamp.substring (0, 17));

    juce::String error;
    EXPECT_FALSE (ProfileBackups::writeBackupZip (juce::File ("/nonexistent/profile"), backups().getChildFile ("x.zip"), error));
    EXPECT_EQ (error, "Profile folder is missing.");
}

TEST (Backup, RestoreWorksWhenTheBackupsLieOnAnotherFileSystem)
{
    // Documents on a memory file system, the profiles under the home folder.
    const auto shm = juce::File ("/dev/shm");
    if (! shm.isDirectory())
        GTEST_SKIP() << "no /dev/shm";

    const auto documents = shm.getNonexistentChildFile ("tonmarr-documents", {}, false);
    ASSERT_TRUE (documents.createDirectory());
    // The home folder's Documents becomes a link into the memory file system, so the backups
    // folder leads there without a change of any setting.
    ASSERT_TRUE (documents.createSymbolicLink (apptest::home().getChildFile ("Documents"), true));

    seedProfile();
    const auto original = snapshot (profile());
    const auto zip = ProfileBackups::getDefaultBackupFile();
    juce::String error;
    ASSERT_TRUE (ProfileBackups::backupActiveProfile (zip, error)) << error;

    write (profile().getChildFile ("presets.xml"), "changed");
    const auto changed = snapshot (profile());
    // The result is kept, not asserted at once: a failed ASSERT leaves the test, and the folder in
    // /dev/shm would stay behind in memory. Everything to be compared is read before that folder
    // is deleted.
    const bool restored = ProfileBackups::restoreBackup (zip, error);

    const auto previous = backups().findChildFiles (juce::File::findDirectories, false, "Previous-Default-restore-*");
    // With any count but one, an empty snapshot stands in, so that the comparison fails instead of
    // reading a missing element.
    const auto previousFiles = previous.size() == 1 ? snapshot (previous[0]) : Snapshot();
    const auto restoredFiles = snapshot (profile());
    documents.deleteRecursively();

    ASSERT_TRUE (restored) << error;
    EXPECT_EQ (restoredFiles, original);
    EXPECT_EQ (previousFiles, changed);
}
