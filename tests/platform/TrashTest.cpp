/*
 * Moves files and folders to the trash and checks both halves of an entry, the item under files
 * and its record under info. A successful move has to leave both and a failed one neither, with
 * the item still in its place. XDG_DATA_HOME points into a temporary folder in each test, which
 * keeps the entries away from the real trash of whoever runs them. An empty string means success,
 * as the caller's only sign.
 */
#include "platform/Trash.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <regex>

using testsupport::ScopedEnv;
using testsupport::TempFolder;

namespace
{
    juce::StringPairArray readInfo (const juce::File& info)
    {
        juce::StringPairArray values;
        juce::StringArray lines;
        info.readLines (lines);

        // Splits at the first = alone, so a value may contain more of them.
        for (auto& line : lines)
            if (line.contains ("="))
                values.set (line.upToFirstOccurrenceOf ("=", false, false), line.fromFirstOccurrenceOf ("=", false, false));

        // The section line has no = and is kept under a key of its own. If the file could not be
        // read, lines is empty and JUCE gives an empty string for lines[0], so the header check
        // fails without a crash.
        values.set ("header", lines[0]);
        return values;
    }
}

TEST (TrashTest, FilesAndFoldersGoToTheTrashWithTheirOrigin)
{
    TempFolder temp;
    ScopedEnv dataHome ("XDG_DATA_HOME", (temp / "share").getFullPathName());
    const auto trash = temp / "share/Trash";
    EXPECT_EQ (Trash::folder(), trash);

    const auto file = temp / "My Loops/take #1.wav";
    ASSERT_TRUE (file.getParentDirectory().createDirectory().wasOk());
    ASSERT_TRUE (file.replaceWithText ("audio"));

    ASSERT_EQ (Trash::moveItem (file), "");
    EXPECT_FALSE (file.exists());
    EXPECT_EQ (trash.getChildFile ("files/take #1.wav").loadFileAsString(), "audio");

    auto info = readInfo (trash.getChildFile ("info/take #1.wav.trashinfo"));
    EXPECT_EQ (info["header"], "[Trash Info]");
    // The path is percent-encoded but keeps its slashes: a space becomes %20 and # becomes %23, so
    // "take #1.wav" turns into "take%20%231.wav".
    EXPECT_EQ (info["Path"], (temp.get().getFullPathName() + "/My%20Loops/take%20%231.wav"));
    EXPECT_TRUE (std::regex_match (info["DeletionDate"].toStdString(),
                                   std::regex (R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d)"))) << info["DeletionDate"];

    // The same name again gets a name of its own; a folder goes whole.
    ASSERT_TRUE (file.replaceWithText ("second"));
    ASSERT_EQ (Trash::moveItem (file), "");
    // The number goes before the extension, so the file keeps its type. The record must use the
    // same new name, because the name is what ties the two together.
    EXPECT_EQ (trash.getChildFile ("files/take #1 2.wav").loadFileAsString(), "second");
    EXPECT_TRUE (trash.getChildFile ("info/take #1 2.wav.trashinfo").existsAsFile());

    ASSERT_EQ (Trash::moveItem (file.getParentDirectory()), "");
    EXPECT_TRUE (trash.getChildFile ("files/My Loops").isDirectory());
    EXPECT_TRUE (trash.getChildFile ("info/My Loops.trashinfo").existsAsFile());
}

TEST (TrashTest, FailuresLeaveTheItemAndNoRecord)
{
    TempFolder temp;
    const auto blocker = temp / "share";
    ASSERT_TRUE (blocker.replaceWithText ("a file where the data folder should be"));
    ScopedEnv dataHome ("XDG_DATA_HOME", blocker.getFullPathName());

    const auto file = temp / "keep.txt";
    file.replaceWithText ("keep");

    // A plain file stands where the data folder should be, so the trash folders cannot be created
    // and the item has to stay.
    EXPECT_NE (Trash::moveItem (file), "");
    EXPECT_TRUE (file.existsAsFile());

    ScopedEnv usable ("XDG_DATA_HOME", (temp / "data").getFullPathName());
    const auto missing = Trash::moveItem (temp / "missing.txt");
    EXPECT_TRUE (missing.contains ("missing.txt")) << missing;
    // A record made before the move fails has to be taken back. The count is 0 as well if the
    // folder was not created.
    EXPECT_EQ ((temp / "data/Trash/info").getNumberOfChildFiles (juce::File::findFiles), 0);

    // The trash itself cannot go to the trash.
    ASSERT_TRUE ((temp / "data/Trash").createDirectory().wasOk());
    // The data folder contains the trash, so this move would put the trash inside itself. The
    // check therefore has to cover parents of the trash too.
    EXPECT_NE (Trash::moveItem (temp / "data"), "");
    EXPECT_TRUE ((temp / "data/Trash").isDirectory());
}

TEST (TrashTest, ItemsOnAnotherFileSystemAreCopiedThenRemoved)
{
    // Usually a file system in memory, separate from the one with the temporary folder. A rename
    // cannot cross that border, which forces the copy.
    const juce::File shm ("/dev/shm");

    if (! shm.isDirectory() || ! shm.hasWriteAccess())
        GTEST_SKIP() << "no second file system at hand";

    TempFolder temp;
    ScopedEnv dataHome ("XDG_DATA_HOME", (temp / "share").getFullPathName());
    const auto folder = shm.getNonexistentChildFile ("tonmarr-trash-test", {}, false);
    ASSERT_TRUE (folder.getChildFile ("inner").createDirectory().wasOk());
    folder.getChildFile ("inner/a.txt").replaceWithText ("a");

    const auto result = Trash::moveItem (folder);
    // Cleans up before the assertions, since a failed ASSERT leaves the test at once and the
    // folder lies outside temp. After a good move there is nothing left here to delete.
    folder.deleteRecursively();

    ASSERT_EQ (result, "");
    EXPECT_EQ ((temp / "share/Trash/files").getChildFile (folder.getFileName()).getChildFile ("inner/a.txt").loadFileAsString(), "a");
}
