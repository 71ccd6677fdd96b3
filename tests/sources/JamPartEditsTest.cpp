// FIT and MATCH on a jam part: silence trimmed, the tempo found, the part
// lined up with the beat grid and stretched to whole beats, on the message
// thread and on a thread of its own; the copy and replace that take an edit
// back; and what the edits refuse.

#include "sources/DrumLoops.h"
#include "sources/JamFitJob.h"
#include "sources/RiffRecorder.h"
#include "sources/SourcesTestAudio.h"
#include "support/TestSupport.h"
#include <gtest/gtest.h>

using namespace drumloops;

namespace
{
    constexpr double rate = 48000.0;

    void putPart (RiffRecorder& jam, int part, const juce::AudioBuffer<float>& audio, int bars = 4)
    {
        ASSERT_TRUE (jam.replacePartAudio (part, audio.getReadPointer (0), audio.getReadPointer (1), audio.getNumSamples(), bars));
    }

    std::vector<float> partChannel (const RiffRecorder& jam, int part, int channel)
    {
        const float* samples = jam.getPartSamples (part, channel);
        return { samples, samples + jam.getPartRecordedLength (part) };
    }

    juce::AudioBuffer<float> padded (const juce::AudioBuffer<float>& audio, int before, int after)
    {
        juce::AudioBuffer<float> out (2, before + audio.getNumSamples() + after);
        out.clear();
        for (int c = 0; c < 2; ++c)
            out.copyFrom (c, before, audio, c, 0, audio.getNumSamples());
        return out;
    }
}

TEST (JamPartEdits, TrimSilenceCutsBothEndsOfTheTake)
{
    RiffRecorder jam;
    jam.prepare (rate, 128, 2);

    // Loud from the first sample to the last: nothing to cut.
    const auto loud = sourcestest::sine (2, 48000, 220.0, rate);
    auto loudEnds = loud;
    loudEnds.setSample (0, 0, 0.5f);
    loudEnds.setSample (1, 47999, -0.5f);
    putPart (jam, 0, loudEnds, 1);
    const int generation = jam.getAudioGeneration();
    EXPECT_TRUE (jam.trimSilence (0));
    EXPECT_EQ (jam.getPartRecordedLength (0), 48000);
    EXPECT_EQ (jam.getAudioGeneration(), generation);

    // Quiet ends go; the loop keeps its length and plays the rest as silence.
    const auto core = sourcestest::sine (2, 30000, 220.0, rate, 0.3f);
    auto withEnds = padded (core, 9000, 9000);
    withEnds.setSample (0, 100, 0.003f);     // below -50 dB
    withEnds.setSample (1, 47000, 0.0031f);
    putPart (jam, 0, withEnds, 1);
    const int loop = jam.getPartLoopLength (0);
    const auto before = partChannel (jam, 0, 0);
    ASSERT_TRUE (jam.trimSilence (0));

    const auto after = partChannel (jam, 0, 0);
    int first = 9000;
    while (std::abs (core.getSample (0, first - 9000)) < 0.003162f && std::abs (core.getSample (1, first - 9000)) < 0.003162f)
        ++first;
    ASSERT_EQ (after.front(), before[(size_t) first]);
    EXPECT_EQ (jam.getPartLoopLength (0), loop);
    EXPECT_LT (jam.getPartRecordedLength (0), 30000);
    EXPECT_GT (jam.getPartRecordedLength (0), 29900);
    EXPECT_EQ (jam.getPartSamples (0, 0)[jam.getPartRecordedLength (0)], 0.0f);
    EXPECT_EQ (jam.getPartSamples (0, 1)[jam.getCapacity() - 1], 0.0f);
    EXPECT_TRUE (jam.hasUnsavedAudio());

    // Nothing above the threshold: refused, the part as it was.
    juce::AudioBuffer<float> quiet (2, 20000);
    quiet.clear();
    quiet.setSample (0, 5, 0.003f);
    putPart (jam, 1, quiet, 1);
    EXPECT_FALSE (jam.trimSilence (1));
    EXPECT_EQ (jam.getPartRecordedLength (1), 20000);
}

TEST (JamPartEdits, TempoIsFoundInTheLongerPartOfAtLeastOneAndAHalfSeconds)
{
    RiffRecorder jam;
    jam.prepare (rate, 128, 2);
    double bpm = -1.0;

    EXPECT_FALSE (jam.detectTempo (bpm));
    EXPECT_EQ (bpm, 0.0);

    const auto loop = drumLoop (Groove::rock, 100.0, 4, rate);
    juce::AudioBuffer<float> brief (2, (int) (1.4 * rate));
    for (int c = 0; c < 2; ++c)
        brief.copyFrom (c, 0, loop, c, 0, brief.getNumSamples());

    putPart (jam, 0, brief);
    EXPECT_FALSE (jam.detectTempo (bpm));
    EXPECT_EQ (bpm, 0.0);

    // B is longer: its tempo.
    putPart (jam, 1, loop);
    ASSERT_TRUE (jam.detectTempo (bpm));
    EXPECT_EQ (bpm, 100.0);

    // A as long as B wins the tie.
    putPart (jam, 0, drumLoop (Groove::funk, 136.0, 4, rate));
    const int lengthA = jam.getPartRecordedLength (0);
    juce::AudioBuffer<float> sameLength (2, lengthA);
    for (int c = 0; c < 2; ++c)
        sameLength.copyFrom (c, 0, loop, c, 0, lengthA);
    putPart (jam, 1, sameLength);
    ASSERT_TRUE (jam.detectTempo (bpm));
    EXPECT_NEAR (bpm, 136.0, 2.0);
}

TEST (JamPartEdits, MatchLinesTheDownbeatUpWithTheStartOfThePart)
{
    RiffRecorder jam;
    jam.prepare (rate, 128, 2);
    const double bpm = 100.0;
    const auto loop = drumLoop (Groove::rock, bpm, 4, rate);
    const int n = loop.getNumSamples();
    const int by = 5 * (int) std::lround (60.0 / bpm / 4.0 * rate);
    const int bar = (int) std::lround (4 * 60.0 / bpm * rate);

    // Each bar's one played harder, then the loop turned five sixteenths on.
    auto accented = loop;
    for (int c = 0; c < 2; ++c)
        for (int start = 0; start < n; start += bar)
            accented.applyGain (c, start, (int) (0.1 * rate), 2.0f);

    juce::AudioBuffer<float> rotated (2, n);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < n; ++i)
            rotated.setSample (c, i, accented.getSample (c, (i + n - by) % n));

    putPart (jam, 0, rotated, 2);
    ASSERT_TRUE (jam.alignPartToBeat (0, bpm));
    EXPECT_EQ (jam.getBpm(), bpm);
    EXPECT_EQ (jam.getPartRecordedLength (0), n);
    EXPECT_EQ (jam.getPartBars (0), 4);
    EXPECT_EQ (jam.getPartLoopLength (0), n);

    // The part is the loop again, give or take one envelope hop.
    const float* aligned = jam.getPartSamples (0, 0);
    int found = -1;
    for (int r = -240; r <= 240 && found < 0; ++r)
    {
        bool same = true;
        for (int i = 0; i < 2000 && same; ++i)
            same = aligned[i] == accented.getSample (0, (i + r + n) % n);
        if (same)
            found = r;
    }
    EXPECT_GE (found, -240) << "the part is not the loop rotated";

    // Refused: no tempo below 40 BPM, nor less than half a second.
    const auto lined = partChannel (jam, 0, 0);
    EXPECT_FALSE (jam.alignPartToBeat (0, 30.0));
    EXPECT_EQ (partChannel (jam, 0, 0), lined);
    juce::AudioBuffer<float> half (2, 23999);
    for (int c = 0; c < 2; ++c)
        half.copyFrom (c, 0, loop, c, 0, 23999);
    putPart (jam, 1, half, 1);
    EXPECT_FALSE (jam.alignPartToBeat (1, bpm));
}

TEST (JamPartEdits, StretchMakesATakeWholeBeatsLong)
{
    // 2.05 beats at 120 BPM become exactly two beats, one second; pitch kept.
    RiffRecorder jam;
    jam.prepare (rate, 128, 2);
    const auto tone = sourcestest::sine (2, (int) std::lround (2.05 * 24000), 220.0, rate, 0.4f);
    putPart (jam, 0, tone, 1);

    ASSERT_TRUE (jam.stretchPartToBeats (0));
    EXPECT_EQ (jam.getPartRecordedLength (0), 48000);
    EXPECT_EQ (jam.getPartBars (0), 1);
    EXPECT_EQ (jam.getPartLoopLength (0), 96000);
    EXPECT_NEAR (sourcestest::zeroCrossingFrequency (jam.getPartSamples (0, 1), 2400, 45600, rate), 220.0, 0.5);
    EXPECT_EQ (jam.getPartSamples (0, 0)[48000], 0.0f);

    // Already whole beats: unchanged.
    const auto stretched = partChannel (jam, 0, 0);
    ASSERT_TRUE (jam.stretchPartToBeats (0));
    EXPECT_EQ (partChannel (jam, 0, 0), stretched);
}

TEST (JamPartEdits, FitTrimsFindsTheTempoLinesUpAndStretchesToWholeBeats)
{
    struct Case { Groove groove; double bpm; double swing; };

    for (const auto& c : { Case { Groove::rock, 100.0, 0.5 }, Case { Groove::funk, 96.0, 0.5 },
                           Case { Groove::fourOnTheFloor, 125.0, 0.6 } })
    {
        SCOPED_TRACE (grooveName (c.groove));
        RiffRecorder jam;
        jam.prepare (rate, 128, 2);

        // A played loose: late in, a little short of its bars.
        const auto loop = drumLoop (c.groove, c.bpm, 4, rate, c.swing, 0.3);
        putPart (jam, 0, loop);
        putPart (jam, 1, sourcestest::sine (2, (int) (4.5 * rate), 330.0, rate), 3);

        double tempo = -1.0;
        ASSERT_TRUE (jam.fitPart (0, tempo));
        EXPECT_EQ (tempo, c.bpm);
        EXPECT_EQ (jam.getBpm(), c.bpm);

        const int beat = (int) std::lround (60.0 / c.bpm * rate);
        const int length = jam.getPartRecordedLength (0);
        EXPECT_EQ (length, (int) std::lround (16 * 60.0 / c.bpm * rate));
        EXPECT_EQ (jam.getPartBars (0), 4);
        EXPECT_EQ (jam.getPartLoopLength (0), jam.barsToSamples (4));
        EXPECT_NEAR (jam.getPartLoopLength (0), 16 * beat, 16);

        // The other part counts its bars at the new tempo.
        EXPECT_EQ (jam.getPartBars (1), jam.samplesToBars ((int) (4.5 * rate)));
        EXPECT_TRUE (jam.hasUnsavedAudio());

        // The loop starts on its first hit.
        EXPECT_GT (std::abs (jam.getPartSamples (0, 0)[0]) + std::abs (jam.getPartSamples (0, 0)[600]), 0.01f);
    }

    // No beat in it: the current tempo, within 40 to 300.
    RiffRecorder jam;
    jam.prepare (rate, 128, 2);
    putPart (jam, 0, padded (sourcestest::sine (2, (int) (3.3 * rate), 196.0, rate), 4800, 0), 2);
    double tempo = 0.0;
    ASSERT_TRUE (jam.fitPart (0, tempo));
    EXPECT_EQ (tempo, 120.0);
    EXPECT_EQ (jam.getPartRecordedLength (0), 7 * 24000);

    // Nothing but silence: nothing to fit.
    juce::AudioBuffer<float> silent (2, 96000);
    silent.clear();
    putPart (jam, 1, silent, 1);
    EXPECT_FALSE (jam.fitPart (1, tempo));
    EXPECT_EQ (tempo, 0.0);
    EXPECT_EQ (jam.getPartRecordedLength (1), 96000);
}

TEST (JamPartEdits, EditsWaitForTheEngineToStopAndACopyTakesThemBack)
{
    RiffRecorder jam;
    jam.prepare (rate, 128, 2);
    const auto loop = drumLoop (Groove::rock, 110.0, 2, rate, 0.5, 0.2);
    putPart (jam, 0, loop, 2);

    juce::HeapBlock<float> left, right;
    int length = 0, bars = 0;
    ASSERT_TRUE (jam.copyPartAudio (0, left, right, length, bars));
    EXPECT_EQ (length, loop.getNumSamples());
    EXPECT_EQ (bars, 2);

    double tempo = 0.0;
    ASSERT_TRUE (jam.fitPart (0, tempo));
    ASSERT_NE (jam.getPartRecordedLength (0), length);

    // Put back: the part as it was.
    ASSERT_TRUE (jam.replacePartAudio (0, left, right, length, bars));
    EXPECT_EQ (jam.getPartRecordedLength (0), length);
    EXPECT_EQ (jam.getPartBars (0), 2);
    for (int i = 0; i < length; i += 7)
        ASSERT_EQ (jam.getPartSamples (0, 1)[i], loop.getSample (1, i)) << i;

    // Playing: no edit, no replace. Paused: edits again.
    ASSERT_TRUE (jam.play());
    const int generation = jam.getAudioGeneration();
    EXPECT_FALSE (jam.trimSilence (0));
    EXPECT_FALSE (jam.alignPartToBeat (0, 110.0));
    EXPECT_FALSE (jam.stretchPartToBeats (0));
    EXPECT_FALSE (jam.fitPart (0, tempo));
    EXPECT_FALSE (jam.replacePartAudio (0, left, right, length, bars));
    EXPECT_FALSE (jam.replacePartAudio (0, nullptr, nullptr, 0, 1));
    EXPECT_EQ (jam.getAudioGeneration(), generation);
    ASSERT_TRUE (jam.togglePlay());
    ASSERT_EQ (jam.getState(), JamState::paused);
    EXPECT_TRUE (jam.trimSilence (0));

    // No audio empties the part.
    ASSERT_TRUE (jam.replacePartAudio (0, nullptr, nullptr, 0, 3));
    EXPECT_FALSE (jam.partHasLoop (0));

    // Recording: no copy either.
    ASSERT_TRUE (jam.stop());
    ASSERT_TRUE (jam.record());
    EXPECT_FALSE (jam.copyPartAudio (0, left, right, length, bars));
    EXPECT_EQ (length, 0);
    EXPECT_EQ (left.get(), nullptr);
    EXPECT_FALSE (jam.copyPartAudio (1, left, right, length, bars));
}

TEST (JamPartEdits, FitRunsOnAThreadOfItsOwnAndDropsAResultTheJamHasMovedOnFrom)
{
    const auto loop = drumLoop (Groove::funk, 120.0, 4, rate, 0.5, 0.25);

    // The same fit on the message thread, for comparison.
    RiffRecorder reference;
    reference.prepare (rate, 128, 2);
    putPart (reference, 0, loop);
    double expectedTempo = 0.0;
    ASSERT_TRUE (reference.fitPart (0, expectedTempo));

    RiffRecorder jam;
    jam.prepare (rate, 128, 2);
    putPart (jam, 0, loop);
    bool lateCall = false;

    {
        JamFitJob job (jam);
        bool done = false, fitted = false;
        double tempo = -1.0;
        ASSERT_TRUE (job.start (0, [&] (bool ok, double t) { done = true; fitted = ok; tempo = t; }));
        EXPECT_TRUE (job.isRunning());
        EXPECT_FALSE (job.start (0, [] (bool, double) {}));

        ASSERT_TRUE (testsupport::pumpUntil ([&] { return done; }, 60000));
        EXPECT_TRUE (fitted);
        EXPECT_EQ (tempo, expectedTempo);
        EXPECT_FALSE (job.isRunning());
        EXPECT_EQ (partChannel (jam, 0, 1), partChannel (reference, 0, 1));
        EXPECT_EQ (jam.getPartBars (0), reference.getPartBars (0));

        // The part changes while the fit runs: its result is dropped.
        putPart (jam, 0, loop);
        done = false;
        ASSERT_TRUE (job.start (0, [&] (bool ok, double t) { done = true; fitted = ok; tempo = t; }));
        jam.clearPart (1);
        putPart (jam, 1, loop);
        ASSERT_TRUE (testsupport::pumpUntil ([&] { return done; }, 60000));
        EXPECT_FALSE (fitted);
        EXPECT_EQ (tempo, 0.0);
        EXPECT_EQ (jam.getPartRecordedLength (0), loop.getNumSamples());

        // Refused while playing, and for an empty part.
        ASSERT_TRUE (jam.play());
        EXPECT_FALSE (job.start (0, [] (bool, double) {}));
        ASSERT_TRUE (jam.stop());
        jam.clearPart (0);
        EXPECT_FALSE (job.start (0, [] (bool, double) {}));

        // A job that goes while it runs calls nothing back.
        putPart (jam, 0, loop);
        ASSERT_TRUE (job.start (0, [&] (bool, double) { lateCall = true; }));
    }

    testsupport::pump (200);
    EXPECT_FALSE (lateCall);
    EXPECT_EQ (jam.getPartRecordedLength (0), loop.getNumSamples());
}
