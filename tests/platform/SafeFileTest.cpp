/*
 * Checks that text and streamed content replace their target completely or leave the earlier
 * contents in place. The writing calls return an empty string for success and otherwise a message
 * with the path concerned. Folder listings are checked along with contents, because they show
 * whether anything besides the target is left after a finished or an abandoned write.
 */
#include "platform/SafeFile.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

using testsupport::TempFolder;

TEST (SafeFileTest, WritesWholeFilesIntoNewFoldersAndLeavesNoTemporaryFile)
{
    TempFolder temp;
    const auto target = temp / "a/b/library.xml";

    // The first write has to create both a and b, the second replaces an existing file, so the two
    // ways to a finished file are covered.
    ASSERT_EQ (SafeFile::writeText (target, "first"), "");
    ASSERT_EQ (SafeFile::writeText (target, juce::String::fromUTF8 ("zweite F\xc3\xbc" "llung")), "");

    EXPECT_EQ (target.loadFileAsString(), juce::String::fromUTF8 ("zweite F\xc3\xbc" "llung"));
    // Counted without hidden files here and with them below: a leftover with a leading dot would
    // slip past this count and show up in the next.
    EXPECT_EQ (target.getParentDirectory().getNumberOfChildFiles (juce::File::findFilesAndDirectories
                                                                  | juce::File::ignoreHiddenFiles, "*"), 1);
    EXPECT_EQ (target.getParentDirectory().getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 1);
}

TEST (SafeFileTest, AReplacedFileKeepsItsPermissions)
{
    TempFolder temp;
    const auto target = temp / "private.txt";
    ASSERT_TRUE (target.replaceWithText ("old"));
    ::chmod (target.getFullPathName().toRawUTF8(), 0640);

    ASSERT_EQ (SafeFile::writeText (target, "new"), "");

    // If the new contents arrive as a new file put in place of the old one, its mode has to be
    // carried over. Under the common umask 022 a fresh file would have 0644, not 0640.
    struct stat info {};
    ASSERT_EQ (::stat (target.getFullPathName().toRawUTF8(), &info), 0);
    EXPECT_EQ (info.st_mode & 0777, 0640u);
}

TEST (SafeFileTest, MarkersHoldTheValueAloneAndAreTrimmedWhenRead)
{
    TempFolder temp;
    const auto marker = temp / "active_profile.txt";

    ASSERT_EQ (SafeFile::writeMarker (marker, "Default"), "");
    // Seven bytes are the letters of the value alone, with no line end and no byte order mark.
    EXPECT_EQ (marker.getSize(), 7);
    EXPECT_EQ (SafeFile::readMarker (marker), "Default");

    marker.replaceWithText ("  Default \r\n");
    EXPECT_EQ (SafeFile::readMarker (marker), "Default");

    // A missing marker reads as empty without an error, so a caller cannot tell it from an empty
    // one.
    EXPECT_EQ (SafeFile::readMarker (temp / "missing.txt"), "");

    // A file over the limit gives nothing at all, not its first part, which could be mistaken for
    // a real value.
    marker.replaceWithText (juce::String::repeatedString ("x", 5000));
    EXPECT_EQ (SafeFile::readMarker (marker), "") << "larger than the limit";
}

TEST (SafeFileTest, FailuresNameTheFileAndLeaveTheOldContents)
{
    TempFolder temp;
    const auto blocker = temp / "blocker";
    ASSERT_TRUE (blocker.replaceWithText ("a file where a folder should be"));

    // A file cannot contain x.txt, so the folder step fails. The expected path is blocker's own,
    // which is also the beginning of the full target path, so a message naming either one passes.
    const auto underFile = blocker.getChildFile ("x.txt");
    const auto error = SafeFile::writeText (underFile, "text");
    EXPECT_TRUE (error.contains (blocker.getFullPathName())) << error;

    const auto folder = temp / "folder";
    // A folder at the target's path must be refused, not swapped for a file; the inner file proves
    // that its contents survive.
    folder.getChildFile ("inside").create();
    const auto folderError = SafeFile::writeText (folder, "text");
    EXPECT_TRUE (folderError.contains (folder.getFullPathName())) << folderError;
    EXPECT_TRUE (folder.getChildFile ("inside").existsAsFile());

    EXPECT_EQ (blocker.loadFileAsString(), "a file where a folder should be");
}

TEST (SafeFileTest, StreamedWritesArriveWholeAndAnAbandonedOneLeavesTheOldFile)
{
    TempFolder temp;
    const auto target = temp / "take.wav";
    ASSERT_TRUE (target.replaceWithText ("the earlier take"));

    // Writes below, at and above the stream's buffer, then a header filled in last.
    juce::MemoryOutputStream expected;
    // The fixed seed gives the same bytes in each run, so a failed comparison can be repeated.
    juce::Random random (3);
    juce::MemoryBlock chunks[3] { juce::MemoryBlock (100), juce::MemoryBlock (16384), juce::MemoryBlock (100000) };
    for (auto& chunk : chunks)
        random.fillBitsRandomly (chunk.getData(), chunk.getSize());

    const auto error = SafeFile::writeWith (target, [&] (juce::OutputStream& out)
    {
        // Holds the place of the length. After the chunks the position is 4 + 100 + 16384 + 100000
        // = 116488, and that number is written back here.
        out.writeInt (0);
        for (auto& chunk : chunks)
            out.write (chunk.getData(), chunk.getSize());

        const auto end = out.getPosition();
        // The second setPosition is needed because the '!' would otherwise land at offset 4, over
        // the first chunk. The chain turns any failed seek or write into the false that abandons
        // the file.
        return out.setPosition (0) && out.writeInt ((int) end) && out.setPosition (end) && out.writeByte ('!');
    });
    ASSERT_EQ (error, "");

    // Summed from the chunk sizes and not taken from the stream, so a wrong getPosition would show
    // as a difference.
    expected.writeInt (4 + 100 + 16384 + 100000);
    for (auto& chunk : chunks)
        expected.write (chunk.getData(), chunk.getSize());
    expected.writeByte ('!');

    juce::MemoryBlock written;
    ASSERT_TRUE (target.loadFileAsData (written));
    EXPECT_TRUE (written == expected.getMemoryBlock());

    // A writer that gives up: the file stays as it was, and no temporary file is left.
    const auto abandoned = SafeFile::writeWith (target, [] (juce::OutputStream& out)
    {
        out.writeString ("half a take");
        return false;
    });
    // Giving up counts as a failed write, so the caller gets a message with the path although the
    // disk reported no error.
    EXPECT_TRUE (abandoned.contains (target.getFullPathName())) << abandoned;
    juce::MemoryBlock kept;
    ASSERT_TRUE (target.loadFileAsData (kept));
    EXPECT_TRUE (kept == expected.getMemoryBlock());
    EXPECT_EQ (temp.get().getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 1);
}
