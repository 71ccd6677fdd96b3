// The Jam window's save of the looper's take into the jam library: which jam
// it goes to, what it writes, what it says, and the rescue copy of a take
// that could not be saved.

#include "JamTestFiles.h"
#include "sources/JamRecorderExchange.h"
#include "sources/JamTakeSave.h"
#include "sources/RiffRecorder.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace jamtest;

namespace
{
    // Runs the saver against a real library on disk and a real looper. Tests put loops in with
    // giveLoop(), save what captured() returns, and look at the result through reloaded(), which
    // reads the files afresh.
    struct JamTakeSaveTest : public ::testing::Test
    {
        testsupport::TempFolder temp;
        juce::File root = temp / "library";
        // library and looper are declared before saver because saver is constructed from both, and
        // so they also outlive it.
        RiffManager library { root };
        RiffRecorder looper;
        JamTakeSave saver { library, looper };

        void SetUp() override
        {
            // The low rate keeps the loops small: one bar is 16000 samples here and would be 96000
            // at 48000 Hz.
            looper.prepare (8000.0, 128, 2);
            // Answered with a fixed "no", so a test doesn't depend on the media folder of the
            // machine it runs on. The test for a missing folder replaces it.
            saver.isMediaFolderMissing = [] { return false; };
        }

        // Bars of 16000 samples: 120 BPM in 4/4 at 8000 Hz.
        void giveLoop (int part, int bars = 1)
        {
            const int length = 16000 * bars;
            juce::AudioBuffer<float> audio (2, length);

            for (int i = 0; i < length; ++i)
                for (int ch = 0; ch < 2; ++ch)
                    audio.setSample (ch, i, (float) ((i % 50) - 25) / 100.0f);

            ASSERT_TRUE (looper.replacePartAudio (part, audio.getReadPointer (0), audio.getReadPointer (1), length, bars));
        }

        RiffManager::Jam captured() const
        {
            auto jam = captureJamFromRecorder (looper);
            jam.hasSetup = true;
            // Deliberately not the 120 BPM the loops are cut to, so finding 96.5 in the library
            // proves that the jam passed to save() was stored.
            jam.bpm = 96.5;
            return jam;
        }

        RiffManager::Jam reloaded (const juce::String& name) const
        {
            // A second library on the same root sees only what has reached the disk, so a change
            // made merely in the memory of the first one fails the test.
            RiffManager again (root);
            const auto index = again.findJam (name);
            // EXPECT, since ASSERT can't be used in a function that returns a value. A missing jam
            // is reported, and the default Jam keeps the caller from reading an invalid index.
            EXPECT_GE (index, 0) << name;
            return index >= 0 ? *again.getJam (index) : RiffManager::Jam {};
        }
    };
}

TEST_F (JamTakeSaveTest, ANewJamTakesTheFirstFreeNameAndThePresetThatPlays)
{
    // Jam 1 and Jam 3 leave a gap, so the new jam has to be Jam 2: neither the count plus one,
    // which is 3 and taken, nor the highest number plus one.
    ASSERT_EQ (library.addJam ("Jam 1", ""), 0);
    ASSERT_EQ (library.addJam ("Jam 3", ""), 1);
    giveLoop (0);

    // Asks for no audio and passes a preset name with spaces around it. The loops are written all
    // the same, and the name is stored trimmed as "Clean".
    const auto first = saver.save (captured(), false, "  Clean  ");
    ASSERT_TRUE (first.wasSaved()) << first.status;
    EXPECT_EQ (first.status, "Saved jam  Jam 2");
    EXPECT_EQ (library.getJamName (first.index), "Jam 2");
    EXPECT_EQ (library.getSelectedJam(), first.index);
    EXPECT_EQ (saver.findLoadedJam(), first.index);
    EXPECT_FALSE (looper.hasUnsavedAudio()) << "a new jam's loops are written even when not asked";

    auto jam = reloaded ("Jam 2");
    EXPECT_EQ (jam.preset, "Clean");
    EXPECT_TRUE (jam.hasA && ! jam.hasB);
    EXPECT_DOUBLE_EQ (jam.bpm, 96.5);
    EXPECT_TRUE (library.jamAudioFile ("Jam 2", 0).existsAsFile());
    EXPECT_FALSE (library.jamAudioFile ("Jam 2", 1).exists());
    EXPECT_EQ (RiffManager (root).getLastLoadedName(), "Jam 2");

    // The same jam again: no new entry, the linked preset stays.
    const auto generation = jam.audioGeneration;
    // The first save made Jam 2 the loaded jam, so this one updates it. "Lead" is ignored because
    // a preset is linked only when the jam is created.
    const auto second = saver.save (captured(), false, "Lead");
    ASSERT_TRUE (second.wasSaved());
    EXPECT_EQ (second.index, first.index);
    EXPECT_EQ (library.getNumJams(), 3);
    jam = reloaded ("Jam 2");
    EXPECT_EQ (jam.preset, "Clean");
    EXPECT_EQ (jam.audioGeneration, generation) << "no audio written, no new generation";

    // New audio in part B and a save that asks for audio: now the generation has to change, since
    // it identifies the set of files on disk.
    giveLoop (1);
    ASSERT_TRUE (saver.save (captured(), true).wasSaved());
    jam = reloaded ("Jam 2");
    EXPECT_NE (jam.audioGeneration, generation);
    EXPECT_TRUE (jam.hasA && jam.hasB);
}

TEST_F (JamTakeSaveTest, ASavedJamFoundByItsIdKeepsItsNameGroupAndFolder)
{
    ASSERT_EQ (library.addJam ("Sunday", "Blues"), 0);
    const auto id = library.getJam (0)->storageId;
    // The id is right and the name out of date. The jam must be found by the id, and the save then
    // replaces the remembered name with "Sunday".
    saver.setLoadedJam ({ id, "old name" });
    giveLoop (0);

    const auto result = saver.save (captured(), true);
    ASSERT_TRUE (result.wasSaved());
    EXPECT_EQ (result.index, 0);
    EXPECT_EQ (library.getNumJams(), 1);

    const auto jam = reloaded ("Sunday");
    EXPECT_EQ (jam.group, "Blues");
    EXPECT_EQ (jam.storageId, id);
    EXPECT_TRUE (library.jamAudioFile ("Sunday", 0).existsAsFile());
    EXPECT_EQ (saver.getLoadedJam().name, "Sunday");
}

TEST_F (JamTakeSaveTest, NothingIsSavedWhileTheLooperCaptures)
{
    // Gives the looper something worth saving, so the refusal below can only come from the
    // capture.
    giveLoop (1);
    ASSERT_TRUE (looper.record());
    // Which of the three states record() leads to depends on the looper's settings; any of them
    // has to block the save.
    ASSERT_TRUE (looper.isRecording() || looper.isCountingIn() || looper.isWaitingForSignal());

    const auto result = saver.save (captured(), true);
    EXPECT_EQ (result.outcome, JamTakeSave::Outcome::capturing);
    EXPECT_TRUE (result.status.isEmpty());
    EXPECT_EQ (library.getNumJams(), 0);
    EXPECT_FALSE (library.jamsFile().exists());
}

TEST_F (JamTakeSaveTest, WithoutLoopsOnlyTheSettingsAreStored)
{
    ASSERT_EQ (library.addJam ("Sunday", ""), 0);
    auto jam = *library.getJam (0);
    // Planted so a change would show. The looper is empty, so even a save that asks for audio has
    // none to write and must leave this generation alone.
    jam.audioGeneration = "11111111-2222-4333-8444-555555555555";
    ASSERT_TRUE (library.updateJam (0, jam));
    saver.rememberLoadedJam (0);

    ASSERT_TRUE (saver.save (captured(), true).wasSaved());
    jam = reloaded ("Sunday");
    EXPECT_EQ (jam.audioGeneration, "11111111-2222-4333-8444-555555555555");
    EXPECT_DOUBLE_EQ (jam.bpm, 96.5);
    EXPECT_FALSE (library.jamFolder ("Sunday").getChildFile ("A.wav").exists());
}

TEST_F (JamTakeSaveTest, AFailedSaveKeepsTheOldFilesAndSaysSo)
{
    ASSERT_EQ (library.addJam ("Sunday", ""), 0);
    saver.rememberLoadedJam (0);
    // Placed on disk directly, without going through a save, so the failed attempt has an older
    // file to preserve.
    writeFile (library.jamAudioFile ("Sunday", 0), "old A");
    const auto before = describe (RiffManager (root));
    giveLoop (0);

    // Declared outside the scope so the write limit is lifted before the checks: they open a new
    // library, and the limit covers the whole process.
    JamTakeSave::Result result;
    {
        ScopedWritesFail failing;
        result = saver.save (captured(), true);
    }

    EXPECT_FALSE (result.wasSaved());
    EXPECT_EQ (result.status, JamTakeSave::failedText);
    EXPECT_EQ (contents (library.jamAudioFile ("Sunday", 0)), "old A");
    EXPECT_EQ (describe (RiffManager (root)), before);
    EXPECT_TRUE (looper.hasUnsavedAudio());
}

TEST_F (JamTakeSaveTest, ANewJamWhoseFirstSaveFailsLeavesNoEntryAndKeepsItsPresetOnTheRetry)
{
    giveLoop (0);

    {
        // The library can be written, the loop cannot.
        ScopedWritesFail noAudio (16384);
        const auto failed = saver.save (captured(), true, "Clean");
        EXPECT_FALSE (failed.wasSaved());
        EXPECT_EQ (failed.status, JamTakeSave::failedText);
    }

    EXPECT_EQ (library.getNumJams(), 0) << "no empty Jam 1 behind";
    EXPECT_EQ (RiffManager (root).getNumJams(), 0);
    EXPECT_LT (saver.findLoadedJam(), 0);
    EXPECT_TRUE (looper.hasUnsavedAudio());

    // The same call once more. Because the failed entry is gone, this save creates the jam anew,
    // so it gets the name Jam 1 and the preset is linked as for any first save.
    const auto retried = saver.save (captured(), true, "Clean");
    ASSERT_TRUE (retried.wasSaved()) << retried.status;
    const auto jam = reloaded ("Jam 1");
    EXPECT_EQ (jam.preset, "Clean");
    EXPECT_TRUE (jam.hasA);
}

TEST_F (JamTakeSaveTest, AClearedPartLosesItsFileAndStaysClearedAfterALoad)
{
    ASSERT_EQ (library.addJam ("Sunday", ""), 0);
    saver.rememberLoadedJam (0);
    giveLoop (0);
    giveLoop (1);
    ASSERT_TRUE (saver.save (captured(), true).wasSaved());
    ASSERT_TRUE (library.jamAudioFile ("Sunday", 1).existsAsFile());

    // Clearing changes only the looper; B.wav stays until the next save with audio. That save must
    // remove the file and reset hasB, or a later load would bring the part back.
    looper.clearPart (1);
    ASSERT_TRUE (saver.save (captured(), true).wasSaved());
    EXPECT_TRUE (library.jamAudioFile ("Sunday", 0).existsAsFile());
    EXPECT_FALSE (library.jamAudioFile ("Sunday", 1).exists());

    const auto jam = reloaded ("Sunday");
    EXPECT_TRUE (jam.hasA);
    EXPECT_FALSE (jam.hasB) << "the next start does not bring part B back";
}

TEST_F (JamTakeSaveTest, AMissingMediaFolderIsNamedAndNoFolderIsMade)
{
    const auto configured = temp / "unplugged";
    // Overrides the fixture's answer. The lambda below holds its own copy of the path, which is
    // never created on disk.
    saver.isMediaFolderMissing = [] { return true; };
    saver.configuredMediaFolder = [configured] { return configured; };
    ASSERT_EQ (library.addJam ("Sunday", ""), 0);
    saver.rememberLoadedJam (0);
    // The library's own folder for the jam is removed first, so the last check can tell whether
    // the save made it again.
    library.jamFolder ("Sunday").deleteRecursively();
    giveLoop (0);

    const auto result = saver.save (captured(), true);
    EXPECT_FALSE (result.wasSaved());
    EXPECT_EQ (result.status, "Not saved: " + configured.getFullPathName()
                              + " isn't available. Reconnect it or change the folder in Settings; your take is still here.");
    EXPECT_FALSE (library.jamFolder ("Sunday").exists());
}

TEST_F (JamTakeSaveTest, ARescueCopyKeepsTheLoopsBesideTheJamFolders)
{
    // juce::Time counts months from zero, so 11 is December and the folder name below reads 12.
    const auto when = juce::Time (2026, 11, 28, 3, 4, 5);
    EXPECT_EQ (saver.writeRescueCopy (when), juce::File()) << "nothing to keep";

    giveLoop (0);
    // Two bars, so the parts differ in length: 16000 and 32000 samples after loading, which would
    // reveal swapped files.
    giveLoop (1, 2);
    const auto first = saver.writeRescueCopy (when);
    // The same time gives the same folder name; the second copy has to move on to " (2)" instead
    // of writing into the first.
    const auto second = saver.writeRescueCopy (when);

    ASSERT_NE (first, juce::File());
    EXPECT_EQ (first.getParentDirectory(), library.jamsMediaRoot().getSiblingFile ("Recovered Jams"));
    EXPECT_EQ (first.getFileName(), "2026-12-28 03-04-05");
    EXPECT_EQ (second.getFileName(), "2026-12-28 03-04-05 (2)") << "an earlier rescue is never overwritten";

    RiffRecorder again;
    again.prepare (8000.0, 128, 2);
    ASSERT_TRUE (again.loadJamAudio (first.getChildFile ("A.wav"), first.getChildFile ("B.wav"), true, true, 0, 0, 4));
    EXPECT_EQ (again.getPartLoopLength (0), 16000);
    EXPECT_EQ (again.getPartLoopLength (1), 32000);
    EXPECT_FALSE (library.jamsFile().exists()) << "the library is not touched";
}
