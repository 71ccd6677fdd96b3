// Putting a file on a saved jam's loop and taking it off: the record, the
// jam's WAV and the looper stay in step, an import never replaces the loop
// the looper plays for another jam, and a refused write changes nothing.

#include "JamTestFiles.h"
#include "SourcesTestAudio.h"
#include "sources/JamLoopAssignment.h"
#include "sources/RiffRecorder.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace jamtest;
using Result = JamLoopAssignment::Result;

namespace
{
    // Real files in a temporary folder go through assign and clear, and the outcome is read back
    // from the library's record, the jam's folder and the looper. The fixture makes jam 0 the one
    // being played, with its part A put straight into the looper, and jam 1 one that is only
    // stored. The numbers passed to both calls are the jam and then the part, 0 for A and 1 for B;
    // the closing bool says whether the looper holds that jam. Tests of refused calls take
    // snapshots first and compare them afterwards.
    constexpr double rate = 48000.0;

    struct JamLoopAssignmentTest : public ::testing::Test
    {
        JamLoopAssignmentTest()
        {
            looper.prepare (rate, 256, 2);
            // The tests address the jams by these indexes, so the order in which they are added
            // matters.
            EXPECT_EQ (library.addJam ("Playing", ""), 0);
            EXPECT_EQ (library.addJam ("Other", ""), 1);
            // The two files differ in length, 24000 samples against 12000, and are written at the
            // looper's rate. This lets playingLength tell which of them part A holds.
            EXPECT_TRUE (sourcestest::writeWav (loopFile, sine (2, 24000, 220.0, rate), rate));
            EXPECT_TRUE (sourcestest::writeWav (playingLoop, sine (2, 12000, 880.0, rate), rate));
            EXPECT_TRUE (looper.loadPartFromFile (0, playingLoop, false));
        }

        static juce::AudioBuffer<float> sine (int channels, int samples, double hz, double sampleRate)
        {
            return sourcestest::sine (channels, samples, hz, sampleRate);
        }

        // The looper's part A as the number of samples it holds.
        int playingLength() const    { return looper.getPartRecordedLength (0); }

        static juce::MemoryBlock bytes (const juce::File& file)
        {
            juce::MemoryBlock data;
            file.loadFileAsData (data);
            return data;
        }

        // temp comes first because the paths and the library below are built from it in order of
        // declaration, and it is destroyed last.
        testsupport::TempFolder temp;
        juce::File root = temp / "library";
        RiffManager library { root };
        RiffRecorder looper;
        juce::File loopFile = temp / "Groove.wav";
        juce::File playingLoop = temp / "Playing take.wav";
    };
}

TEST_F (JamLoopAssignmentTest, AnImportForAnotherJamWritesItsWavAndLeavesThePlayingLoop)
{
    const int before = playingLength();
    ASSERT_GT (before, 0);

    EXPECT_EQ (JamLoopAssignment::assign (library, looper, 1, 1, loopFile, false), Result::done);

    EXPECT_EQ (playingLength(), before);
    // The import went to part B, which in the looper is still empty: jam 1's loop is on disk
    // alone.
    EXPECT_FALSE (looper.partHasLoop (1));

    const auto jam = *library.getJam (1);
    EXPECT_TRUE (jam.hasB);
    EXPECT_EQ (jam.audioNameB, "Groove");
    EXPECT_TRUE (jam.audioGeneration.isNotEmpty());
    EXPECT_GT (sourcestest::readWav (library.jamAudioFile ("Other", 1)).audio.getNumSamples(), 0);
    EXPECT_FALSE (library.jamAudioFile ("Other", 0).exists());

    // A second manager on the same folder has to read what was stored, so this shows the flag
    // reached the disk.
    RiffManager again (root);
    EXPECT_TRUE (again.getJam (1)->hasB);
}

TEST_F (JamLoopAssignmentTest, AnImportForTheLoadedJamPlaysAndCountsAsSaved)
{
    const int before = playingLength();
    EXPECT_EQ (JamLoopAssignment::assign (library, looper, 0, 0, loopFile, true), Result::done);

    EXPECT_NE (playingLength(), before);
    EXPECT_FALSE (looper.hasUnsavedAudio());
    EXPECT_TRUE (library.getJam (0)->hasA);
    EXPECT_GT (sourcestest::readWav (library.jamAudioFile ("Playing", 0)).audio.getNumSamples(), 0);
}

TEST_F (JamLoopAssignmentTest, AFileThatIsNoAudioChangesNothing)
{
    const auto text = temp / "notes.wav";
    writeFile (text, "not audio");
    const auto before = describe (library);
    const int playing = playingLength();

    // Tried for a stored jam and for the loaded one, because the second could also disturb the
    // looper.
    EXPECT_EQ (JamLoopAssignment::assign (library, looper, 1, 0, text, false), Result::importFailed);
    EXPECT_EQ (JamLoopAssignment::assign (library, looper, 0, 0, text, true), Result::importFailed);

    EXPECT_EQ (describe (library), before);
    EXPECT_EQ (playingLength(), playing);
    EXPECT_FALSE (library.jamAudioFile ("Other", 0).exists());
}

TEST_F (JamLoopAssignmentTest, ARefusedLibraryWriteBringsThePreviousWavBack)
{
    // The jam needs an earlier loop, and one unlike loopFile, for the WAV comparison below to show
    // that the old sound came back.
    ASSERT_EQ (JamLoopAssignment::assign (library, looper, 1, 0, playingLoop, false), Result::done);
    const auto folder = library.jamFolder ("Other");
    const auto files = tree (folder);
    const auto wav = bytes (library.jamAudioFile ("Other", 0));
    const auto before = describe (library);
    const auto jamsXml = library.jamsFile();
    const auto jamsText = jamsXml.loadFileAsString();

    // jams.xml cannot be replaced while a folder stands in its place; the WAV can still be written.
    ASSERT_TRUE (jamsXml.moveFileTo (temp / "jams.xml.kept"));
    // create makes the missing parent folder too, so this turns jams.xml into a folder with a file
    // in it.
    ASSERT_TRUE (jamsXml.getChildFile ("blocker").create());

    EXPECT_EQ (JamLoopAssignment::assign (library, looper, 1, 0, loopFile, false), Result::libraryFailed);

    EXPECT_EQ (describe (library), before);
    EXPECT_EQ (tree (folder), files);
    EXPECT_EQ (bytes (library.jamAudioFile ("Other", 0)), wav);

    ASSERT_TRUE (jamsXml.deleteRecursively());
    ASSERT_TRUE ((temp / "jams.xml.kept").moveFileTo (jamsXml));
    EXPECT_EQ (jamsXml.loadFileAsString(), jamsText);
}

TEST_F (JamLoopAssignmentTest, NoWritableDiskChangesNeitherTheRecordNorTheFolder)
{
    const auto before = describe (library);
    const auto files = tree (root);
    const int playing = playingLength();

    {
        ScopedWritesFail noWrites;
        // assign stops at the WAV and clear at the record, hence the two different results.
        EXPECT_EQ (JamLoopAssignment::assign (library, looper, 1, 0, loopFile, false), Result::writeFailed);
        EXPECT_EQ (JamLoopAssignment::clear (library, looper, 0, 0, true), Result::libraryFailed);
    }

    EXPECT_EQ (describe (library), before);
    EXPECT_EQ (tree (root), files);
    // clear was told that jam 0 is loaded, yet a refused clear must leave the looper's part A in
    // place.
    EXPECT_EQ (playingLength(), playing);
}

TEST_F (JamLoopAssignmentTest, ClearingTheLoadedJamsLoopEmptiesTheLooperSoTheJamStillLoads)
{
    ASSERT_EQ (JamLoopAssignment::assign (library, looper, 0, 0, loopFile, true), Result::done);
    ASSERT_EQ (JamLoopAssignment::assign (library, looper, 0, 1, loopFile, true), Result::done);

    EXPECT_EQ (JamLoopAssignment::clear (library, looper, 0, 1, true), Result::done);

    const auto jam = *library.getJam (0);
    EXPECT_FALSE (jam.hasB);
    EXPECT_TRUE (jam.audioNameB.isEmpty());
    EXPECT_FALSE (library.jamAudioFile ("Playing", 1).exists());
    EXPECT_TRUE (library.jamAudioFile ("Playing", 0).existsAsFile());
    EXPECT_FALSE (looper.partHasLoop (1));
    EXPECT_TRUE (looper.partHasLoop (0));

    // An empty looper loads the jam from its stored state: A has both its flag and its file, B has
    // neither.
    RiffRecorder fresh;
    fresh.prepare (rate, 256, 2);
    EXPECT_TRUE (fresh.loadJamAudio (library.jamAudioFile ("Playing", 0), library.jamAudioFile ("Playing", 1),
                                     jam.hasA, jam.hasB, 0.0, 0, 4));
}

TEST_F (JamLoopAssignmentTest, ClearingAnotherJamsLoopLeavesTheLooper)
{
    ASSERT_EQ (JamLoopAssignment::assign (library, looper, 1, 0, loopFile, false), Result::done);
    const int playing = playingLength();

    // Part A is also the part the looper is playing, but for jam 0; false keeps the clear away
    // from it.
    EXPECT_EQ (JamLoopAssignment::clear (library, looper, 1, 0, false), Result::done);

    EXPECT_FALSE (library.getJam (1)->hasA);
    EXPECT_FALSE (library.jamAudioFile ("Other", 0).exists());
    EXPECT_EQ (playingLength(), playing);
}
