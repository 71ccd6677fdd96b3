// The media move behind its progress window, as the settings window drives it:
// copy, save the new setting, then remove the originals.

#include "app/MediaFolderMover.h"
#include "platform/SafeFile.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace testsupport;

// Moves 20 files in the background and lets the completion callback finish the job: it saves the
// new folder to storage.xml, then removes the originals, or discards the new copies if saving
// failed. The test pumps messages until the callback sets done and reads the counts only after
// that.
TEST (MediaFolderMoverGui, MovesBehindTheProgressWindowAndRemovesOriginalsAfterTheSettingIsSaved)
{
    TempFolder temp;
    const auto oldRoot = temp / "old", newRoot = temp / "new";
    for (int i = 0; i < 20; ++i)
    {
        const auto file = oldRoot.getChildFile ("Recordings/take " + juce::String (i) + ".wav");
        file.getParentDirectory().createDirectory();
        // Sizes run from 1000 to 1019 bytes, so take 7 can be told by its 1007.
        file.replaceWithText (juce::String::repeatedString ("x", 1000 + i));
    }

    const auto storage = temp / "storage.xml";
    bool done = false;
    bool originalsWhenSaved = false;
    MediaFolderMover::Result outcome;

    MediaFolderMover::moveInBackground (oldRoot, newRoot, [&] (const MediaFolderMover::Result& result)
    {
        // A copy, because result is const and removeOldCopies fills in the removal counts.
        outcome = result;
        // Counted before the setting is written, while all 20 originals must still exist.
        originalsWhenSaved = MediaFolderMover::collectMediaFiles (oldRoot).size() == 20;
        juce::XmlElement xml ("Storage");
        xml.setAttribute ("mediaFolder", newRoot.getFullPathName());
        if (SafeFile::writeText (storage, xml.toString()).isEmpty())
            MediaFolderMover::removeOldCopies (oldRoot, newRoot, outcome);
        else
            MediaFolderMover::discardNewCopies (newRoot, outcome);
        done = true;
    });

    EXPECT_FALSE (done);   // returns at once
    ASSERT_TRUE (pumpUntil ([&] { return done; }, 30000));

    EXPECT_TRUE (originalsWhenSaved);
    EXPECT_EQ (outcome.copied.size(), 20);
    EXPECT_EQ (outcome.removed, 20);
    EXPECT_EQ (outcome.notRemoved, 0);
    EXPECT_TRUE (storage.existsAsFile());
    EXPECT_EQ (MediaFolderMover::collectMediaFiles (newRoot).size(), 20);
    EXPECT_EQ (newRoot.getChildFile ("Recordings/take 7.wav").getSize(), 1007);
    EXPECT_FALSE (MediaFolderMover::hasMedia (oldRoot));
    EXPECT_FALSE (newRoot.getChildFile (MediaFolderMover::markerName).exists());
    // Waited for separately, as the window may close after the callback has run.
    EXPECT_TRUE (pumpUntil ([] { return juce::TopLevelWindow::getNumTopLevelWindows() == 0; }, 10000));
}
