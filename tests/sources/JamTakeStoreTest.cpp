// Which saved jam the looper's take belongs to, loading a jam into the
// looper, and the automatic save of the take through the save transaction.

#include "JamTestFiles.h"
#include "SourcesTestAudio.h"
#include "sources/JamRecorderExchange.h"
#include "sources/JamTakeStore.h"
#include "sources/RiffRecorder.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace jamtest;
using SaveResult = JamTakeStore::SaveResult;

namespace
{
    constexpr double rate = 48000.0;

    // Tests the store beneath the window's save: real library, real looper and a short WAV file as
    // the source of loops.
    struct JamTakeStoreTest : public ::testing::Test
    {
        // The body runs after all members are initialised, so loopFile can be used here although
        // it is declared further down. The file holds half a second of a sine, 24000 samples at
        // 48000 Hz.
        JamTakeStoreTest()
        {
            looper.prepare (rate, 256, 2);
            EXPECT_TRUE (sourcestest::writeWav (loopFile, sourcestest::sine (2, 24000, 220.0, rate), rate));
        }

        // Saves what the looper holds now, as the window would. The preset name is passed as a
        // function with its own copy of the string, and the index of the saved jam is dropped,
        // since the tests look the jam up themselves.
        SaveResult save (const juce::String& playingPreset = "Clean", bool saveAudio = true)
        {
            int index = -1;
            return takes.saveTake (captureJamFromRecorder (looper), saveAudio, [playingPreset] { return playingPreset; },
                                   nullptr, index);
        }

        testsupport::TempFolder temp;
        juce::File root = temp / "library";
        RiffManager library { root };
        RiffRecorder looper;
        // Built from library and looper, so it has to be declared after both.
        JamTakeStore takes { library, looper };
        juce::File loopFile = temp / "Groove.wav";
    };
}

TEST_F (JamTakeStoreTest, TheLoadedJamIsFoundByItsIdFirstThenByName)
{
    ASSERT_EQ (library.addJam ("First", ""), 0);
    ASSERT_EQ (library.addJam ("Second", ""), 1);

    EXPECT_EQ (takes.findLoadedJam(), -1);

    takes.rememberLoadedJam (1);
    // Only the name changes, so the remembered id still leads to index 1 even though the
    // remembered name no longer fits.
    ASSERT_EQ (library.renameJam (1, "Renamed"), 1);
    EXPECT_EQ (takes.findLoadedJam(), 1) << "a renamed jam keeps its id";
    EXPECT_EQ (library.getLastLoadedId(), library.getJam (1)->storageId);

    ASSERT_TRUE (library.deleteJam (1));
    // The new jam has the name that was remembered but an id of its own. Falling back to the name
    // here would save the take into an unrelated jam.
    ASSERT_EQ (library.addJam ("Second", ""), 1);
    EXPECT_EQ (takes.findLoadedJam(), -1) << "the id names no jam, though a jam has the name";

    takes.rememberLoadedJam (-1);
    EXPECT_EQ (takes.findLoadedJam(), -1);
}

TEST_F (JamTakeStoreTest, ANewJamTakesTheLowestFreeNumber)
{
    ASSERT_GE (library.addJam ("Jam 1", ""), 0);
    ASSERT_GE (library.addJam ("Jam 3", ""), 0);
    // Only computes the name: 1 and 3 are taken, so 2 is the lowest free number.
    EXPECT_EQ (JamTakeStore::nextFreeJamName (library), "Jam 2");
}

TEST_F (JamTakeStoreTest, TheFirstSaveMakesAJamLinkedToThePlayingPresetAndLaterSavesKeepTheLink)
{
    ASSERT_TRUE (looper.loadPartFromFile (0, loopFile, true));

    EXPECT_EQ (save ("Clean"), SaveResult::saved);

    ASSERT_EQ (library.getNumJams(), 1);
    auto jam = *library.getJam (0);
    EXPECT_EQ (jam.name, "Jam 1");
    EXPECT_EQ (jam.preset, "Clean");
    EXPECT_TRUE (jam.hasA);
    EXPECT_FALSE (jam.hasB);
    EXPECT_TRUE (jam.audioGeneration.isNotEmpty());
    EXPECT_TRUE (library.jamAudioFile ("Jam 1", 0).existsAsFile());
    EXPECT_FALSE (looper.hasUnsavedAudio());
    EXPECT_EQ (takes.findLoadedJam(), 0);

    const auto generation = jam.audioGeneration;
    // saveAudio is false, so only the settings are written. The generation must stay, because it
    // has to go on naming the files already on disk.
    EXPECT_EQ (save ("Lead", false), SaveResult::saved);
    jam = *library.getJam (0);
    EXPECT_EQ (jam.preset, "Clean");
    EXPECT_EQ (jam.audioGeneration, generation) << "settings alone keep the audio's generation";
    EXPECT_EQ (library.getNumJams(), 1);

    RiffManager again (root);
    EXPECT_EQ (again.getLastLoadedName(), "Jam 1");
    EXPECT_TRUE (again.getJam (0)->hasA);
}

TEST_F (JamTakeStoreTest, AFailedSaveKeepsThePreviousFilesAndRecord)
{
    ASSERT_TRUE (looper.loadPartFromFile (0, loopFile, true));
    ASSERT_EQ (save(), SaveResult::saved);
    // The first save stored part A alone. This adds a part B that exists only in the looper, so
    // the failed save has both something to protect on disk and something to keep in memory.
    ASSERT_TRUE (looper.loadPartFromFile (1, loopFile, true));

    // Two pictures, because a failure could leave traces in either: the library's records in
    // memory, and the files under its root by name and size.
    const auto before = describe (library);
    const auto files = tree (root);

    {
        ScopedWritesFail noWrites;
        EXPECT_EQ (save(), SaveResult::failed);
    }

    EXPECT_EQ (describe (library), before);
    EXPECT_EQ (tree (root), files);
    EXPECT_TRUE (looper.partHasLoop (1)) << "the take stays";
    EXPECT_TRUE (looper.hasUnsavedAudio());
}

TEST_F (JamTakeStoreTest, LoadingNeedsEveryLoopAndElseKeepsTheTake)
{
    ASSERT_EQ (library.addJam ("Song", ""), 0);
    ASSERT_TRUE (library.jamFolder ("Song").createDirectory());
    ASSERT_TRUE (loopFile.copyFileTo (library.jamAudioFile ("Song", 0)));

    auto jam = *library.getJam (0);
    // The record claims both loops while only A.wav was copied, so loading has to fail on part B.
    jam.hasA = jam.hasB = true;
    jam.hasSetup = true;
    jam.bpm = 90.0;
    ASSERT_TRUE (library.updateJam (0, jam));

    // Gives the looper a take of its own. Its length and tempo are noted so a partial load, such
    // as A replaced before B turns out to be missing, would show.
    ASSERT_TRUE (looper.loadPartFromFile (0, loopFile, false));
    const int held = looper.getPartRecordedLength (0);
    const double tempo = looper.getBpm();

    EXPECT_FALSE (takes.loadLoops (*library.getJam (0))) << "B.wav is missing";
    EXPECT_EQ (looper.getPartRecordedLength (0), held);
    EXPECT_EQ (looper.getBpm(), tempo);

    // Now the record matches the files, so the same jam loads: the tempo moves to 90 and part B
    // ends up empty.
    jam.hasB = false;
    ASSERT_TRUE (library.updateJam (0, jam));
    EXPECT_TRUE (takes.loadLoops (*library.getJam (0)));
    EXPECT_EQ (looper.getBpm(), 90.0);
    EXPECT_TRUE (looper.partHasLoop (0));
    EXPECT_FALSE (looper.partHasLoop (1));

    // 150 is stored but hasSetup says it doesn't count, so the looper must stay at the 90 left by
    // the load before.
    jam.hasSetup = false;
    jam.bpm = 150.0;
    ASSERT_TRUE (library.updateJam (0, jam));
    EXPECT_TRUE (takes.loadLoops (*library.getJam (0)));
    EXPECT_EQ (looper.getBpm(), 90.0) << "a jam without a stored setup keeps the tempo";
}
