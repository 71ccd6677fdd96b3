// Loading backing tracks on loader threads: publishing, errors, cancelled and
// queued loads, the memory budget and the bounded wait for loaders at destruction.

#include "sources/PracticePlayer.h"
#include "sources/TrackRenderer.h"
#include "SourcesTestAudio.h"
#include "support/TestSupport.h"
#include <gtest/gtest.h>
#include <future>

using namespace testsupport;
using namespace sourcestest;

namespace
{
const juce::String unreadable = "Could not read this audio file. Relink a WAV or another supported audio file.";
const juce::String tooLong = "This file is too long. Import a track under 20 minutes (64 million samples).";
const juce::String undecodable = "The audio file could not be decoded.";
const juce::String noMemory = "Not enough memory to load this track.";

// A reader of made-up audio: a ramp, optionally failing its reads.
class SyntheticReader : public juce::AudioFormatReader
{
public:
    SyntheticReader (juce::int64 length, double rate, bool failReads, std::atomic<int>& liveCount)
        : juce::AudioFormatReader (nullptr, "Synthetic"), fail (failReads), live (liveCount)
    {
        sampleRate = rate;
        bitsPerSample = 32;
        lengthInSamples = length;
        numChannels = 2;
        usesFloatingPointData = true;
        ++live;
    }

    ~SyntheticReader() override { --live; }

    bool readSamples (int* const* dest, int numDest, int offset, juce::int64 start, int count) override
    {
        for (int ch = 0; ch < numDest; ++ch)
            if (dest[ch] != nullptr)
                for (int i = 0; i < count; ++i)
                    reinterpret_cast<float*> (dest[ch])[offset + i] = (float) ((start + i) % 1000) / 1000.0f;

        return ! fail;
    }

private:
    const bool fail;
    std::atomic<int>& live;
};

// Reader factory whose readers are described by the file name:
// "<seconds>s", "<seconds>s-bad" (reads fail) or "<samples>n@<rate>".
// Calls wait at the gate while it is closed.
struct SyntheticFiles
{
    juce::WaitableEvent gate { true };
    std::atomic<int> calls { 0 };
    std::atomic<int> finished { 0 };
    std::atomic<int> liveReaders { 0 };

    SyntheticFiles() { gate.signal(); }

    PracticePlayer::ReaderFactory factory()
    {
        return [this] (const juce::File& file) -> std::unique_ptr<juce::AudioFormatReader>
        {
            ++calls;
            gate.wait (-1);
            const auto name = file.getFileName();
            std::unique_ptr<juce::AudioFormatReader> reader;

            if (name.contains ("n@"))
                reader = std::make_unique<SyntheticReader> (name.upToFirstOccurrenceOf ("n@", false, false).getLargeIntValue(),
                                                            name.fromFirstOccurrenceOf ("n@", false, false).getDoubleValue(),
                                                            false, liveReaders);
            else
                reader = std::make_unique<SyntheticReader> ((juce::int64) (name.getDoubleValue() * 44100.0), 44100.0,
                                                            name.endsWith ("-bad"), liveReaders);
            ++finished;
            return reader;
        };
    }
};

bool waitForLoad (PracticePlayer& player)
{
    return pumpUntil ([&] { player.pollLoad(); return ! player.isLoading(); }, 60000);
}

// A player on made-up files whose opening waits at a closed gate.
class PracticePlayerGatedLoading : public ::testing::Test
{
protected:
    void SetUp() override { synthetic.gate.reset(); }
    void TearDown() override { synthetic.gate.signal(); }

    // Loads and waits until the job's thread has reached the gate.
    void loadHeld (const juce::String& name)
    {
        const int before = synthetic.calls.load();
        player.load (temp / name, 1.0, 0);
        ASSERT_TRUE (pumpUntil ([&] { return synthetic.calls.load() == before + 1; }, 10000));
    }

    // Every reader is gone and nothing more is published.
    void expectQuietAfterwards()
    {
        ASSERT_TRUE (pumpUntil ([&] { player.pollLoad(); return synthetic.liveReaders.load() == 0; }, 10000));
        pump (100);
        EXPECT_FALSE (player.pollLoad());
    }

    TempFolder temp;
    SyntheticFiles synthetic;
    PracticePlayer player { synthetic.factory() };
};
}

TEST (PracticePlayerLoading, LoadsAFileInTheBackgroundAndHandsItToTheAudioThread)
{
    TempFolder temp;
    const auto file = temp / "track.wav";
    ASSERT_TRUE (writeWav (file, sine (1, 44100, 440.0, 44100.0), 44100.0, 16));

    PracticePlayer player;
    player.load (file, 0.8, 2);
    EXPECT_TRUE (player.isLoading());
    ASSERT_TRUE (waitForLoad (player));

    EXPECT_EQ (player.getLastError(), juce::String());
    EXPECT_DOUBLE_EQ (player.getDurationSeconds(), 1.0);

    player.prepare (44100.0, 512, 2);
    player.setGain (1.0f);
    player.setPlaying (true);
    juce::AudioBuffer<float> out (2, 512);
    out.clear();
    player.render (out.getArrayOfWritePointers(), 2, 512, nullptr);
    EXPECT_GT (out.getMagnitude (0, 0, 512), 0.1f);
    // A mono file plays on both channels.
    for (int i = 0; i < 512; ++i)
        ASSERT_EQ (out.getSample (0, i), out.getSample (1, i));
}

TEST (PracticePlayerLoading, FailuresPublishAnEmptyTrackWithTheirText)
{
    TempFolder temp;
    const auto garbage = temp / "garbage.wav";
    garbage.replaceWithText ("this is not audio at all");
    const auto empty = temp / "empty.wav";
    ASSERT_TRUE (writeWav (empty, juce::AudioBuffer<float> (2, 0), 44100.0));
    const auto good = temp / "good.wav";
    ASSERT_TRUE (writeWav (good, sine (2, 4410, 440.0, 44100.0), 44100.0));
    // Frames wider than JUCE's read buffer, on which its reader never returns.
    const auto wide = temp / "wide.wav";
    ASSERT_TRUE (writeWav (wide, sine (1500, 16, 440.0, 44100.0), 44100.0));

    SyntheticFiles synthetic;
    struct Case { juce::File file; bool viaSynthetic; juce::String error; };
    const Case cases[] = {
        { temp / "missing.wav", false, unreadable },
        { garbage, false, unreadable },
        { empty, false, unreadable },
        { wide, false, unreadable },
        { temp / "0n@44100", true, unreadable },
        { temp / "10n@0", true, unreadable },
        { temp / "2s-bad", true, undecodable },
        { temp / "1201s", true, tooLong },                 // over 20 minutes
        { temp / "64000001n@96000", true, tooLong },        // over 64 million samples
    };

    PracticePlayer plain;
    PracticePlayer fake (synthetic.factory());

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.file.getFileName());
        auto& player = c.viaSynthetic ? fake : plain;

        // A working track first, so the failure has something to replace.
        player.load (c.viaSynthetic ? temp / "0.1s" : good, 1.0, 0);
        ASSERT_TRUE (waitForLoad (player));
        ASSERT_GT (player.getDurationSeconds(), 0.0);

        player.load (c.file, 1.0, 0);
        EXPECT_DOUBLE_EQ (player.getDurationSeconds(), 0.0);
        ASSERT_TRUE (waitForLoad (player));
        EXPECT_EQ (player.getLastError(), c.error);
        EXPECT_DOUBLE_EQ (player.getDurationSeconds(), 0.0);
    }
}

TEST (PracticePlayerLoading, RefusesTracksBeyondTheMemoryBudgetBeforeAllocating)
{
    SyntheticFiles synthetic;
    const juce::File file ("/nonexistent/600s");

    // The player's budget: a ten-minute track at half tempo does not fit in 64 MiB.
    PracticePlayer player (synthetic.factory(), 64 * 1024 * 1024);
    player.load (file, 0.5, 0);
    ASSERT_TRUE (waitForLoad (player));
    EXPECT_EQ (player.getLastError(), noMemory);
    EXPECT_DOUBLE_EQ (player.getDurationSeconds(), 0.0);

    // The job itself: exactly the peak fits, one byte less does not, and the
    // reservation is returned afterwards.
    const juce::File shortFile ("/nonexistent/3s");
    const auto peak = TrackRenderer::peakBytes ((juce::int64) (3 * 44100.0), 0.9, 4);
    const std::atomic<bool> cancel { false };
    const auto factory = synthetic.factory();

    PracticePlayer::MemoryBudget enough (peak);
    auto track = PracticePlayer::decodeAndRender (shortFile, 0.9, 4, cancel, factory, enough);
    ASSERT_NE (track, nullptr);
    EXPECT_EQ (track->error, juce::String());
    EXPECT_EQ (track->audio.getNumSamples(), (int) (3 * 44100.0 / 0.9));
    EXPECT_EQ (enough.getReserved(), 0);

    PracticePlayer::MemoryBudget tooSmall (peak - 1);
    track = PracticePlayer::decodeAndRender (shortFile, 0.9, 4, cancel, factory, tooSmall);
    ASSERT_NE (track, nullptr);
    EXPECT_EQ (track->error, noMemory);
    EXPECT_EQ (track->audio.getNumSamples(), 0);

    // Memory a running job holds counts against the next one.
    PracticePlayer::MemoryBudget shared (peak + peak / 2);
    ASSERT_TRUE (shared.tryReserve (peak));
    EXPECT_EQ (PracticePlayer::decodeAndRender (shortFile, 0.9, 4, cancel, factory, shared)->error, noMemory);
    shared.release (peak);
    EXPECT_EQ (PracticePlayer::decodeAndRender (shortFile, 0.9, 4, cancel, factory, shared)->error, juce::String());
    EXPECT_GT (PracticePlayer::MemoryBudget::defaultLimit(), 0);
    EXPECT_LE (PracticePlayer::MemoryBudget::defaultLimit(), (juce::int64) 3 * 1024 * 1024 * 1024);
}

TEST_F (PracticePlayerGatedLoading, CancelledLoadsAreNeverPublishedAndAFourthWaitsForAThread)
{
    // Three loads whose jobs hang in opening the file; each new load cancels
    // and retires the one before.
    loadHeld ("1s");
    loadHeld ("2s");
    loadHeld ("3s");

    // The fourth request waits: three cancelled jobs are still running.
    player.load (temp / "4s", 1.0, 0);
    pump (100);
    EXPECT_FALSE (player.pollLoad());
    EXPECT_TRUE (player.isLoading());
    EXPECT_EQ (synthetic.calls.load(), 3);

    synthetic.gate.signal();
    ASSERT_TRUE (waitForLoad (player));
    EXPECT_EQ (synthetic.calls.load(), 4);
    EXPECT_EQ (player.getLastError(), juce::String());
    EXPECT_DOUBLE_EQ (player.getDurationSeconds(), 4.0);

    // Nothing of the cancelled jobs arrives later.
    expectQuietAfterwards();
    EXPECT_DOUBLE_EQ (player.getDurationSeconds(), 4.0);
}

TEST_F (PracticePlayerGatedLoading, UnloadDuringALoadPublishesNothing)
{
    loadHeld ("2s");
    player.unload();
    EXPECT_FALSE (player.isLoading());

    synthetic.gate.signal();
    ASSERT_TRUE (pumpUntil ([&] { return synthetic.finished.load() == 1; }, 10000));
    expectQuietAfterwards();
    EXPECT_DOUBLE_EQ (player.getDurationSeconds(), 0.0);
    EXPECT_EQ (player.getLastError(), juce::String());

    player.prepare (44100.0, 128, 2);
    player.setPlaying (true);
    juce::AudioBuffer<float> out (2, 128);
    out.clear();
    player.render (out.getArrayOfWritePointers(), 2, 128, nullptr);
    EXPECT_EQ (out.getMagnitude (0, 128), 0.0f);
}

TEST (PracticePlayerLoading, DestructionDoesNotWaitForAReaderStuckInIo)
{
    TempFolder temp;
    SyntheticFiles synthetic;
    auto player = std::make_unique<PracticePlayer> (synthetic.factory());

    // A reader that does not return from opening its file until the gate opens.
    synthetic.gate.reset();
    player->load (temp / "5s", 1.0, 0);
    ASSERT_TRUE (pumpUntil ([&] { return synthetic.calls.load() == 1; }, 10000));

    auto destroyed = std::async (std::launch::async, [&] { player.reset(); });
    const bool returned = destroyed.wait_for (std::chrono::seconds (60)) == std::future_status::ready;
    EXPECT_TRUE (returned) << "the destructor waited for a reader stuck in I/O";
    EXPECT_EQ (synthetic.finished.load(), 0) << "the reader was still stuck when the player was gone";

    // The loader thread ends on its own once its reader returns.
    synthetic.gate.signal();
    destroyed.wait();
    EXPECT_TRUE (pumpUntil ([&] { return synthetic.finished.load() == 1 && synthetic.liveReaders.load() == 0; }, 30000));
}
