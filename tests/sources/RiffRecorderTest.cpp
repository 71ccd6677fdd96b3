// The jam looper driven offline the way the engine drives it: takes, overdub
// passes, REC NEXT, undo and song order, checked sample by sample against the
// input that went in, at several tempos, rates and block sizes.

#include "JamRig.h"
#include "sources/BandLimitedResampler.h"
#include "sources/BeatCatalog.h"
#include "support/BeatJson.h"
#include <gtest/gtest.h>
#include <atomic>
#include <thread>

using jamtest::Rig;
using jamtest::signalAt;

namespace
{
// Loops heard at full level and no drums, so the output is the loops alone.
void plainLoops (Rig& rig)
{
    // A fresh recorder plays loops at -8 dB, as SettingsAreStoredClamped checks. At 0 dB the gain
    // is 1, so the output can be compared with the part's buffer by exact equality instead of with
    // a tolerance.
    rig.jam.setLoopLevelDb (0.0f);
    rig.jam.setPartDrums (0, false);
    rig.jam.setPartDrums (1, false);
}

// Samples of a part equal to the input from a start sample on.
::testing::AssertionResult partHoldsInput (Rig& rig, int part, juce::int64 start, int length)
{
    for (int c = 0; c < 2; ++c)
    {
        const float* samples = rig.jam.getPartSamples (part, c);
        // Equality is exact because a take stores the input samples unscaled. The start is an
        // absolute sample count on the rig's clock, so a take that begins even one sample early or
        // late fails at its first differing sample.
        for (int k = 0; k < length; ++k)
            if (samples[k] != signalAt (start + k, c))
                return ::testing::AssertionFailure() << "part " << part << " channel " << c << " sample " << k
                                                     << " holds " << samples[k] << ", input " << signalAt (start + k, c);
    }
    return ::testing::AssertionSuccess();
}

// The output from a sample on equals a part (or a copy of one).
::testing::AssertionResult outputPlays (Rig& rig, juce::int64 from, const float* left, const float* right, int length)
{
    // The caller must have run the rig past from + length first, since this reads the recorded
    // output and renders nothing itself. Positions in rig.out use the same clock as rig.now.
    for (int k = 0; k < length; ++k)
    {
        const float l = rig.out.getSample (0, (int) (from + k)), r = rig.out.getSample (1, (int) (from + k));
        if (l != left[k] || r != right[k])
            return ::testing::AssertionFailure() << "output sample " << from + k << " is " << l << "/" << r
                                                 << ", part sample " << k << " " << left[k] << "/" << right[k];
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult outputSilent (Rig& rig, juce::int64 from, juce::int64 to)
{
    for (auto t = from; t < to; ++t)
        for (int c = 0; c < 2; ++c)
            if (rig.out.getSample (c, (int) t) != 0.0f)
                return ::testing::AssertionFailure() << "output sample " << t << " is " << rig.out.getSample (c, (int) t);
    return ::testing::AssertionSuccess();
}

std::vector<float> copyOf (const float* samples, int length)
{
    // getPartSamples points into the live part buffer, which a later dub or take changes, so tests
    // that compare before and after need this copy. The braces pick the vector's iterator-range
    // constructor, as pointers cannot become float elements.
    return { samples, samples + length };
}

// Records A (bars) from stop on signal, with the input loud from the start.
juce::int64 recordA (Rig& rig, int bars)
{
    rig.jam.setPartBars (0, bars);
    // EXPECT is used here because the ASSERT macros return without a value and so do not compile
    // in a function that returns one.
    EXPECT_TRUE (rig.jam.record());
    EXPECT_EQ (rig.jam.getState(), JamState::waitingForSignal);
    const auto start = rig.now;
    // The limit is the take's own duration plus one second: 2 bars at 120 BPM give 2 * 4 * 60 /
    // 120 + 1 = 5 s. On return the take is complete and its loop is already playing, not stopped.
    EXPECT_TRUE (rig.runUntilState (JamState::playing, bars * 4.0 * 60.0 / rig.transport.getBpm() + 1.0));
    return start;
}
}

TEST (RiffRecorder, SettingsAreStoredClamped)
{
    RiffRecorder jam;
    jam.prepare (48000.0, 128, 2);

    // Bars are held to 1..12, the count-in to 0..2 bars and the drum level to -40..6 dB. An
    // out-of-range value is stored as the nearest limit rather than ignored, so the getters show
    // what is really in force.
    jam.setPartBars (0, 0);
    EXPECT_EQ (jam.getPartBars (0), 1);
    jam.setPartBars (0, 20);
    EXPECT_EQ (jam.getPartBars (0), 12);

    jam.setCountInBars (5);
    EXPECT_EQ (jam.getCountInBars(), 2);
    jam.setCountInBars (-1);
    EXPECT_EQ (jam.getCountInBars(), 0);

    jam.setDrumLevelDb (-60.0f);
    EXPECT_FLOAT_EQ (jam.getDrumLevelDb(), -40.0f);
    jam.setDrumLevelDb (12.0f);
    EXPECT_FLOAT_EQ (jam.getDrumLevelDb(), 6.0f);
    EXPECT_NEAR (jam.getLoopLevelDb(), -8.0f, 1.0e-4f);

    // These are the values of a new recorder: part 0 is armed and part 1 is not, and the two parts
    // start on different styles. An unrecorded part reports a fill fraction of 1, not 0.
    EXPECT_EQ (jam.getPartFillFraction (0), 1.0f);
    EXPECT_TRUE (jam.isPartArmed (0));
    EXPECT_FALSE (jam.isPartArmed (1));
    EXPECT_EQ (jam.getPartStyle (0), 0);
    EXPECT_EQ (jam.getPartStyle (1), 1);

    jam.setTwoParts (false);
    // With two parts switched off, arming the second is dropped without an error, so a caller has
    // to read the flag back to learn that nothing happened.
    jam.setPartArmed (1, true);
    EXPECT_FALSE (jam.isPartArmed (1));
}

TEST (RiffRecorder, CommandsRefuseWhatTheyCannotDo)
{
    Rig rig (48000.0, 128);
    plainLoops (rig);

    // Nothing to play: drums off, or in LOOPER mode, play() changes nothing.
    EXPECT_FALSE (rig.jam.play());
    EXPECT_EQ (rig.jam.getState(), JamState::idle);

    // Drums alone are enough for play(), but not in LOOPER mode. The same call is tried in both
    // modes with nothing else changed, so the mode is what makes the difference.
    rig.jam.setPartDrums (0, true);
    ASSERT_TRUE (rig.jam.setLooperMode (true, 0.0));
    EXPECT_FALSE (rig.jam.play());
    ASSERT_TRUE (rig.jam.setLooperMode (false, 0.0));
    EXPECT_TRUE (rig.jam.play());
    EXPECT_TRUE (rig.jam.isDrumsOnlyPlaying());
    ASSERT_TRUE (rig.jam.stop());
    rig.jam.setPartDrums (0, false);

    // A full part is never overwritten by REC.
    recordA (rig, 1);
    ASSERT_TRUE (rig.jam.stop());
    // The copy is taken before REC is tried again. The refusal is checked twice: by the return
    // value, and by running another second of loud input and finding the loop unchanged, which
    // would expose a take that started later in the audio pass.
    const auto before = copyOf (rig.jam.getPartSamples (0, 0), rig.jam.getPartLoopLength (0));
    EXPECT_FALSE (rig.jam.record());
    EXPECT_EQ (rig.jam.getState(), JamState::idle);
    rig.run (48000);
    EXPECT_EQ (copyOf (rig.jam.getPartSamples (0, 0), rig.jam.getPartLoopLength (0)), before);

    // While recording, the beat and the parts stay as they are.
    rig.jam.setPartArmed (1, true);
    // Arming the empty part B is what lets REC succeed here, as A is full. No block is run
    // afterwards, so the refusals below hold from the moment record() returns, not just once
    // samples are being stored.
    ASSERT_TRUE (rig.jam.record());
    EXPECT_EQ (rig.jam.setPartBeat (0, {}), "Stop recording before changing the beat.");
    EXPECT_FALSE (rig.jam.clearAll());
    EXPECT_FALSE (rig.jam.seek (0, 0.5));
    // The part number is checked before the recording state, so an invalid part gets its own
    // message even during a take. For a valid part the recording message comes back whatever the
    // beat text is.
    EXPECT_EQ (rig.jam.setPartBeat (2, {}), "Invalid Jam part.");
    EXPECT_EQ (rig.jam.setPartBeat (0, "{}"), "Stop recording before changing the beat.");
}

TEST (RiffRecorder, ACommandThatCannotGetPastTheAudioPassChangesNothing)
{
    RiffRecorder jam;
    jam.prepare (48000.0, 128, 2);

    auto kick = testsupport::silentGrid();
    kick[0][0] = 100;
    const auto beat = testsupport::beatJson (kick, testsupport::silentGrid(), 0.0, 4, "T");

    // Both flags are captured by reference and used by two threads, so they are atomic and must
    // outlive the join below. One says that the pass has been entered, the other lets it end.
    std::atomic<bool> inside { false }, release { false };

    // An audio pass that stays inside for as long as the test says.
    std::thread audio ([&]
    {
        // The pass lasts as long as this object lives, so the loop below keeps it open until
        // release is set. The flag takes its value from the pass itself, so the main thread goes
        // on only once the pass has really been entered.
        RiffRecorder::AudioPass pass (jam);
        inside = (bool) pass;
        while (! release.load())
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
    });

    while (! inside.load())
        std::this_thread::yield();

    const auto started = juce::Time::getMillisecondCounterHiRes();
    EXPECT_EQ (jam.setPartBeat (0, beat), RiffRecorder::busyMessage);
    // The command does not give up at once: it waits at least 250 ms for the pass to end before it
    // returns the busy message. The checks after it make sure that a refused command left neither
    // the beat nor the play mode half changed.
    EXPECT_GE (juce::Time::getMillisecondCounterHiRes() - started, 250.0);
    EXPECT_TRUE (jam.getPartBeatJson (0).isEmpty());
    EXPECT_FALSE (jam.setPlayMode (2));
    EXPECT_EQ (jam.getPlayMode(), 0);

    // Release has to come before join, because the audio thread leaves its loop only on this flag.
    release = true;
    audio.join();

    // While the device runs, a command waits for the audio thread to take it
    // at the start of a block; a device that does not call back takes none.
    jam.setAudioThreadRunning (true);
    EXPECT_EQ (jam.setPartBeat (0, beat), RiffRecorder::busyMessage);
    EXPECT_FALSE (jam.setPlayMode (2));

    std::atomic<bool> running { true };
    // This thread stands in for a running device. A block of 128 samples lasts about 2.7 ms at 48
    // kHz, but here blocks follow each other after about 0.5 ms, so a waiting command soon meets
    // the start of one.
    std::thread device ([&]
    {
        juce::AudioBuffer<float> block (2, 128);
        block.clear();
        while (running.load())
        {
            jam.processInput (block.getArrayOfReadPointers(), 2, 128, nullptr);
            jam.render (block.getArrayOfWritePointers(), 2, 128, nullptr);
            std::this_thread::sleep_for (std::chrono::microseconds (500));
        }
    });

    EXPECT_TRUE (jam.setPlayMode (2));
    EXPECT_EQ (jam.getPlayMode(), 2);
    EXPECT_TRUE (jam.setPartBeat (0, beat).isEmpty());
    running = false;
    // The callbacks end before the running flag is cleared. After that no block start is needed to
    // take a command, so the next setPartBeat succeeds with no device thread at all.
    device.join();
    jam.setAudioThreadRunning (false);

    EXPECT_TRUE (jam.setPartBeat (0, beat).isEmpty());
    EXPECT_EQ (jam.getPartBeatTitle (0), "T");
    // Choosing a style replaces a loaded beat: the part's JSON becomes empty, so the beat set just
    // above is gone and style 12 is what plays.
    EXPECT_TRUE (jam.setPartStyle (0, 12));
    EXPECT_TRUE (jam.getPartBeatJson (0).isEmpty());
    EXPECT_EQ (jam.getPartStyle (0), 12);
}

TEST (RiffRecorder, SyncTakeStartsOnTheDownbeatAfterTheCountInAndLoopsOnItsBars)
{
    struct Case { double rate; int block; double bpm; int bars; };
    // Apart from 120 BPM at 48 kHz, the tempos include beats that are not a whole number of
    // samples, such as 60 * 48000 / 137 = 21021.9. Together with different block sizes, this makes
    // takes start and end inside blocks.
    const Case cases[] = {
        { 48000.0, 128, 120.0, 2 },
        { 48000.0, 100, 137.0, 1 },
        { 44100.0, 128, 97.0, 2 },
        { 44100.0, 256, 180.0, 3 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.rate) + " Hz, " + juce::String (c.block) + " samples, " + juce::String (c.bpm) + " BPM");
        Rig rig (c.rate, c.block, c.bpm);
        plainLoops (rig);
        rig.jam.setCountInBars (1);
        rig.jam.setPartBars (0, c.bars);

        ASSERT_TRUE (rig.jam.record());
        EXPECT_EQ (rig.jam.getState(), JamState::countingIn);
        const auto anchor = rig.now;
        const double beat = 60.0 * c.rate / c.bpm;

        ASSERT_TRUE (rig.runUntilState (JamState::recording, 10.0));
        // The take starts on the fifth beat counted from the first block.
        const auto takeStart = anchor + std::llround (4.0 * beat);
        // The start is rounded but the length is cut down. At 137 BPM and 48 kHz a bar is 84087.59
        // samples, so the take starts 84088 samples after the anchor and holds 84087. Using one
        // rule for both would be off by a sample.
        const int length = (int) (60.0 / c.bpm * 4 * c.bars * c.rate);
        EXPECT_EQ (rig.jam.getPartBars (0), c.bars);

        ASSERT_TRUE (rig.runUntilState (JamState::playing, c.bars * 4 * 60.0 / c.bpm + 1.0));
        EXPECT_EQ (rig.jam.getPartRecordedLength (0), length);
        EXPECT_EQ (rig.jam.getPartLoopLength (0), length);
        EXPECT_TRUE (partHoldsInput (rig, 0, takeStart, length));

        // Each block reports to the metronome how many of its samples lay in
        // the count-in: all of them until the take's block.
        juce::int64 counted = 0;
        // An offset below zero marks a block with no count-in, and the loop stops at the first
        // one. For 84088 samples in blocks of 100 that is 840 full blocks and one that reports 88.
        size_t blocks = 0;
        for (; blocks < rig.countInOffsets.size() && rig.countInOffsets[blocks] >= 0; ++blocks)
            counted += rig.countInOffsets[blocks];
        EXPECT_EQ (counted, takeStart - anchor);
        EXPECT_EQ (rig.countInOffsets[0], c.block);
        // The extra one allows for the take's own block, which reports the samples before the
        // downbeat, or possibly 0 when the downbeat falls exactly on a block edge.
        EXPECT_LE (blocks, (size_t) ((takeStart - anchor) / c.block + 1));

        // Nothing is heard until the loop plays, from the sample the take ended.
        rig.run (2 * length + c.block);
        EXPECT_TRUE (outputSilent (rig, 0, takeStart + length));
        const auto* left = rig.jam.getPartSamples (0, 0);
        const auto* right = rig.jam.getPartSamples (0, 1);
        EXPECT_TRUE (outputPlays (rig, takeStart + length, left, right, length));
        EXPECT_TRUE (outputPlays (rig, takeStart + 2 * length, left, right, length));
    }
}

TEST (RiffRecorder, SignalWaitStartsAtTheFirstLoudSample)
{
    Rig rig (48000.0, 128);
    plainLoops (rig);
    // Sample 5037 lies 45 samples into the block that starts at 4992, so a take that began at a
    // block edge would fail this test.
    const juce::int64 loudAt = 5000 + 37;
    rig.input = [&] (juce::int64 t, int c) { return t < loudAt ? (c == 0 ? 0.0119f : -0.0119f) : t == loudAt ? 0.012f : signalAt (t, c); };
    rig.jam.setPartBars (0, 1);

    ASSERT_TRUE (rig.jam.record());
    // This runs 4992 samples, exactly the blocks before the loud one. The quiet input sits at
    // 0.0119 in one channel and -0.0119 in the other, just under the level that starts a take, so
    // the recorder must still be waiting.
    rig.run (loudAt - loudAt % 128);
    EXPECT_EQ (rig.jam.getState(), JamState::waitingForSignal);
    ASSERT_TRUE (rig.runUntilState (JamState::playing, 3.0));

    // The sample that triggers the take is its first sample. A level of exactly 0.012 is enough,
    // and nothing from before it is kept.
    EXPECT_EQ (rig.jam.getPartSamples (0, 0)[0], 0.012f);
    const auto* left = rig.jam.getPartSamples (0, 0);
    // A bar at this tempo is 96000 samples. ASSERT stops at the first mismatch, where EXPECT could
    // print one failure for each sample.
    for (int k = 1; k < 96000; ++k)
        ASSERT_EQ (left[k], signalAt (loudAt + k, 0)) << k;
}

TEST (RiffRecorder, OverdubSumsIntoTheLoopWhileTheLoopAsItWasIsHeard)
{
    for (const bool pending : { false, true })
    {
        SCOPED_TRACE (pending ? "pending until the loop end" : "from the loop top");
        Rig rig (48000.0, 96);
        plainLoops (rig);
        rig.jam.setPartBars (0, 1);
        const auto takeStart = recordA (rig, 1);
        const int length = rig.jam.getPartLoopLength (0);
        // The pass overwrites the part, so both channels are copied first. They serve twice: as
        // one term of the expected sum, and as what must be heard while the pass runs.
        const auto original = copyOf (rig.jam.getPartSamples (0, 0), length);
        const auto originalRight = copyOf (rig.jam.getPartSamples (0, 1), length);
        juce::ignoreUnused (takeStart);

        juce::int64 passStart;

        if (pending)
        {
            // This moves playback away from the loop's top, so the dub cannot start at once and
            // stays pending. The loop is one bar long, and the rest of that bar counts as a full
            // bar to wait.
            rig.run (10000);
            ASSERT_TRUE (rig.jam.dub());
            EXPECT_TRUE (rig.jam.isDubPending());
            EXPECT_EQ (rig.jam.getPendingPart(), 0);
            EXPECT_EQ (rig.jam.barsUntilPending(), 1);
            // The loop started where the take ended; its end lies 96000 samples on.
            passStart = rig.now - (rig.now - (takeStart + length)) % length + length;
        }
        else
        {
            // Stopping and playing again puts the loop at its top with no block run since. That is
            // the one moment at which dub() goes straight to overdubbing instead of leaving the
            // pass pending.
            ASSERT_TRUE (rig.jam.stop());
            ASSERT_TRUE (rig.jam.play());
            ASSERT_TRUE (rig.jam.dub());
            EXPECT_EQ (rig.jam.getState(), JamState::overdubbing);
            passStart = rig.now;
        }

        // A louder input for the pass: the sum goes beyond full scale.
        rig.input = [] (juce::int64 t, int c) { return 1.2f * signalAt (t, c) + 0.5f; };
        // The start and the end of the pass are awaited in turn, so the buffer is read only once
        // the whole layer has been summed in.
        ASSERT_TRUE (rig.runUntilState (JamState::overdubbing, 3.0));
        ASSERT_TRUE (rig.runUntilState (JamState::playing, 3.0));
        rig.run (length + 96);

        const float* left = rig.jam.getPartSamples (0, 0);
        const float* right = rig.jam.getPartSamples (0, 1);
        for (int k = 0; k < length; ++k)
        {
            const float inL = 1.2f * signalAt (passStart + k, 0) + 0.5f, inR = 1.2f * signalAt (passStart + k, 1) + 0.5f;
            // The sum is limited to ±1.5, not to full scale: an input of 1.1 over a stored 0.6
            // gives 1.5 instead of 1.7, while 1.3 is kept as it is. Quieter sums must match
            // exactly, with no gain applied to either layer.
            ASSERT_EQ (left[k], juce::jlimit (-1.5f, 1.5f, inL + original[(size_t) k])) << k;
            ASSERT_EQ (right[k], juce::jlimit (-1.5f, 1.5f, inR + originalRight[(size_t) k])) << k;
        }

        // During the pass the loop as it was, then the new layer.
        EXPECT_TRUE (outputPlays (rig, passStart, original.data(), originalRight.data(), length));
        EXPECT_TRUE (outputPlays (rig, passStart + length, left, right, length));
        EXPECT_TRUE (rig.jam.canUndoDub());
        EXPECT_TRUE (rig.jam.hasUnsavedAudio());
    }
}

TEST (RiffRecorder, RecordNextStartsBWhereAEndsUndoRestoresBothAndTheSongPlaysInOrder)
{
    Rig rig (48000.0, 128, 100.0);
    plainLoops (rig);
    const auto aStart = recordA (rig, 1);
    const int lengthA = rig.jam.getPartLoopLength (0);
    rig.run (20000);

    ASSERT_TRUE (rig.jam.setPlayMode (2));
    rig.jam.setPartBars (1, 2);
    rig.jam.setPartArmed (1, true);
    // A is full, so the take goes to the armed and empty B. REC while A plays does not cut
    // straight into recording: it queues B and sends A back to its top as a lead-in.
    ASSERT_TRUE (rig.jam.record());
    EXPECT_TRUE (rig.jam.isRecordNextPending());
    EXPECT_EQ (rig.jam.getPendingPart(), 1);

    // A plays again from its top and B's take starts where it ends.
    const auto restart = rig.now;
    // A's lead-in bar lasts 115200 samples or 2.4 s at 100 BPM and B's two bars 4.8 s, so 7.2 s
    // are needed of the 10 allowed.
    ASSERT_TRUE (rig.runUntilState (JamState::playing, 10.0));
    const int lengthB = rig.jam.getPartLoopLength (1);
    EXPECT_EQ (lengthB, 2 * lengthA);
    EXPECT_TRUE (partHoldsInput (rig, 1, restart + lengthA, lengthB));
    EXPECT_TRUE (partHoldsInput (rig, 0, aStart, lengthA));
    EXPECT_EQ (rig.jam.getPlayMode(), 2);

    // The song checks below need A, B and A again after the take, which is 2 * 115200 + 230400 =
    // 460800 samples. This renders 691200, so all of them lie in the recorded output.
    rig.run (2 * (lengthA + lengthB));
    const float* aL = rig.jam.getPartSamples (0, 0);
    const float* aR = rig.jam.getPartSamples (0, 1);
    const float* bL = rig.jam.getPartSamples (1, 0);
    const float* bR = rig.jam.getPartSamples (1, 1);
    EXPECT_TRUE (outputPlays (rig, restart, aL, aR, lengthA));
    // While B is being recorded, A is not heard, so the new take has no loop under it.
    EXPECT_TRUE (outputSilent (rig, restart + lengthA, restart + lengthA + lengthB));
    const auto songStart = restart + lengthA + lengthB;
    EXPECT_TRUE (outputPlays (rig, songStart, aL, aR, lengthA));
    EXPECT_TRUE (outputPlays (rig, songStart + lengthA, bL, bR, lengthB));
    EXPECT_TRUE (outputPlays (rig, songStart + lengthA + lengthB, aL, aR, lengthA));

    // One dub over both parts, undone at once.
    const auto oldA = copyOf (aL, lengthA), oldB = copyOf (bL, lengthB);
    rig.jam.setPartArmed (0, true);
    // From a stop, dub() waits for signal rather than for a loop's end. With loud input the pass
    // then starts in the next block.
    ASSERT_TRUE (rig.jam.stop());
    ASSERT_TRUE (rig.jam.dub());
    EXPECT_TRUE (rig.jam.isWaitingToDub());
    ASSERT_TRUE (rig.runUntilState (JamState::overdubbing, 1.0));
    ASSERT_TRUE (rig.runUntilState (JamState::playing, 10.0));
    // Without these two checks the undo could seem to work simply because the dub had changed
    // nothing.
    EXPECT_NE (copyOf (rig.jam.getPartSamples (0, 0), lengthA), oldA);
    EXPECT_NE (copyOf (rig.jam.getPartSamples (1, 0), lengthB), oldB);

    ASSERT_TRUE (rig.jam.undoDub());
    EXPECT_EQ (copyOf (rig.jam.getPartSamples (0, 0), lengthA), oldA);
    EXPECT_EQ (copyOf (rig.jam.getPartSamples (1, 0), lengthB), oldB);
    // One undo takes back the whole pass over both parts, and there is nothing further to undo
    // after it.
    EXPECT_FALSE (rig.jam.canUndoDub());
}

TEST (RiffRecorder, ADubWithBQueuedRecordsBRightAfterThePass)
{
    // A bar of 84087 samples: the pass ends inside a block.
    Rig rig (48000.0, 100, 137.0);
    plainLoops (rig);
    recordA (rig, 1);
    const int length = rig.jam.getPartLoopLength (0);
    ASSERT_TRUE (rig.jam.setPlayMode (2));
    rig.jam.setPartBars (1, 1);
    rig.jam.setPartArmed (1, true);
    ASSERT_TRUE (rig.jam.stop());

    ASSERT_TRUE (rig.jam.dub());
    // No block has run since dub(), and the input is loud, so this is also the first sample of the
    // pass.
    const auto waiting = rig.now;
    ASSERT_TRUE (rig.runUntilState (JamState::overdubbing, 1.0));
    // The input is loud: the pass starts with the first block.
    ASSERT_TRUE (rig.runUntilState (JamState::recording, 3.0));
    ASSERT_TRUE (rig.runUntilState (JamState::playing, 3.0));

    // The pass takes 840 blocks of 100 samples and 87 of the next. The remaining 13 samples of
    // that block must already go into B; a take that waited for the next block would lose them and
    // fail on its first sample.
    EXPECT_TRUE (partHoldsInput (rig, 1, waiting + length, length));
    EXPECT_EQ (rig.jam.getPlayMode(), 2);
}

TEST (RiffRecorder, SongOrderPausesAtItsEndWithoutLoopingAndPlaysAnEmptyAsBars)
{
    Rig rig (48000.0, 128);
    plainLoops (rig);

    // Only B holds a loop; in song order A's bars pass in silence first.
    rig.jam.setPartArmed (0, false);
    rig.jam.setPartArmed (1, true);
    rig.jam.setPartBars (1, 1);
    rig.jam.setPartBars (0, 2);
    ASSERT_TRUE (rig.jam.setPlayMode (1));
    ASSERT_TRUE (rig.jam.record());
    ASSERT_TRUE (rig.runUntilState (JamState::playing, 3.0));
    EXPECT_EQ (rig.jam.getPlayMode(), 1);

    ASSERT_TRUE (rig.jam.setPlayMode (2));
    rig.jam.setLooping (false);
    // Stopping first makes play() begin at the start of the song. Part 0 is then reported as
    // playing although it holds no loop, as its bars are still counted.
    ASSERT_TRUE (rig.jam.stop());
    ASSERT_TRUE (rig.jam.play());
    EXPECT_EQ (rig.jam.getPlayingPart(), 0);

    const auto start = rig.now;
    // An empty part has no loop length, so its share of the song comes from its bar setting: two
    // bars are 192000 samples. B's bar adds 96000, which puts the end of the song at 6 s, within
    // the 10 s limit.
    const int lengthA = rig.jam.barsToSamples (2);
    const int lengthB = rig.jam.getPartLoopLength (1);
    ASSERT_TRUE (rig.runUntilState (JamState::paused, 10.0));
    // A progress of -1 stands for a part without a loop. After the last part ends, the player
    // stays on B with its progress back at 0, not at 1.
    EXPECT_EQ (rig.jam.getLoopProgress (0), -1.0f);
    EXPECT_EQ (rig.jam.getPlayingPart(), 1);
    EXPECT_EQ (rig.jam.getLoopProgress (1), 0.0f);

    EXPECT_TRUE (outputSilent (rig, start, start + lengthA));
    EXPECT_TRUE (outputPlays (rig, start + lengthA, rig.jam.getPartSamples (1, 0), rig.jam.getPartSamples (1, 1), lengthB));
    rig.run (10000);
    EXPECT_TRUE (outputSilent (rig, start + lengthA + lengthB, rig.now));
}

TEST (RiffRecorder, TakesStoppedEarlyOrAtCapacityKeepWhatWasPlayed)
{
    {
        SCOPED_TRACE ("LOOPER take stopped after 3.2 s");
        Rig rig (48000.0, 128);
        plainLoops (rig);
        ASSERT_TRUE (rig.jam.setLooperMode (true, 0.0));
        ASSERT_TRUE (rig.jam.record());
        EXPECT_EQ (rig.jam.getState(), JamState::recording);
        // This is exactly 1200 blocks of 128, so the take can be checked for an exact length. In
        // LOOPER mode the take starts with the first block, without waiting for signal, and ends
        // where it is stopped: 153600 samples are 1.6 bars at 120 BPM and are not rounded to a
        // bar.
        rig.run (153600);
        ASSERT_TRUE (rig.jam.togglePlay());
        EXPECT_EQ (rig.jam.getState(), JamState::playing);
        EXPECT_EQ (rig.jam.getPartLoopLength (0), 153600);
        EXPECT_EQ (rig.jam.getPartRecordedLength (0), 153600);
        EXPECT_TRUE (partHoldsInput (rig, 0, 0, 153600));
    }
    {
        SCOPED_TRACE ("SYNC take stopped early");
        Rig rig (48000.0, 128);
        plainLoops (rig);
        rig.jam.setPartBars (0, 2);
        ASSERT_TRUE (rig.jam.record());
        rig.run (50000);
        ASSERT_TRUE (rig.jam.stop());
        EXPECT_EQ (rig.jam.getPartBars (0), 2);
        // In SYNC mode the loop keeps its planned two bars however early the take is stopped. Only
        // the recorded length shrinks, so the two lengths differ from here on.
        EXPECT_EQ (rig.jam.getPartLoopLength (0), 192000);
        const int taken = rig.jam.getPartRecordedLength (0);
        // The bound sits a little under 50000 so that the check does not depend on how the run is
        // split into blocks.
        EXPECT_GT (taken, 49000);
        // These samples are zero because nothing was recorded into the part before. After an
        // earlier, longer take they need not be.
        for (int k = taken; k < 192000; ++k)
            ASSERT_EQ (rig.jam.getPartSamples (0, 0)[k], 0.0f) << k;
    }
    {
        SCOPED_TRACE ("LOOPER take at 60 s");
        // The low rate keeps a full minute down to 480000 samples. That is 937.5 blocks of 512, so
        // the limit is reached inside a block and playback has to start in its second half.
        Rig rig (8000.0, 512, 120.0, 70);
        plainLoops (rig);
        ASSERT_TRUE (rig.jam.setLooperMode (true, 0.0));
        ASSERT_TRUE (rig.jam.record());
        ASSERT_TRUE (rig.runUntilState (JamState::playing, 61.0));
        EXPECT_EQ (rig.jam.getPartLoopLength (0), 480000);
        rig.run (8000);
        EXPECT_TRUE (outputPlays (rig, 480000, rig.jam.getPartSamples (0, 0), rig.jam.getPartSamples (0, 1), 7000));
    }
}

// A take stopped early does no work past its end on the audio thread (that
// would grow with the loop's length): what an earlier take left there stays
// in the buffer, and the loop, a dub over it and its file treat it as silence.
TEST (RiffRecorder, ATakeStoppedEarlyLeavesThePartPastItUntouchedAndSilent)
{
    Rig rig (48000.0, 128);
    plainLoops (rig);
    // A full two-bar take leaves non-zero audio along the buffer, which the shorter take below
    // must neither play nor erase.
    recordA (rig, 2);
    ASSERT_EQ (rig.jam.getPartLoopLength (0), 192000);
    ASSERT_TRUE (rig.jam.stop());
    const auto earlier = copyOf (rig.jam.getPartSamples (0, 0), 192000);
    // Clearing frees the part for a new take without wiping its samples, which is why the copy is
    // made before and compared again afterwards.
    ASSERT_TRUE (rig.jam.clearPart (0));

    ASSERT_TRUE (rig.jam.record());
    ASSERT_TRUE (rig.runUntilState (JamState::recording, 1.0));
    rig.run (50000);
    ASSERT_TRUE (rig.jam.stop());
    const int taken = rig.jam.getPartRecordedLength (0);
    ASSERT_GT (taken, 49000);
    ASSERT_EQ (rig.jam.getPartLoopLength (0), 192000);

    for (int k = taken; k < 192000; ++k)
        ASSERT_EQ (rig.jam.getPartSamples (0, 0)[k], earlier[(size_t) k]) << k;

    const auto tempFolder = juce::File::createTempFile ("early");
    ASSERT_TRUE (tempFolder.createDirectory());
    const auto file = tempFolder.getChildFile ("A.wav");
    ASSERT_TRUE (rig.jam.writePartWav (0, file, false));
    {
        // The inner scope closes the reader before the folder is deleted, because some platforms
        // refuse to delete a file that is still open.
        juce::AudioFormatManager formats;
        formats.registerBasicFormats();
        const std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
        ASSERT_NE (reader, nullptr);
        // The file ends with the take and is not padded to the loop's 192000 samples.
        EXPECT_EQ (reader->lengthInSamples, taken);
    }
    tempFolder.deleteRecursively();

    // The loop: the take, then silence to the end of its bars.
    const auto take = copyOf (rig.jam.getPartSamples (0, 0), taken);
    const auto takeRight = copyOf (rig.jam.getPartSamples (0, 1), taken);
    ASSERT_TRUE (rig.jam.play());
    const auto playStart = rig.now;
    // This is exactly 1500 blocks and one pass of the loop, so the silence check ends just where
    // the take would be heard again.
    rig.run (192000);
    EXPECT_TRUE (outputPlays (rig, playStart, take.data(), takeRight.data(), taken));
    EXPECT_TRUE (outputSilent (rig, playStart + taken, playStart + 192000));

    // A dub over it sums into silence past the take.
    ASSERT_TRUE (rig.jam.stop());
    ASSERT_TRUE (rig.jam.play());
    ASSERT_TRUE (rig.jam.dub());
    ASSERT_EQ (rig.jam.getState(), JamState::overdubbing);
    const auto passStart = rig.now;
    ASSERT_TRUE (rig.runUntilState (JamState::playing, 5.0));

    // Here the stored sum must be the dub's input alone. If the pass read the buffer past the
    // take, the earlier audio would be added to it and the comparison would fail.
    for (int k = taken; k < 192000; ++k)
        ASSERT_EQ (rig.jam.getPartSamples (0, 0)[k], signalAt (passStart + k, 0)) << k;
}

TEST (RiffRecorder, SeekCuesThePartAtItsBar)
{
    Rig rig (48000.0, 128);
    plainLoops (rig);
    recordA (rig, 4);
    ASSERT_TRUE (rig.jam.stop());
    const int length = rig.jam.getPartLoopLength (0);

    ASSERT_TRUE (rig.jam.seek (0, 0.5));
    EXPECT_EQ (rig.jam.getState(), JamState::paused);
    // Halfway through four bars is the top of the third, so the index counts from 0 and the
    // fraction is 0.
    EXPECT_EQ (rig.jam.getBarIndex(), 2);
    EXPECT_EQ (rig.jam.getBarFraction(), 0.0f);
    EXPECT_FLOAT_EQ (rig.jam.getLoopProgress (0), 0.5f);

    ASSERT_TRUE (rig.jam.seek (0, 1.0));
    EXPECT_EQ (rig.jam.getBarIndex(), 3);
    EXPECT_FLOAT_EQ (rig.jam.getBarFraction(), 0.999f);
    // A seek to the very end is held at 0.9999 of the loop: floor(0.9999 * 384000) = 383961. That
    // is 0.9996 of the way through the last bar, which is reported as 0.999, so the cue stays on a
    // real sample of bar 3.
    EXPECT_FLOAT_EQ (rig.jam.getLoopProgress (0), (float) std::floor (0.9999 * length) / (float) length);

    // Playing on from the cue.
    ASSERT_TRUE (rig.jam.seek (0, 0.5));
    ASSERT_TRUE (rig.jam.togglePlay());
    const auto from = rig.now;
    rig.run (1000);
    EXPECT_TRUE (outputPlays (rig, from, rig.jam.getPartSamples (0, 0) + length / 2, rig.jam.getPartSamples (0, 1) + length / 2, 900));
    // Part 1 holds no loop, so there is nothing to cue and the seek is refused.
    EXPECT_FALSE (rig.jam.seek (1, 0.5));
}

TEST (RiffRecorder, ANewDeviceRateKeepsTheLoopsDurations)
{
    Rig rig (48000.0, 128);
    plainLoops (rig);
    recordA (rig, 1);
    ASSERT_EQ (rig.jam.getPartLoopLength (0), 96000);
    // The samples at the old rate are copied first, as prepare() replaces what the part holds.
    const std::vector<float> before (rig.jam.getPartSamples (0, 0), rig.jam.getPartSamples (0, 0) + 96000);

    rig.jam.prepare (44100.0, 256, 2);
    EXPECT_EQ (rig.jam.getState(), JamState::idle);
    // The length scales with the rate, 96000 * 44100 / 48000 = 88200, and is right as soon as
    // prepare() returns, even though the audio itself may still be converting.
    EXPECT_EQ (rig.jam.getPartLoopLength (0), 88200);
    EXPECT_EQ (rig.jam.getPartRecordedLength (0), 88200);
    EXPECT_EQ (rig.jam.getCapacity(), 44100 * 60);
    // The audio is carried over through the band-limited resampler, on a
    // thread of its own.
    rig.jam.waitForConversion();
    EXPECT_FALSE (rig.jam.isConverting());
    std::vector<float> carried (88200, 0.0f);
    // The expected audio comes from the same resampler with the same arguments, so this checks how
    // the part is carried over and not the quality of the filter.
    BandLimitedResampler::resampleInto (carried.data(), before.data(), 96000, 48000.0, 44100.0, 88200);
    for (int i = 0; i < 88200; i += 101)
        ASSERT_NEAR (rig.jam.getPartSamples (0, 0)[i], carried[(size_t) i], 1.0e-6f) << i;
    EXPECT_EQ (rig.jam.getPartBars (0), 1);
}

TEST (RiffRecorder, DrumsPlayTheBeatOnTheTakesBarGrid)
{
    // A beat of one kick at the top of each bar, on the synthesised kick.
    auto kickOnTheOne = testsupport::silentGrid();
    // Full velocity and a drum level of 0 dB let the output match the reference kick without any
    // scaling.
    kickOnTheOne[0][0] = 127;
    const auto beat = testsupport::beatJson (kickOnTheOne, kickOnTheOne);

    Rig rig (48000.0, 128, 112.0);
    plainLoops (rig);
    rig.jam.setPartDrums (0, true);
    rig.jam.setDrumKit (0);
    rig.jam.setDrumLevelDb (0.0f);
    ASSERT_TRUE (rig.jam.setPartBeat (0, beat).isEmpty());
    rig.jam.setCountInBars (1);
    rig.jam.setPartBars (0, 2);

    ASSERT_TRUE (rig.jam.record());
    const auto anchor = rig.now;
    ASSERT_TRUE (rig.runUntilState (JamState::playing, 10.0));

    const double beatLength = 60.0 * 48000.0 / 112.0;
    const auto takeStart = anchor + std::llround (4.0 * beatLength);

    // Silent through the count-in; then the kick exactly on each bar of the take.
    EXPECT_TRUE (outputSilent (rig, 0, takeStart));

    JamFallbackDrums reference;
    reference.make (48000.0);
    const auto& kick = reference.getBuffer (JamFallbackDrums::kick);

    for (int b = 0; b < 2; ++b)
    {
        // Each bar is rounded from the exact product and not added up from rounded beats. A beat
        // is 25714.29 samples, so bar 1 starts at round(102857.14) = 102857, while four rounded
        // beats would give 102856.
        const auto at = takeStart + std::llround (b * 4.0 * beatLength);
        SCOPED_TRACE ("bar " + juce::String (b) + " at " + juce::String (at));
        // The sample just before the hit must be silent, which catches a kick that is early by one
        // sample. In bar 1 it also shows that the first kick has died away.
        EXPECT_EQ (rig.out.getSample (0, (int) at - 1), 0.0f);
        for (int k = 0; k < kick.getNumSamples(); ++k)
            ASSERT_NEAR (rig.out.getSample (0, (int) at + k), kick.getSample (0, k), 1.0e-6f) << k;
    }
}

TEST (RiffRecorder, WithAllocationOnDemandDeviceStartsWaitForTheFirstUse)
{
    struct Case { const char* use; std::function<bool (RiffRecorder&)> firstUse; };
    const Case cases[] = {
        { "activate", [] (RiffRecorder& r) { return r.activate(); } },
        { "a command", [] (RiffRecorder& r) { return r.record(); } },
        { "a jam restored", [] (RiffRecorder& r)
          {
              // Sixteen samples of silence are enough: restoring audio needs the buffers whatever
              // it contains.
              const float left[16] = {}, right[16] = {};
              return r.replacePartAudio (0, left, right, 16, 1);
          } },
    };

    for (const auto& c : cases)
    {
        RiffRecorder jam;
        // This comes before the first prepare(), so that call and the next one note the device
        // format without allocating.
        jam.setAllocateOnDemand (true);
        jam.prepare (48000.0, 128, 2);
        jam.prepare (44100.0, 256, 2);   // a device restart before anybody jams

        // Settings restored into it (parts, play mode, stop) need no buffers.
        EXPECT_TRUE (jam.setTwoParts (true)) << c.use;
        EXPECT_TRUE (jam.setPlayMode (2)) << c.use;
        EXPECT_TRUE (jam.setActivePart (1)) << c.use;
        EXPECT_TRUE (jam.stop()) << c.use;
        EXPECT_TRUE (jam.setTwoParts (false)) << c.use;

        EXPECT_TRUE (jam.isDormant()) << c.use;
        EXPECT_FALSE (jam.isUnavailable()) << c.use << ": waiting is no failure";
        EXPECT_EQ (jam.getCapacity(), 0) << c.use;
        EXPECT_EQ (jam.getPartSamples (0, 0), nullptr) << c.use;

        juce::AudioBuffer<float> out (2, 256);
        out.clear();
        // Rendering while dormant has to cope with having no part buffers, since the device calls
        // it from the start. The output stays silent.
        jam.render (out.getArrayOfWritePointers(), 2, 256, nullptr);
        EXPECT_EQ (out.getMagnitude (0, 256), 0.0f) << c.use;

        EXPECT_TRUE (c.firstUse (jam)) << c.use;
        EXPECT_FALSE (jam.isDormant()) << c.use;
        // The buffers are sized on first use from the latest format: 44100 * 60 = 2646000 samples,
        // not the 2880000 that the first prepare() would have given.
        EXPECT_EQ (jam.getCapacity(), 44100 * 60) << c.use << ": the last device format";
        EXPECT_NE (jam.getPartSamples (0, 0), nullptr) << c.use;

        // Once in use, every device start prepares it at once.
        jam.prepare (48000.0, 128, 2);
        EXPECT_EQ (jam.getCapacity(), 48000 * 60) << c.use;
    }
}
