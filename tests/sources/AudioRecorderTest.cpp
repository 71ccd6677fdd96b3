// Recording, dubs and playback of the audio recorder, driven block by block
// as the engine's callback drives it.

#include "sources/RecorderDeck.h"
#include "sources/SourcesTestAudio.h"
#include <gtest/gtest.h>
#include <atomic>
#include <thread>

using namespace recordertest;

namespace
{
    // Each test feeds a Deck with audio given as a function of channel and sample position, then
    // checks what the recorder reports, plays and writes to file. Ramp input encodes the sample
    // position in the value, so a recorded sample tells when it was taken; constant input makes
    // levels and sums easy to check. Recordings and dubs pass from an optional count-in or wait
    // for signal to idle, and a take or layer can then be played, written or undone. The last two
    // tests run the deck on a second thread while the test thread calls the recorder. This gain
    // applies to playback but not to written files.
    const float level = std::pow (10.0f, AudioRecorder::defaultLevelDb / 20.0f);

    // A take of constant audio, recorded without count-in or wait.
    void recordConstantTake (Deck& deck, float value, int samples)
    {
        // With no count-in and no wait, the take holds exactly the samples run before the stop.
        // The ASSERT macros return from the function on failure, so these helpers have to stay
        // void.
        ASSERT_TRUE (deck.recorder.startRecording (0, false, {}));
        deck.run (samples, constant (value, value));
        ASSERT_TRUE (deck.recorder.stopRecording());
        ASSERT_TRUE (deck.recorder.hasTake());
    }

    // A dub of constant audio that runs to the end of the take.
    void dubConstant (Deck& deck, float value)
    {
        ASSERT_TRUE (deck.recorder.startDub (0, false));
        ASSERT_EQ (deck.recorder.getState(), AudioRecorder::dubbing);
        // The dub ends by itself at the take's end. The limit of 480000 samples is ten seconds at
        // 48 kHz, so the take must be shorter than that.
        ASSERT_TRUE (deck.runUntil ([&] { return deck.recorder.getState() == AudioRecorder::idle; },
                                    10 * 48000, constant (value, value)));
    }

    float worstDifference (const juce::AudioBuffer<float>& audio, float expected)
    {
        // An empty buffer counts as a difference of 1.0. With 0.0 the loops would find nothing and
        // a missing take would pass as a perfect match.
        float worst = audio.getNumSamples() == 0 ? 1.0f : 0.0f;

        for (int c = 0; c < audio.getNumChannels(); ++c)
            for (int i = 0; i < audio.getNumSamples(); ++i)
                worst = juce::jmax (worst, std::abs (audio.getSample (c, i) - expected));

        return worst;
    }
}

TEST (AudioRecorder, CountInStartsTheTakeOnTheSampleOfItsLastQuarterNote)
{
    struct Case { double bpm, rate; juce::int64 lead; int beats, block; };

    // At 120 bpm and 48 kHz a quarter note is 24000 samples, so a lead of 12000 lies at ppq 0.5
    // and four beats end at ppq 4.0, sample 96000. The third case has 32000 samples per quarter
    // note and ends at 64000.
    for (const auto& c : { Case { 120.0, 48000.0, 12000, 4, 128 },     // from ppq 0.5: the take starts at ppq 4.0
                           Case { 110.0, 44100.0, 5000, 8, 100 },      // quarter notes between samples
                           Case { 90.0, 48000.0, 31000, 2, 512 } })    // several blocks per quarter note
    {
        Deck deck (c.rate, c.bpm);
        deck.run (c.lead, ramp, c.block);

        const double samplesPerQuarter = 60.0 * c.rate / c.bpm;
        // The count-in ends on the transport's grid, not a fixed time after the call: the quarter
        // note already begun counts as the first beat, hence the floor.
        const double lastQuarter = std::floor ((double) c.lead / samplesPerQuarter) + c.beats;
        // In the 110 bpm case a quarter note is about 24054.55 samples, so the eighth falls at
        // 192436.36 and the take has to start at the nearest sample, 192436.
        const auto expected = (juce::int64) std::llround (lastQuarter * samplesPerQuarter);

        ASSERT_TRUE (deck.recorder.startRecording (c.beats, false, {}));
        EXPECT_EQ (deck.recorder.getState(), AudioRecorder::countingIn);
        EXPECT_EQ (deck.recorder.getCountInRemaining(), c.beats);

        // One quarter note more than the count-in is allowed, so a late start still ends the loop
        // and shows up in the position check below.
        ASSERT_TRUE (deck.runUntil ([&] { return deck.recorder.getState() != AudioRecorder::countingIn; },
                                    (juce::int64) (samplesPerQuarter * (c.beats + 1)), ramp, c.block));
        EXPECT_EQ (deck.recorder.getState(), AudioRecorder::recording);
        EXPECT_EQ (deck.recorder.getCountInRemaining(), 0);

        deck.run (1000, ramp, c.block);
        ASSERT_TRUE (deck.recorder.stopRecording());
        const auto take = deck.written (AudioRecorder::takeWithLayer);
        // The take exceeds 1000 samples because the count-in ends inside a block and the rest of
        // that block is recorded too. In the first case the start lies 32 samples into a block of
        // 128, which adds 96.
        ASSERT_GT (take.getNumSamples(), 1000) << c.bpm;
        // The ramp repeats after 65536 samples, so the expected start is reduced the same way:
        // 96000 becomes 30464.
        EXPECT_EQ (rampPosition (take.getSample (0, 0)), expected % 65536) << c.bpm;
        EXPECT_EQ (rampPosition (take.getSample (1, 0)), expected % 65536) << c.bpm;
        // The length must equal the distance from the expected start to the transport's current
        // position, which shows that nothing was lost or added up to the stop.
        EXPECT_EQ (deck.transport.getSamplePosition() - expected, take.getNumSamples()) << c.bpm;
    }
}

TEST (AudioRecorder, WaitingForTheSignalStartsOnTheFirstLoudSample)
{
    struct Case { int channel; float value; bool starts; };
    const juce::int64 trigger = 1037;

    // Either channel and either sign can start the take. A peak of 0.012 is enough and 0.0119 is
    // not, which pins the threshold between them.
    for (const auto& c : { Case { 1, 0.012f, true }, Case { 0, -0.012f, true }, Case { 0, 0.0119f, false } })
    {
        Deck deck;
        // The floor of 0.005 stays below the threshold on both channels. The ramp follows only
        // where the take should start; in the quiet case it would trigger the recording itself.
        const auto input = [&] (int channel, juce::int64 t)
        {
            if (t == trigger && channel == c.channel)
                return c.value;

            return t > trigger && c.starts ? ramp (channel, t) : 0.005f;
        };

        ASSERT_TRUE (deck.recorder.startRecording (0, true, {}));
        deck.run (4000, input);

        if (! c.starts)
        {
            EXPECT_EQ (deck.recorder.getState(), AudioRecorder::waitingForSignal);
            EXPECT_EQ (deck.recorder.getRecordSeconds(), 0.0);
            continue;
        }

        EXPECT_EQ (deck.recorder.getState(), AudioRecorder::recording);
        ASSERT_TRUE (deck.recorder.stopRecording());
        const auto take = deck.written (AudioRecorder::takeWithLayer);
        // The loud sample itself belongs to the take: 4000 - 1037 = 2963 samples, not 2962.
        ASSERT_EQ (take.getNumSamples(), 4000 - trigger);
        EXPECT_EQ (take.getSample (c.channel, 0), c.value);
        // Both channels start on the same sample, so the one that did not trigger begins with the
        // floor value.
        EXPECT_EQ (take.getSample (1 - c.channel, 0), 0.005f);
        EXPECT_EQ (rampPosition (take.getSample (0, 1)), trigger + 1);
    }
}

TEST (AudioRecorder, DubsPlayOverTheTakeAndOnlyTheLatestLayerIsUndone)
{
    Deck deck;
    // The take is 4800 samples long, a tenth of a second, and the dubs below end after that
    // length.
    recordConstantTake (deck, 0.1f, 4800);
    EXPECT_TRUE (deck.recorder.hasUnsavedChanges());
    EXPECT_FALSE (deck.recorder.canUndoDub());

    // The take plays from the dub's first sample while the layer is recorded.
    deck.heard[0].clear();
    dubConstant (deck, 0.2f);
    // The run goes on in whole blocks until the state is idle, so more than the take's length may
    // have been heard.
    ASSERT_GE (deck.heard[0].size(), 4800u);
    // Only the take is heard, at the playback level. The 0.2 going into the layer must not appear
    // in the recorder's output.
    for (int i = 0; i < 4800; ++i)
        ASSERT_FLOAT_EQ (deck.heard[0][(size_t) i], 0.1f * level) << i;
    EXPECT_EQ (deck.recorder.getDubCount(), 1);
    EXPECT_TRUE (deck.recorder.canUndoDub());
    EXPECT_LT (worstDifference (deck.written (AudioRecorder::dubLayerOnly), 0.2f), 1.0e-6f);
    // The written sum is 0.1 + 0.2 = 0.3, without the playback level.
    EXPECT_LT (worstDifference (deck.written (AudioRecorder::takeWithLayer), 0.3f), 1.0e-6f);
    // This check depends on the writes just above, which save the dubbed state. The undo check
    // further down relies on that saved state as well.
    EXPECT_FALSE (deck.recorder.hasUnsavedChanges());
    EXPECT_EQ (deck.recorder.getTakeName(), "take-2");

    // A second dub merges the first layer into the take; undoing it keeps that
    // layer and restores the saved state from before the second dub.
    dubConstant (deck, 0.05f);
    EXPECT_EQ (deck.recorder.getDubCount(), 2);
    // Nothing has been written since the second dub, so the take counts as changed again.
    EXPECT_TRUE (deck.recorder.hasUnsavedChanges());
    ASSERT_TRUE (deck.recorder.undoDub());
    EXPECT_EQ (deck.recorder.getDubCount(), 1);
    EXPECT_FALSE (deck.recorder.hasUnsavedChanges());
    // Undo goes back one layer only. The first dub is now part of the take, so a second call
    // returns false and changes nothing.
    EXPECT_FALSE (deck.recorder.canUndoDub());
    EXPECT_FALSE (deck.recorder.undoDub());
    // The 0.05 of the second dub is gone while the merged 0.2 stays: 0.1 + 0.2 = 0.3.
    EXPECT_LT (worstDifference (deck.written (AudioRecorder::takeWithLayer), 0.3f), 1.0e-6f);
    EXPECT_EQ (deck.written (AudioRecorder::dubLayerOnly).getNumSamples(), 0) << "no layer is kept";

    // A dub stopped during its count-in, or restarted while it runs, leaves the take as it was.
    ASSERT_TRUE (deck.recorder.startDub (4, false));
    // 2000 samples are far less than the four-beat count-in, so the stop comes before anything is
    // dubbed. A stray layer of 0.5 would raise the sum to 0.8.
    deck.run (2000, constant (0.5f, 0.5f));
    EXPECT_EQ (deck.recorder.getState(), AudioRecorder::countingIn);
    ASSERT_TRUE (deck.recorder.stopRecording());
    ASSERT_TRUE (deck.recorder.startDub (0, false));
    deck.run (2000, constant (0.5f, 0.5f));
    // Only 2000 of the take's 4800 samples have passed, so the dub is still running. Restarting it
    // drops the layer and goes to idle, and the dub count stays at 1.
    ASSERT_TRUE (deck.recorder.restartTake());
    EXPECT_EQ (deck.recorder.getState(), AudioRecorder::idle);
    EXPECT_EQ (deck.recorder.getDubCount(), 1);
    EXPECT_FALSE (deck.recorder.hasDubLayer());
    EXPECT_LT (worstDifference (deck.written (AudioRecorder::takeWithLayer), 0.3f), 1.0e-6f);
}

TEST (AudioRecorder, PlaysTheTakeOnceOrInALoopAtItsLevel)
{
    Deck deck;
    ASSERT_TRUE (deck.recorder.startRecording (0, false, {}));
    deck.run (10000, ramp);
    ASSERT_TRUE (deck.recorder.stopRecording());
    // The recording stopped at the current position, so the take's first sample lies 10000 samples
    // back. That makes the exact value of each played sample known.
    const auto takeStart = deck.transport.getSamplePosition() - 10000;
    const auto expected = [&] (int i) { return ramp (0, takeStart + i % 10000) * level; };

    ASSERT_TRUE (deck.recorder.play());
    // Cleared after play() but before the next block, so index 0 is the first sample played.
    deck.heard[0].clear();
    // The run is 2000 samples longer than the take; that tail has to be silent because looping is
    // still off.
    deck.run (12000, silence);
    EXPECT_EQ (deck.recorder.getState(), AudioRecorder::idle);
    for (int i = 0; i < 12000; ++i)
        ASSERT_FLOAT_EQ (deck.heard[0][(size_t) i], i < 10000 ? expected (i) : 0.0f) << i;

    deck.recorder.setLoopPlayback (true);
    ASSERT_TRUE (deck.recorder.play());
    deck.heard[0].clear();
    deck.run (25000, silence);
    EXPECT_EQ (deck.recorder.getState(), AudioRecorder::playing);
    // 25000 samples are two full passes of 10000 plus 5000, so the position reads 5000 / 48000 s,
    // counted within the loop and not from the start of playback.
    EXPECT_NEAR (deck.recorder.getPlaySeconds(), 5000.0 / 48000.0, 1.0e-9);
    for (int i = 0; i < 25000; ++i)
        ASSERT_FLOAT_EQ (deck.heard[0][(size_t) i], expected (i)) << i;

    ASSERT_TRUE (deck.recorder.stopPlayback());
    EXPECT_EQ (deck.recorder.getPlaySeconds(), 0.0);

    struct Level { float set, read; };
    // Levels are held between -40 and 6 dB. NaN ends at the lower limit, so it cannot reach the
    // gain.
    for (const auto& l : { Level { -6.0f, -6.0f }, Level { 12.0f, 6.0f }, Level { -60.0f, -40.0f },
                           Level { std::nanf (""), -40.0f } })
    {
        deck.recorder.setLevelDb (l.set);
        EXPECT_NEAR (deck.recorder.getLevelDb(), l.read, 1.0e-4f) << l.set;
    }
}

TEST (AudioRecorder, ARecordingStopsByItselfAtFiveMinutes)
{
    Deck deck;
    deck.keepHeard = false;
    // 300 seconds at 48000 samples per second.
    EXPECT_EQ (deck.recorder.getCapacity(), 14400000);

    ASSERT_TRUE (deck.recorder.startRecording (0, false, {}));
    // The capacity is no multiple of 4096, so it is reached inside a block. The extra 8192 samples
    // leave room for that block and one more.
    ASSERT_TRUE (deck.runUntil ([&] { return deck.recorder.getState() == AudioRecorder::idle; },
                                14400000 + 8192, constant (0.25f, 0.25f), 4096));
    // Reaching the capacity only makes the recorder idle. The take exists once finishPendingTake()
    // has run, and that call returns true a single time for each finished recording.
    EXPECT_FALSE (deck.recorder.hasTake()) << "not before the poll";
    EXPECT_TRUE (deck.recorder.finishPendingTake());
    EXPECT_FALSE (deck.recorder.finishPendingTake()) << "once";
    // Exactly 300 s, although the last block ran past the capacity.
    EXPECT_DOUBLE_EQ (deck.recorder.getTakeSeconds(), 300.0);
    EXPECT_TRUE (deck.recorder.hasUnsavedChanges());
}

TEST (AudioRecorder, ADeviceRestartAtAnotherRateStopsTheRecordingAndKeepsTheTake)
{
    Deck deck;
    const auto tone = [] (int, juce::int64 t) { return 0.5f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 1000.0 * t / 48000.0); };

    ASSERT_TRUE (deck.recorder.startRecording (0, false, {}));
    deck.run (48000, tone);
    // Called in the middle of the recording, with no stop before it.
    deck.recorder.prepare (96000.0, 256, 2);

    EXPECT_EQ (deck.recorder.getState(), AudioRecorder::idle);
    EXPECT_TRUE (deck.recorder.hasTake());
    EXPECT_DOUBLE_EQ (deck.recorder.getTakeSeconds(), 1.0);
    // The capacity stays five minutes, which at 96 kHz is 28800000 samples.
    EXPECT_EQ (deck.recorder.getCapacity(), 28800000);

    // Converted to the new rate on a thread of its own.
    for (int waited = 0; deck.recorder.isConverting() && waited < 10000; ++waited)
        juce::Thread::sleep (1);

    ASSERT_FALSE (deck.recorder.isConverting());
    const auto file = deck.folder / "resampled.wav";
    ASSERT_TRUE (deck.recorder.writeTakeWav (file, AudioRecorder::takeWithLayer));
    const auto content = readWav (file);
    EXPECT_EQ (content.sampleRate, 96000.0);
    // One second at 48 kHz becomes 96000 samples at the new rate.
    ASSERT_EQ (content.audio.getNumSamples(), 96000);
    // If the old samples were merely labelled 96 kHz, the tone would read 2000 Hz. The range
    // leaves out both ends of the take.
    EXPECT_NEAR (sourcestest::zeroCrossingFrequency (content.audio.getReadPointer (0), 100, 95000, 96000.0), 1000.0, 0.5);
}

TEST (AudioRecorder, TheBackingTrackIsCapturedBesideTheTakeButNotBesideDubs)
{
    Deck deck;
    // The backing ramp is offset by 3000 samples and scaled differently from the input, so a shift
    // of either signal changes the sum.
    const auto backing = [] (int channel, juce::int64 t) { return 0.25f * ramp (channel, t + 3000); };

    const auto input = [] (int channel, juce::int64 t) { return 0.5f * ramp (channel, t); };

    // A count-in that ends inside a block: the backing track lines up from that sample.
    deck.run (12000, silence, 128, backing);
    ASSERT_TRUE (deck.recorder.startRecording (2, false, "Blue Moon"));
    ASSERT_TRUE (deck.runUntil ([&] { return deck.recorder.getState() == AudioRecorder::recording; },
                                96000, input, 128, backing));
    deck.run (5000, input, 128, backing);
    ASSERT_TRUE (deck.recorder.stopRecording());
    EXPECT_TRUE (deck.recorder.hasPracticeMix());
    EXPECT_EQ (deck.recorder.getSongName(), "Blue Moon");

    const auto takeStart = deck.transport.getSamplePosition() - (juce::int64) (deck.recorder.getTakeSeconds() * 48000.0);
    // From ppq 0.5 two beats end at ppq 2.0, sample 48000. That is 36000 samples after the start
    // call, 32 samples into a block of 128.
    EXPECT_EQ (takeStart, 48000) << "ppq 2.0";
    const auto withBacking = deck.written (AudioRecorder::takeWithBackingTrack);
    ASSERT_GT (withBacking.getNumSamples(), 5000);

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < withBacking.getNumSamples(); ++i)
            ASSERT_NEAR (withBacking.getSample (c, i), input (c, takeStart + i) + backing (c, takeStart + i), 1.0e-6f) << i;

    // A dub while the backing track plays leaves the captured track alone.
    ASSERT_TRUE (deck.recorder.startDub (0, false));
    // The dub's input is silence, so a difference in the file written next could only come from
    // the backing track being captured again.
    ASSERT_TRUE (deck.runUntil ([&] { return deck.recorder.getState() == AudioRecorder::idle; },
                                96000, silence, 128, backing));
    const auto afterDub = deck.written (AudioRecorder::takeWithBackingTrack);
    ASSERT_EQ (afterDub.getNumSamples(), withBacking.getNumSamples());
    for (int i = 0; i < afterDub.getNumSamples(); ++i)
        ASSERT_EQ (afterDub.getSample (0, i), withBacking.getSample (0, i)) << i;

    // Without a backing track there is nothing to save with it.
    recordConstantTake (deck, 0.1f, 2000);
    // The new take also replaces the captured backing track; the old one must not be paired with
    // it.
    EXPECT_FALSE (deck.recorder.hasPracticeMix());
    EXPECT_EQ (deck.written (AudioRecorder::takeWithBackingTrack).getNumSamples(), 0);
}

// Saving a five-minute take while it plays: the audio thread never skips the
// recorder for the copy, so no block of the playback goes silent.
TEST (AudioRecorder, SavingATakeWhileItPlaysNeverStopsThePlayback)
{
    Deck deck;
    deck.keepHeard = false;
    ASSERT_TRUE (deck.recorder.startRecording (0, false, {}));
    ASSERT_TRUE (deck.runUntil ([&] { return deck.recorder.getState() == AudioRecorder::idle; },
                                14400000 + 8192, constant (0.25f, 0.25f), 4096));
    // Needed before play(): a recording that ended by itself is not a take until then.
    ASSERT_TRUE (deck.recorder.finishPendingTake());
    // Looping keeps playback going however many blocks the audio thread gets through during the
    // save.
    deck.recorder.setLoopPlayback (true);
    ASSERT_TRUE (deck.recorder.play());

    std::atomic<bool> running { true };
    std::atomic<int> blocks { 0 }, silentBlocks { 0 };

    std::thread audio ([&]
    {
        while (running.load())
        {
            // One block per call, so the output buffer checked below holds just that block.
            deck.run (128, silence, 128);

            // The take is a constant 0.25, so a block of exact zeros can only mean that the
            // recorder put out nothing.
            if (deck.out.getMagnitude (0, 0, 128) == 0.0f)
                ++silentBlocks;

            ++blocks;
        }
    });

    auto waitForBlocks = [&] (int more)
    {
        // Counts from the blocks done so far and gives up after 20 seconds, so a stalled audio
        // thread fails the test instead of hanging it.
        const int until = blocks.load() + more;
        const auto deadline = juce::Time::getMillisecondCounter() + 20000;
        while (blocks.load() < until && juce::Time::getMillisecondCounter() < deadline)
            juce::Thread::sleep (1);
        return blocks.load() >= until;
    };

    // Playback is under way before the save begins, and further blocks are awaited after it.
    // EXPECT is used while the thread runs, since returning with a joinable std::thread would
    // terminate the program.
    EXPECT_TRUE (waitForBlocks (100));
    const auto file = deck.folder / "long.wav";
    EXPECT_TRUE (deck.recorder.writeTakeWav (file, AudioRecorder::takeWithLayer));
    EXPECT_TRUE (waitForBlocks (100));
    running = false;
    audio.join();

    EXPECT_EQ (silentBlocks.load(), 0) << "of " << blocks.load() << " blocks";
    EXPECT_EQ (deck.recorder.getState(), AudioRecorder::playing);
    EXPECT_FALSE (deck.recorder.hasUnsavedChanges());

    juce::WavAudioFormat wav;
    // The released stream belongs to the reader, and the true argument has it deleted if no reader
    // can be made.
    const std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (file.createInputStream().release(), true));
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->lengthInSamples, 14400000);
}

TEST (AudioRecorder, EditsWhileTheAudioThreadRunsKeepEveryTakeWhole)
{
    Deck deck;
    deck.keepHeard = false;
    std::atomic<bool> running { true };

    // The deck's blocks run on their own thread, as the device callback does.
    std::thread audio ([&]
    {
        while (running.load())
        {
            // Small blocks with a pause between them let the calls below fall at changing points
            // between and during blocks.
            deck.run (64, ramp, 64);
            juce::Thread::sleep (1);
        }
    });

    auto waitFor = [&] (const std::function<bool()>& done)
    {
        const auto until = juce::Time::getMillisecondCounter() + 20000;
        while (! done() && juce::Time::getMillisecondCounter() < until)
            juce::Thread::sleep (1);
        return done();
    };

    for (int round = 0; round < 20; ++round)
    {
        // Odd rounds wait for the signal and even rounds start at once, so both ways of starting
        // meet the running audio thread.
        ASSERT_TRUE (deck.recorder.startRecording (0, round % 2 == 1, {}));
        // 0.02 s is 960 samples at 48 kHz, the length the take is checked against below.
        ASSERT_TRUE (waitFor ([&] { return deck.recorder.getRecordSeconds() > 0.02; }));
        ASSERT_TRUE (deck.recorder.stopRecording());
        // These calls follow each other without a wait, so the audio thread may not have run a
        // block in between. Each has to succeed all the same.
        ASSERT_TRUE (deck.recorder.startDub (0, false));
        ASSERT_TRUE (deck.recorder.play());
        ASSERT_TRUE (deck.recorder.undoDub());

        // The take is one unbroken stretch of the ramp.
        const auto take = deck.written (AudioRecorder::takeWithLayer);
        ASSERT_GT (take.getNumSamples(), 960) << round;
        // Neighbouring samples must be one ramp step apart, with 65535 followed by 0. A lost,
        // repeated or overwritten block would break the chain.
        for (int i = 1; i < take.getNumSamples(); ++i)
            ASSERT_EQ ((rampPosition (take.getSample (0, i - 1)) + 1) % 65536, rampPosition (take.getSample (0, i)))
                << "round " << round << " sample " << i;

        ASSERT_TRUE (deck.recorder.discardTake());
    }

    // The thread uses the deck by reference, so it has to be joined before the deck goes out of
    // scope.
    running = false;
    audio.join();
}
