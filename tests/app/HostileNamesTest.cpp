// Names from outside (a song title, a take or jam name typed by the player, a
// profile name in a file, an archive entry, a file found on the disk) through
// every place where one becomes a path: each works inside the folder it
// belongs in or is refused with a reason, and nothing is created or changed
// in the home folder, the working folder or another user's home.

#include "AppTestHome.h"
#include "app/MediaFolderMover.h"
#include "app/ProfileBackups.h"
#include "app/ProfileStore.h"
#include "jam/JamExportFolder.h"
#include "platform/ChildPath.h"
#include "platform/SafeFile.h"
#include "platform/Trash.h"
#include "sources/AudioRecorder.h"
#include "sources/RiffManager.h"
#include "tools/RecorderTakeNames.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <map>

using namespace testsupport;

namespace
{
    // Feeds one shared list of awkward names to the functions that build paths and compares the
    // home folder before and after. The fixture's check does the comparing: a test gives it a
    // folder and a callback that turns a name into an Outcome, either a file or a reason. SetUp
    // moves the process into an empty work folder, so a name taken as a relative path leaves
    // something there for TearDown to find. Names run in list order with no clean-up between them,
    // so later names meet the files of earlier ones.
    const juce::String hostileNames[] = {
        "~", "~/x", "~root/x", "~tonmarr-no-such-user/x", "../x", "a/b", "a\\b", ".", "..", "~mix",
        "nul" + juce::String::charToString (1) + "x", "new\nline", juce::String::repeatedString ("x", 300),
        "Blue Moon", "BLUE MOON",
    };

    // Every item below a folder, with sizes and times, but those below the
    // folders that an operation may change.
    using Picture = std::map<juce::String, juce::String>;

    // The key is the full path; the value is empty for a folder and "size@milliseconds" for a
    // file, so a rewrite with the same length still shows through its time. Folder times are left
    // out, because creating an allowed folder would change the time of its parent.
    Picture picture (const juce::File& root, const juce::Array<juce::File>& allowed)
    {
        Picture items;

        for (const auto& entry : juce::RangedDirectoryIterator (root, true, "*", juce::File::findFilesAndDirectories))
        {
            const auto& file = entry.getFile();
            // The allowed folder itself is skipped along with its contents, so creating it is no
            // change either.
            if (std::any_of (allowed.begin(), allowed.end(), [&] (const juce::File& f) { return file == f || file.isAChildOf (f); }))
                continue;

            items[file.getFullPathName()] = entry.isDirectory() ? juce::String()
                : juce::String (entry.getFileSize()) + "@" + juce::String (entry.getModificationTime().toMilliseconds());
        }

        return items;
    }

    // check looks at made first and reads reason only when made is a default File.
    struct Outcome
    {
        juce::File made;        // invalid when refused
        juce::String reason;    // why it was refused
    };

    class HostileNames : public testing::Test
    {
    protected:
        void SetUp() override
        {
            ASSERT_TRUE (work.createDirectory().wasOk());
            previousWork = juce::File::getCurrentWorkingDirectory();
            ASSERT_TRUE (work.setAsCurrentWorkingDirectory());
            // The result is dropped; whatever this lookup sets up is in place before check takes
            // its first picture.
            ProfileStore::getActiveProfileFolder();
            recordings = AudioRecorder::recordingsFolder();
        }

        void TearDown() override
        {
            EXPECT_EQ (work.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
            // JUCE expands "~root" to that user's home folder, so this looks outside the test's
            // own folders.
            EXPECT_FALSE (juce::File ("~root/x").exists());
            // Must happen before temp is destroyed, or the process would be left in a deleted
            // folder.
            previousWork.setAsCurrentWorkingDirectory();
        }

        // Runs one place with every name: what it makes lies in `folder` (directly
        // when `direct`), or it says why not; nothing else changes.
        void check (const char* place, const juce::File& folder, bool direct,
                    const std::function<Outcome (const juce::String&)>& run)
        {
            // Operations may write in these four, so the picture says nothing about them; a file
            // that lands in the wrong one is caught by the location checks on outcome.made.
            const juce::Array<juce::File> allowed { folder, apptest::dataRoot(), ProfileBackups::getBackupsFolder(), temp.get() };
            // Taken once for all names: after a stray change the later names fail too, so the
            // first failure names the culprit.
            const auto before = picture (apptest::home(), allowed);

            for (const auto& name : hostileNames)
            {
                const auto outcome = run (name);
                const auto shown = juce::String (place) + ": " + name.substring (0, 40).quoted();

                if (outcome.made == juce::File())
                    EXPECT_TRUE (outcome.reason.isNotEmpty()) << shown;
                else if (direct)
                    EXPECT_EQ (outcome.made.getParentDirectory(), folder) << shown << " -> " << outcome.made.getFullPathName();
                else
                    EXPECT_TRUE (outcome.made == folder || outcome.made.isAChildOf (folder)) << shown << " -> " << outcome.made.getFullPathName();

                EXPECT_EQ (picture (apptest::home(), allowed), before) << shown;
            }
        }

        // Writes a four-byte probe, so that a path leading elsewhere would leave a trace for
        // picture to find. writeText returns an error text, empty on success.
        static Outcome written (const juce::File& file)
        {
            if (file == juce::File())
                return { {}, "no file" };

            // As the program writes its files (JUCE's own temporary name would be too long for some).
            EXPECT_EQ (SafeFile::writeText (file, "RIFF"), juce::String()) << file.getFullPathName();
            // Returned even after a failed write, since EXPECT_EQ has recorded the failure without
            // stopping the test.
            return { file, {} };
        }

        TempFolder temp;
        // Initialised from temp, so temp must stay declared before it.
        juce::File work = temp / "work", previousWork, recordings;
    };
}

TEST_F (HostileNames, SongsAndTakesStayInTheRecordingsFolder)
{
    check ("song folder", recordings, false, [this] (const juce::String& song)
    {
        const auto folder = AudioRecorder::songRecordingsFolder (song);
        // check accepts any depth here, as the probe lies inside the song folder; this line
        // narrows it to the recordings folder itself or one level below.
        EXPECT_TRUE (folder == recordings || folder.getParentDirectory() == recordings) << song;
        return written (folder.getChildFile ("probe.wav"));
    });

    // Take names come from loaded files too: every kind of file offered.
    for (int kind : { AudioRecorder::takeWithLayer, AudioRecorder::takeWithBackingTrack, AudioRecorder::dubLayerOnly })
        check ("take file", recordings, true, [this, kind] (const juce::String& take)
        {
            juce::String error;
            const auto file = ChildPath::make (recordings, RecorderTakeNames::offeredFileName (take, kind, true, 1), &error);
            return file == juce::File() ? Outcome { {}, error } : written (file);
        });

    // Names that differ only in case are two takes.
    EXPECT_TRUE (recordings.getChildFile ("Blue Moon - Mix.wav").existsAsFile());
    EXPECT_TRUE (recordings.getChildFile ("BLUE MOON - Mix.wav").existsAsFile());
    // Only "~mix" in the list can give this name, so the take is kept without its tilde instead of
    // being refused.
    EXPECT_EQ (recordings.getChildFile ("mix - Mix.wav").loadFileAsString(), "RIFF");
}

TEST_F (HostileNames, JamExportsAndJamFoldersStayInTheJamFolders)
{
    const auto exports = temp / "Exports";
    JamExportFolder exportFolder (exports);

    check ("jam export", exports, false, [&exportFolder] (const juce::String& name)
    {
        juce::String error;
        const auto folder = exportFolder.open (name, error);

        // open can return no folder and leave error empty, and check needs a reason, hence the
        // fallback text.
        if (folder == juce::File())
            return Outcome { {}, error.isNotEmpty() ? error : juce::String ("nothing left of the name") };

        EXPECT_EQ (folder.getParentDirectory(), exportFolder.getRoot()) << name;
        // The raw name is used a second time here, so it is tried both as a folder and as part of
        // a file name.
        return written (JamExportFolder::loopFile (folder, name));
    });

    const auto jams = temp / "Jams";
    ASSERT_TRUE (jams.createDirectory().wasOk());
    check ("jam folder", jams, true, [&jams] (const juce::String& name)
    {
        const auto key = RiffManager::safeFolderName (name);
        // An empty key is refused here and does not reach ChildPath::make.
        const auto folder = key.isEmpty() ? juce::File() : ChildPath::make (jams, key);

        if (folder == juce::File())
            return Outcome { {}, "no folder name" };

        // The probe's Outcome is dropped and the folder returned, because A.wav lies two levels
        // below jams and would fail the direct check.
        written (folder.getChildFile ("A.wav"));
        return Outcome { folder, {} };
    });
}

TEST_F (HostileNames, ProfileNamesAndArchiveEntriesStayInTheProfiles)
{
    const auto profiles = ProfileStore::getProfilesFolder();

    check ("profile", profiles, true, [] (const juce::String& name)
    {
        // Only the lookup runs and nothing is written to the folder.
        const auto folder = ProfileStore::getProfileFolder (name);
        return folder == juce::File() ? Outcome { {}, "not a profile name" } : Outcome { folder, {} };
    });

    // A name in active_profile.txt never leads elsewhere.
    for (const auto& name : hostileNames)
    {
        apptest::dataRoot().getChildFile ("active_profile.txt").replaceWithText (name);
        // Even a name that is no valid profile must give a direct child of the profiles folder,
        // not an empty File.
        EXPECT_EQ (ProfileStore::getActiveProfileFolder().getParentDirectory(), profiles) << name;
    }
    // Puts a known profile back, since the restores below are searched for in the active one.
    apptest::dataRoot().getChildFile ("active_profile.txt").replaceWithText ("Default");

    check ("backup entry", profiles, false, [this] (const juce::String& name)
    {
        juce::ZipFile::Builder builder;
        builder.addEntry (new juce::MemoryInputStream ("<PRESETS/>", 10, true), 1, "presets.xml", juce::Time::getCurrentTime());
        // The raw name becomes the entry's path, so "../x" is stored as it stands. The builder
        // takes ownership of both streams.
        builder.addEntry (new juce::MemoryInputStream ("RIFF", 4, true), 1, name, juce::Time::getCurrentTime());
        const auto zip = temp / "backup.zip";
        // FileOutputStream appends to an existing file, so the archive of the previous name has to
        // go first.
        zip.deleteFile();
        {
            // The inner scope closes the stream, so the archive is complete before the restore
            // reads it.
            juce::FileOutputStream out (zip);
            builder.writeToStream (out, nullptr);
        }

        juce::String error;
        if (! ProfileBackups::restoreBackup (zip, error))
            return Outcome { {}, error };

        // The entry's file, wherever the restore put it below Default.
        for (const auto& entry : juce::RangedDirectoryIterator (ProfileStore::getActiveProfileFolder(), true, "*"))
            if (entry.getFile().loadFileAsString() == "RIFF")
                return Outcome { entry.getFile(), {} };

        // A restore that leaves the entry out counts as a refusal.
        return Outcome { {}, "restored without the entry" };
    });
}

TEST_F (HostileNames, FilesFoundOnTheDiskKeepTheirNamesWhenMovedOrTrashed)
{
    // A file's name on the disk can be anything but "/", "." and "..".
    juce::StringArray onDisk;
    // Seven of the fifteen names pass: those with a slash, the two dot names and the one of 300
    // bytes drop out, the last because 255 bytes is the usual limit for a file name.
    for (const auto& name : hostileNames)
        if (! name.containsChar ('/') && name != "." && name != ".." && (int) name.getNumBytesAsUTF8() <= 255)
            onDisk.add (name);

    const auto oldRoot = temp / "old", newRoot = temp / "new";
    // The path is joined as text because getChildFile takes a name starting with "~" for an
    // absolute path.
    for (const auto& name : onDisk)
        ASSERT_TRUE (juce::File (oldRoot.getFullPathName() + "/Recordings/" + name).create().wasOk()) << name;

    auto result = MediaFolderMover::copyToNewRoot (oldRoot, newRoot, {});
    ASSERT_TRUE (result.failed.isEmpty()) << result.failed.joinIntoString (", ");
    // Needs the result of the copy above, and adds the number of removed originals to it.
    MediaFolderMover::removeOldCopies (oldRoot, newRoot, result);
    EXPECT_EQ (result.removed, onDisk.size());

    for (const auto& name : onDisk)
        EXPECT_TRUE (juce::File (newRoot.getFullPathName() + "/Recordings/" + name).existsAsFile()) << name;

    // Set before the Trash folder is looked up, and kept until the test ends, so the Trash lies
    // inside temp.
    const ScopedEnv data ("XDG_DATA_HOME", (temp / "data").getFullPathName());
    const auto trash = Trash::folder().getChildFile ("files");

    check ("trash", trash, true, [&newRoot, &trash] (const juce::String& name)
    {
        const juce::File item (newRoot.getFullPathName() + "/Recordings/" + name);
        // Names that could not be created above end here, as there is nothing to move.
        if (! item.existsAsFile())
            return Outcome { {}, "no such file on the disk" };

        const auto error = Trash::moveItem (item);
        if (error.isNotEmpty())
            return Outcome { {}, error };

        // The entry is picked by age, not by name: this test wrote the files moments ago, so they
        // fall within the minute.
        for (const auto& entry : juce::RangedDirectoryIterator (trash, false, "*"))
            if (entry.getModificationTime() >= juce::Time::getCurrentTime() - juce::RelativeTime::minutes (1))
                return Outcome { entry.getFile(), {} };

        return Outcome { {}, "not in the Trash" };
    });
    // Each of the seven files must have left the new root, so none was skipped with only a reason
    // given.
    EXPECT_TRUE (MediaFolderMover::collectMediaFiles (newRoot).isEmpty());
}
