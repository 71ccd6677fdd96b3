/*
 * Exercises a folder that creates files and subfolders only below itself and refuses to reuse what
 * is already there. Each test makes a new staging folder, writes through it, and then reads the
 * disk directly to see what really happened. The second test plants symbolic links inside the
 * staging folder and checks that nothing outside it was changed or added.
 */
#include "platform/ConfinedFolder.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using testsupport::TempFolder;

namespace
{
    // Returns false when the file could not be created, with the reason in error, and also when
    // the writing failed.
    bool writeTo (ConfinedFolder& folder, const juce::String& path, const char* text, juce::String& error)
    {
        auto out = folder.createFile (path, error);

        if (out == nullptr)
            return false;

        out->writeText (text, false, false, nullptr);
        // Buffered text reaches the disk here, so a write error can show up in the check that
        // follows.
        out->flush();
        return out->getError() == 0;
    }
}

TEST (ConfinedFolderTest, FilesAreCreatedNewBelowTheFolderOnly)
{
    TempFolder temp;
    juce::String error;
    auto staging = ConfinedFolder::createNew (temp / "staging", error);
    ASSERT_NE (staging, nullptr) << error;

    EXPECT_TRUE (writeTo (*staging, "presets.xml", "<PRESETS/>", error)) << error;
    // The folders Riffs and Jam 1 do not exist yet; createFile has to make them on the way.
    EXPECT_TRUE (writeTo (*staging, "Riffs/Jam 1/A.wav", "riff", error)) << error;
    EXPECT_TRUE (staging->createFolders ("Loops/empty/").isEmpty());
    EXPECT_EQ ((temp / "staging/presets.xml").loadFileAsString(), "<PRESETS/>");
    EXPECT_EQ ((temp / "staging/Riffs/Jam 1/A.wav").loadFileAsString(), "riff");
    EXPECT_TRUE ((temp / "staging/Loops/empty").isDirectory());

    // A file that exists is never opened again, so never appended to.
    EXPECT_FALSE (writeTo (*staging, "presets.xml", "more", error));
    EXPECT_TRUE (error.isNotEmpty());
    EXPECT_EQ ((temp / "staging/presets.xml").loadFileAsString(), "<PRESETS/>");

    // The folder itself must be new.
    EXPECT_EQ (ConfinedFolder::createNew (temp / "staging", error), nullptr);
}

TEST (ConfinedFolderTest, LinksAndHostileNamesNeverLeadOutside)
{
    TempFolder temp;
    const auto outside = temp / "outside";
    ASSERT_TRUE (outside.createDirectory().wasOk());
    outside.getChildFile ("bashrc").replaceWithText ("mine");

    juce::String error;
    auto staging = ConfinedFolder::createNew (temp / "staging", error);
    ASSERT_NE (staging, nullptr) << error;

    // Links put into the folder behind its back: to a folder and to a file.
    ASSERT_TRUE (outside.createSymbolicLink (temp / "staging/linked", true));
    ASSERT_TRUE (outside.getChildFile ("bashrc").createSymbolicLink (temp / "staging/.bashrc", true));

    for (auto* path : { "linked/x", "linked/", ".bashrc", "~/x", "~root/x", "../x", "a/../../x", "/etc/x",
                        "a\\b", ".", "..", "a//b", "new\nline" })
    {
        error = {};
        // A path that ends in a slash goes to createFolders and the others to createFile, so
        // linked/ tests both the link and the folder route.
        const bool folders = juce::String (path).endsWithChar ('/');
        const bool made = folders ? staging->createFolders (path).isEmpty() : writeTo (*staging, path, "escaped", error);
        EXPECT_FALSE (made) << path;
    }

    EXPECT_EQ (outside.getChildFile ("bashrc").loadFileAsString(), "mine");
    // The one entry is bashrc itself; a file made through the link would raise the count.
    EXPECT_EQ (outside.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
    // Both ../x and a/../../x would land here, one level above staging.
    EXPECT_FALSE ((temp / "x").exists());
}
