// Where the jam sessions, exports and riffs live in the media root, and the
// older layout they move from.

#include "JamTestFiles.h"
#include "app/ProfileStore.h"
#include "sources/JamMediaFolders.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace jamtest;

namespace
{
    // A media root of its own, named in storage.xml while the test runs.
    struct JamMediaFoldersTest : public ::testing::Test
    {
        testsupport::TempFolder temp;
        juce::File media = temp / "Media";
        juce::File storage = ProfileStore::getDataRoot().getChildFile ("storage.xml");

        void SetUp() override
        {
            media.createDirectory();
            useMediaRoot (media);
        }

        void TearDown() override   { storage.deleteFile(); }

        juce::File at (const char* path) const   { return media.getChildFile (path); }

        void useMediaRoot (const juce::File& folder)
        {
            ASSERT_TRUE (storage.replaceWithText ("<Storage mediaFolder=\"" + folder.getFullPathName() + "\"/>"));
        }
    };
}

TEST_F (JamMediaFoldersTest, TheOlderLayoutMovesOnceAndTheCurrentOneIsUsed)
{
    writeFile (at ("Jams/entry-1/A.wav"), "jam audio");
    writeFile (at ("Loops/Verse.wav"), "export");

    EXPECT_EQ (jamsMediaFolder (false), at ("Jams/Sessions"));
    EXPECT_EQ (jamsExportsFolder(), at ("Jams/Exports"));
    EXPECT_EQ (contents (at ("Jams/Sessions/entry-1/A.wav")), "jam audio");
    EXPECT_EQ (contents (at ("Jams/Exports/Verse.wav")), "export");
    EXPECT_FALSE (at ("Loops").exists());
    EXPECT_TRUE (at ("Jams/.sessions-and-exports").existsAsFile());
    EXPECT_FALSE (at (".tonmarr-layout-pending").exists());

    // In place, it stays.
    writeFile (at ("Jams/Sessions/entry-2/B.wav"), "more");
    EXPECT_EQ (jamsMediaFolder (false), at ("Jams/Sessions"));
    EXPECT_EQ (contents (at ("Jams/Sessions/entry-2/B.wav")), "more");
}

TEST_F (JamMediaFoldersTest, AMoveThatCannotCompleteLeavesTheOlderFoldersInUse)
{
    // Half moved: the old Jams folder waits as the staging folder, and a
    // Sessions folder is in the way.
    writeFile (at (".tonmarr-layout-pending"), "staged");
    writeFile (at (".tonmarr-sessions-staging/entry-1/A.wav"), "jam audio");
    writeFile (at ("Jams/Sessions/in-the-way.txt"), "x");
    writeFile (at ("Loops/Verse.wav"), "export");

    EXPECT_EQ (jamsMediaFolder (false), at (".tonmarr-sessions-staging"));
    EXPECT_EQ (contents (at (".tonmarr-sessions-staging/entry-1/A.wav")), "jam audio");

    // Without the staging folder and without Sessions the old Jams folder serves.
    media.deleteRecursively();
    writeFile (at (".tonmarr-layout-pending"), "staged");
    writeFile (at ("Jams"), "a file where the folder should be");
    EXPECT_EQ (jamsMediaFolder (false), at ("Jams"));
    EXPECT_TRUE (at (".tonmarr-layout-pending").existsAsFile()) << "the move is resumed later";
}

TEST_F (JamMediaFoldersTest, AMissingMediaRootIsNotTouched)
{
    const auto gone = temp / "Unmounted";
    useMediaRoot (gone);

    EXPECT_EQ (jamsMediaFolder (false), gone.getChildFile ("Jams/Sessions"));
    EXPECT_EQ (jamsExportsFolder(), gone.getChildFile ("Jams/Exports"));
    EXPECT_EQ (riffsFolder(), gone.getChildFile ("Riffs"));
    EXPECT_FALSE (gone.exists());
}

TEST_F (JamMediaFoldersTest, AnEmptyRiffsFolderIsRemovedWhenAskedFor)
{
    at ("Riffs").createDirectory();
    EXPECT_EQ (riffsFolder(), at ("Riffs"));
    EXPECT_FALSE (at ("Riffs").exists());

    writeFile (at ("Riffs/entry-1/A.wav"), "riff");
    EXPECT_EQ (riffsFolder(), at ("Riffs"));
    EXPECT_EQ (contents (at ("Riffs/entry-1/A.wav")), "riff");
}
