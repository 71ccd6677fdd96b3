// Moving the media folders to a new root: the choice of root, the target test,
// the copy with its undo, and removing or discarding copies afterwards.

#include "app/MediaFolderMover.h"
#include "platform/SafeFile.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <unistd.h>

using namespace testsupport;

namespace
{
    juce::File operator/ (const juce::File& folder, const char* child)  { return folder.getChildFile (child); }

    void write (const juce::File& file, const juce::String& text)
    {
        // Parents come first, because replaceWithText makes no folders and could not write a file
        // into one that is missing.
        file.getParentDirectory().createDirectory();
        file.replaceWithText (text);
    }

    // Four files lie in media folders, one of them nested and one hidden. notes.txt sits at the
    // root and no copy may take it. The counts of 4 in the tests below rest on this list, so a
    // file added here changes them. No Loops folder is seeded, which lets a test tell whether the
    // copy makes one.
    void seedMedia (const juce::File& root)
    {
        write (root.getChildFile ("Recordings/take 1.wav"), "take one");
        write (root.getChildFile ("Recordings/2024/take 2.wav"), "take two");
        write (root.getChildFile ("Jams/Sessions/entry-1/.part"), "hidden part");
        write (root.getChildFile ("Riffs/riff.wav"), "riff");
        write (root.getChildFile ("notes.txt"), "not media");
    }
}

TEST (MediaFolderMover, ChoosingAFolderGivesTheMediaRoot)
{
    TempFolder temp;
    (temp / "empty").createDirectory();
    write (temp / "hiddenOnly/.cache", "x");
    (temp / "withRecordings/Recordings").createDirectory();
    write (temp / "music/song.mp3", "x");

    // A path that does not exist yet is taken as it stands, and so is an empty folder.
    EXPECT_EQ (MediaFolderMover::resolveMediaRoot (temp / "new"), temp / "new");
    EXPECT_EQ (MediaFolderMover::resolveMediaRoot (temp / "empty"), temp / "empty");
    // A folder holding only a hidden file counts as empty, so no subfolder is added.
    EXPECT_EQ (MediaFolderMover::resolveMediaRoot (temp / "hiddenOnly"), temp / "hiddenOnly");
    EXPECT_EQ (MediaFolderMover::resolveMediaRoot (temp / "withRecordings"), temp / "withRecordings");
    // Visible files that are not media push the root one level down: choosing music gives
    // music/Tonmarr. The folder above escapes this because it already has a Recordings folder,
    // which marks it as a media root.
    EXPECT_EQ (MediaFolderMover::resolveMediaRoot (temp / "music"), temp / "music/Tonmarr");
}

TEST (MediaFolderMover, TargetTest)
{
    TempFolder temp;
    const auto current = temp / "current";
    seedMedia (current);
    (temp / "taken/Jams/entry-9").createDirectory();
    write (temp / "file", "x");

    const auto path = [] (const juce::File& f) { return f.getFullPathName(); };
    // Each row pairs a target with the exact message for the user, and an empty message means the
    // target is accepted. Nesting is refused both ways: a folder inside the current root, and temp
    // itself, which contains it. "file/sub" cannot be created because its parent is a regular
    // file.
    const std::pair<juce::File, juce::String> cases[] = {
        { current, "Your recordings and jams are already saved there." },
        { current / "Recordings/inside", "Choose a folder outside " + path (current) + "." },
        { temp.get(), "Choose a folder outside " + path (current) + "." },
        { temp / "taken", "That folder already has Tonmarr jams in it. Choose an empty folder." },
        { temp / "file/sub", "Tonmarr can't create " + path (temp / "file/sub") + "." },
        { temp / "fresh", "" },
    };

    for (const auto& [target, expected] : cases)
        EXPECT_EQ (MediaFolderMover::checkTarget (current, target), expected) << target.getFullPathName();

    // A symbolic link to the current root is the current root.
    ASSERT_TRUE (current.createSymbolicLink (temp / "alias", true));
    // The two paths differ as text, so the check has to compare where they lead.
    EXPECT_EQ (MediaFolderMover::checkTarget (current, temp / "alias"), "Your recordings and jams are already saved there.");
    // Here only the front of the path exists: alias/Riffs is there, "new" is not. The link must
    // still be resolved in the part that exists, and the message names the real root instead of
    // the alias.
    EXPECT_EQ (MediaFolderMover::checkTarget (current, temp / "alias/Riffs/new"), "Choose a folder outside " + path (current) + ".");

    // An interrupted move's marker makes its jams ours.
    write ((temp / "taken").getChildFile (MediaFolderMover::markerName), "Tonmarr is copying media here.");
    EXPECT_EQ (MediaFolderMover::checkTarget (current, temp / "taken"), "");
    // The test of a target must leave no temporary file at the top of the folder it looked at.
    EXPECT_TRUE ((temp / "taken").findChildFiles (juce::File::findFiles, false, "*.tmp").isEmpty());

    // This marker lies in the current root, not in the target. It therefore blocks even "fresh",
    // which the table above accepted.
    write (current / ".tonmarr-layout-pending", "staged");
    EXPECT_EQ (MediaFolderMover::checkTarget (current, temp / "fresh"),
               "Jam folders are still being reorganised. Reopen Tonmarr to finish before changing the media folder.");
}

TEST (MediaFolderMover, CopyThenRemoveTheOriginals)
{
    TempFolder temp;
    const auto oldRoot = temp / "old", newRoot = temp / "new";
    seedMedia (oldRoot);

    // Collects each value the copy reports. Only the last one is pinned, at exactly 1.0.
    juce::Array<double> progress;
    auto result = MediaFolderMover::copyToNewRoot (oldRoot, newRoot, [&] (double p) { progress.add (p); });

    EXPECT_TRUE (result.failed.isEmpty());
    EXPECT_TRUE (result.alreadyThere.isEmpty());
    EXPECT_EQ (result.copied.size(), 4);
    // Entries in copied are relative to the root, so cutting at the first slash leaves the media
    // folder: "Recordings/..." becomes "Recordings". Recordings is also the folder that comes
    // first.
    EXPECT_EQ (result.copied[0].upToFirstOccurrenceOf ("/", false, false), "Recordings");
    EXPECT_EQ (progress.getLast(), 1.0);
    // The marker outlives a successful copy. It goes only when the move is settled, by
    // removeOldCopies or by discardNewCopies.
    EXPECT_EQ (SafeFile::readMarker (newRoot.getChildFile (MediaFolderMover::markerName)), "Tonmarr is copying media here.");
    EXPECT_EQ ((newRoot / "Recordings/2024/take 2.wav").loadFileAsString(), "take two");
    EXPECT_EQ ((newRoot / "Jams/Sessions/entry-1/.part").loadFileAsString(), "hidden part");
    // The old root had no Loops folder, so the copy creates the media folders whether or not there
    // is anything to put in them.
    EXPECT_TRUE ((newRoot / "Loops").isDirectory());
    EXPECT_FALSE ((newRoot / "notes.txt").exists());
    EXPECT_TRUE ((oldRoot / "Recordings/take 1.wav").existsAsFile());

    // An original that cannot be deleted stays and is counted.
    (oldRoot / "Riffs/riff.wav").deleteFile();
    // The recorded file is now a folder with something in it, which a plain delete of that path
    // cannot remove.
    write (oldRoot / "Riffs/riff.wav/inside", "x");

    // The counts are written into the same result that the copy returned: of 4 copied entries, 3
    // are removed and 1 is not.
    MediaFolderMover::removeOldCopies (oldRoot, newRoot, result);
    EXPECT_EQ (result.removed, 3);
    EXPECT_EQ (result.notRemoved, 1);
    EXPECT_FALSE (newRoot.getChildFile (MediaFolderMover::markerName).exists());
    // Folders emptied by the removal go too, here Recordings along with its 2024 subfolder. Riffs
    // cannot go, because it still holds the blocked entry.
    EXPECT_FALSE ((oldRoot / "Recordings").exists());
    EXPECT_FALSE ((oldRoot / "Jams").exists());
    EXPECT_TRUE ((oldRoot / "Riffs/riff.wav/inside").existsAsFile());
    EXPECT_TRUE ((oldRoot / "notes.txt").existsAsFile());
}

TEST (MediaFolderMover, ConflictsAndFailuresLeaveNothingBehind)
{
    TempFolder temp;
    const auto oldRoot = temp / "old", newRoot = temp / "new";
    seedMedia (oldRoot);
    // The new root has no marker, so this file counts as somebody else's and must not be
    // overwritten or taken for an earlier copy.
    write (newRoot / "Riffs/riff.wav", "someone else's");

    // An empty callback is allowed when nobody wants the progress.
    auto conflict = MediaFolderMover::copyToNewRoot (oldRoot, newRoot, {});
    EXPECT_EQ (conflict.alreadyThere, juce::StringArray ({ "Riffs/riff.wav" }));
    EXPECT_TRUE (conflict.copied.isEmpty());
    EXPECT_FALSE (newRoot.getChildFile (MediaFolderMover::markerName).exists());
    // One conflict stops the whole run. Even Recordings, which clashes with nothing, is not left
    // behind in the new root.
    EXPECT_FALSE ((newRoot / "Recordings").exists());

    // A resumed move (marker present) whose second file cannot be written: every copy of the run is undone.
    (newRoot / "Riffs/riff.wav").deleteFile();
    write (newRoot.getChildFile (MediaFolderMover::markerName), "Tonmarr is copying media here.");
    // A folder with something in it takes the place where the file has to go, so this one copy
    // must fail.
    write (newRoot / "Recordings/2024/take 2.wav/blocker", "x");

    const auto failed = MediaFolderMover::copyToNewRoot (oldRoot, newRoot, {});
    // Failures are listed by the full path of the original, unlike copied and alreadyThere, which
    // hold paths relative to the root.
    EXPECT_EQ (failed.failed, juce::StringArray ({ (oldRoot / "Recordings/2024/take 2.wav").getFullPathName() }));
    EXPECT_TRUE (failed.copied.isEmpty());
    EXPECT_FALSE ((newRoot / "Recordings/take 1.wav").exists());
    // The marker goes with the undo, although it was there before this run began.
    EXPECT_FALSE (newRoot.getChildFile (MediaFolderMover::markerName).exists());
    EXPECT_EQ ((oldRoot / "Recordings/take 1.wav").loadFileAsString(), "take one");
    EXPECT_EQ (MediaFolderMover::collectMediaFiles (oldRoot).size(), 4);
}

TEST (MediaFolderMover, DiscardingTheCopiesKeepsTheOldRoot)
{
    TempFolder temp;
    const auto oldRoot = temp / "old", newRoot = temp / "new";
    seedMedia (oldRoot);

    const auto result = MediaFolderMover::copyToNewRoot (oldRoot, newRoot, {});
    // Without four real copies the checks after the discard would pass for nothing, so the test
    // stops here if the copy fell short.
    ASSERT_EQ (result.copied.size(), 4);
    // The counterpart of removeOldCopies: it gets the new root and the record of the run, and
    // leaves the originals alone.
    MediaFolderMover::discardNewCopies (newRoot, result);

    EXPECT_TRUE (MediaFolderMover::collectMediaFiles (newRoot).isEmpty());
    EXPECT_FALSE (newRoot.getChildFile (MediaFolderMover::markerName).exists());
    EXPECT_EQ (MediaFolderMover::collectMediaFiles (oldRoot).size(), 4);

    // An empty root copies nothing and still succeeds.
    TempFolder empty;
    const auto none = MediaFolderMover::copyToNewRoot (empty.get(), temp / "other", {});
    EXPECT_TRUE (none.failed.isEmpty() && none.copied.isEmpty());
    EXPECT_TRUE ((temp / "other/Riffs").isDirectory());
    EXPECT_FALSE (MediaFolderMover::hasMedia (empty.get()));
    EXPECT_TRUE (MediaFolderMover::hasMedia (oldRoot));
}

TEST (MediaFolderMover, LinkedFoldersMoveAsLinksAndWhatTheyHoldStaysInPlace)
{
    TempFolder temp;
    const auto oldRoot = temp / "old", newRoot = temp / "new";
    const auto library = temp / "Sample Library", riffDrive = temp / "Riff Drive";
    write (library / "kick.wav", "kick");
    write (library / "Sub/snare.wav", "snare");
    write (riffDrive / "riff.wav", "riff");
    write (oldRoot / "Recordings/take.wav", "take");
    write (oldRoot / "Loops/Set 1/a.wav", "a");

    // createSymbolicLink is called on the target and takes the link to be made, so this puts a
    // link named Library into Loops.
    ASSERT_TRUE (library.createSymbolicLink (oldRoot / "Loops/Library", true));
    // Here a whole media folder is a link, not just an entry inside one.
    ASSERT_TRUE (riffDrive.createSymbolicLink (oldRoot / "Riffs", true));
    // Relative links: one within the media (it moves with them), one out of it.
    ASSERT_EQ (::symlink ("Set 1", (oldRoot / "Loops/Current").getFullPathName().toRawUTF8()), 0);
    // Relative link text is read from the folder holding the link: from old/Loops, two steps up is
    // temp, where Sample Library lies. The POSIX call is used because it stores the text exactly
    // as given.
    ASSERT_EQ (::symlink ("../../Sample Library/kick.wav", (oldRoot / "Loops/kick.wav").getFullPathName().toRawUTF8()), 0);

    // The six are take.wav, Set 1/a.wav and the four links. A link counts as one entry and is not
    // entered, so the files in Sample Library and Riff Drive are not counted.
    EXPECT_EQ (MediaFolderMover::collectMediaFiles (oldRoot).size(), 6);

    auto result = MediaFolderMover::copyToNewRoot (oldRoot, newRoot, {});
    ASSERT_TRUE (result.failed.isEmpty()) << result.failed.joinIntoString (", ");
    EXPECT_EQ (result.copied.size(), 6);
    EXPECT_EQ ((int) result.copiedAs.size(), 6);

    EXPECT_TRUE ((newRoot / "Loops/Library").isSymbolicLink());
    EXPECT_EQ ((newRoot / "Loops/Library").getLinkedTarget(), library);
    EXPECT_TRUE ((newRoot / "Riffs").isSymbolicLink());
    // The target lies within the media, so the relative text is kept and leads to the new Set 1.
    EXPECT_EQ ((newRoot / "Loops/Current").getNativeLinkedTarget(), "Set 1");
    // The target lies outside the media, so the link now holds a full path. The text itself is
    // compared because old and new are equally deep: the unchanged relative text would also have
    // reached kick.wav here.
    EXPECT_EQ ((newRoot / "Loops/kick.wav").getNativeLinkedTarget(), (library / "kick.wav").getFullPathName());
    EXPECT_EQ ((newRoot / "Loops/kick.wav").loadFileAsString(), "kick");
    EXPECT_EQ ((newRoot / "Loops/Set 1/a.wav").loadFileAsString(), "a");

    MediaFolderMover::removeOldCopies (oldRoot, newRoot, result);
    EXPECT_EQ (result.removed, 6);
    EXPECT_EQ (result.notRemoved, 0);

    // The linked folders' files are where they were; only the links moved.
    EXPECT_EQ ((library / "kick.wav").loadFileAsString(), "kick");
    EXPECT_EQ ((library / "Sub/snare.wav").loadFileAsString(), "snare");
    EXPECT_EQ ((riffDrive / "riff.wav").loadFileAsString(), "riff");
    EXPECT_FALSE ((oldRoot / "Loops").exists());
    // exists() follows a link and is false for a broken one, so a leftover link needs the second
    // test.
    EXPECT_FALSE ((oldRoot / "Riffs").exists() || (oldRoot / "Riffs").isSymbolicLink());
    EXPECT_EQ ((newRoot / "Riffs/riff.wav").loadFileAsString(), "riff");
}

TEST (MediaFolderMover, OriginalsRewrittenOrLedElsewhereDuringTheMoveStay)
{
    TempFolder temp;
    const auto oldRoot = temp / "old", newRoot = temp / "new", elsewhere = temp / "elsewhere";
    write (oldRoot / "Recordings/a.wav", "a");
    write (oldRoot / "Recordings/b.wav", "b");
    write (oldRoot / "Jams/Sessions/entry-1/A.wav", "A");

    auto result = MediaFolderMover::copyToNewRoot (oldRoot, newRoot, {});
    ASSERT_EQ (result.copied.size(), 3);

    // An autosave rewrote a.wav after its copy (same size, a later time), and
    // the jam's folder was swapped for a link to another one holding a file
    // of the same name and size.
    write (oldRoot / "Recordings/a.wav", "A");
    (oldRoot / "Recordings/a.wav").setLastModificationTime (juce::Time::getCurrentTime() + juce::RelativeTime::seconds (5));
    // "Z" is one byte, like the "A" that was copied. Name and size match the record, so they
    // cannot show that the path now leads elsewhere.
    write (elsewhere / "A.wav", "Z");
    // The real folder has to go first, since a folder with files in it would be in the way of the
    // link.
    ASSERT_TRUE ((oldRoot / "Jams/Sessions/entry-1").deleteRecursively());
    ASSERT_TRUE (elsewhere.createSymbolicLink (oldRoot / "Jams/Sessions/entry-1", true));

    MediaFolderMover::removeOldCopies (oldRoot, newRoot, result);
    // Only b.wav is still what was copied. The other two of the three copied entries are left in
    // place and counted.
    EXPECT_EQ (result.removed, 1);
    EXPECT_EQ (result.notRemoved, 2);
    EXPECT_EQ ((oldRoot / "Recordings/a.wav").loadFileAsString(), "A");
    EXPECT_FALSE ((oldRoot / "Recordings/b.wav").exists());
    // Deleting by the old path would have gone through the link and destroyed this file, of which
    // no copy was made.
    EXPECT_EQ ((elsewhere / "A.wav").loadFileAsString(), "Z");
}
