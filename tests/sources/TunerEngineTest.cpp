// The tuner engine fed with synthesised strings, noise and silence, as the
// audio callback feeds it, and analysed as the panel's timer does.

#include "sources/TunerEngine.h"
#include "SourcesTestAudio.h"
#include <gtest/gtest.h>
#include <cmath>
#include <random>
#include <thread>

namespace
{
// Signed distance in cents: positive when f lies above the reference. 443 Hz against 440 Hz gives
// 1200 * log2 (1.00682), about +11.8.
double centsBetween (double f, double reference) { return 1200.0 * std::log2 (f / reference); }

// A plucked-string-like tone: six harmonics falling off as 1/k.
class ToneFeeder
{
public:
    // Keeps a reference, so the tuner must outlive the feeder. The rate has to be the one the
    // tuner was prepared with, or each tone arrives at the wrong pitch.
    ToneFeeder (TunerEngine& t, double r) : tuner (t), rate (r) {}

    // The phase carries over from call to call, so successive windows of one tone join without a
    // click and a change of pitch bends the wave instead of cutting it.
    void tone (double hz, int samples, float amplitude = 0.3f, int blockSize = 256)
    {
        std::vector<float> block ((size_t) blockSize);

        for (int done = 0; done < samples; done += blockSize)
        {
            const int n = std::min (blockSize, samples - done);

            for (int i = 0; i < n; ++i)
            {
                double s = 0.0;
                for (int k = 1; k <= 6; ++k)
                    s += std::sin (k * phase) / k;

                // The six-harmonic sum peaks near 1.62, so after the division by 1.5 the block
                // peaks slightly above the amplitude: about 0.32 for 0.3.
                block[(size_t) i] = amplitude * (float) (s / 1.5);
                phase += juce::MathConstants<double>::twoPi * hz / rate;
                // Wrapping keeps the phase small enough for precise sines. Removing whole turns is
                // seamless for the harmonics too, because k is an integer.
                if (phase > 1000.0)
                    phase = std::fmod (phase, juce::MathConstants<double>::twoPi);
            }

            tuner.feed (block.data(), n);
        }
    }

    // Feeds whole blocks of 256, so a count that is no multiple of 256 is rounded up. The
    // generator is seeded afresh in each call: runs are repeatable, and every call delivers the
    // same sequence from its start.
    void noise (int samples, float amplitude)
    {
        std::mt19937 random (7);
        std::uniform_real_distribution<float> u (-amplitude, amplitude);
        std::vector<float> block (256);

        for (int done = 0; done < samples; done += 256)
        {
            for (auto& s : block)
                s = u (random);
            tuner.feed (block.data(), 256);
        }
    }

    // Zeros are still fed as new samples, which is what lets an analysis count a miss. At 0 Hz the
    // phase stands still, so a later tone resumes where the last one stopped.
    void silence (int samples) { tone (0.0, samples, 0.0f); }

    // Feeds one analysis window of a tone and analyses it.
    void analyseTone (double hz, int times = 1)
    {
        for (int i = 0; i < times; ++i)
        {
            tone (hz, samplesPerAnalysis());
            tuner.analyse();
        }
    }

    // Input samples that make up one window. Above 48 kHz the factor rounds up: 44100 and 48000
    // give 1, 96000 gives 2, as two input samples are averaged into one.
    int samplesPerAnalysis() const
    {
        return TunerEngine::analysisSize * juce::jmax (1, (int) std::ceil (rate / 48000.0));
    }

private:
    TunerEngine& tuner;
    double rate;
    double phase = 0.0;
};

// The note is a MIDI number, with 69 as the A at 440 Hz.
struct RangeCase { double rate; double hz; int note; };

class TunerRangeTest : public ::testing::TestWithParam<RangeCase> {};

// A tuner prepared at 48 kHz with its feeder.
class TunerEngineTest : public ::testing::Test
{
protected:
    void SetUp() override { tuner.prepare (48000.0); }

    TunerEngine tuner;
    // Declared after the tuner it refers to. It is built before SetUp() prepares the tuner, which
    // works because the feeder stores only the reference and the rate.
    ToneFeeder feeder { tuner, 48000.0 };
};
}

TEST_P (TunerRangeTest, DetectsNoteAndCentsAcrossTheGuitarRange)
{
    const auto c = GetParam();
    TunerEngine tuner;
    tuner.prepare (c.rate);
    ToneFeeder feeder (tuner, c.rate);

    feeder.analyseTone (c.hz, 8);

    ASSERT_TRUE (tuner.hasPitch()) << c.hz << " Hz at " << c.rate;
    EXPECT_EQ (tuner.getNote(), c.note) << c.hz << " Hz at " << c.rate;

    // The expected deviation comes from the equal-tempered pitch of the note. For 111.32 Hz and
    // note 45 that pitch is 110 Hz, so about +20.7 cents.
    const double expectedCents = centsBetween (c.hz, 440.0 * std::pow (2.0, (c.note - 69) / 12.0));
    EXPECT_NEAR (tuner.getCents(), expectedCents, 1.5) << c.hz << " Hz at " << c.rate;
    EXPECT_NEAR (tuner.getFrequency(), c.hz, c.hz * 0.001);
}

// Test names may hold only letters, digits and underscores, hence the replaced dot. They must also
// be unique, so the rate is part of the name: 82.407 Hz occurs at three rates.
INSTANTIATE_TEST_SUITE_P (Range, TunerRangeTest, ::testing::Values (
    RangeCase { 48000.0, 82.407, 40 },          // low E
    RangeCase { 48000.0, 110.0 * 1.012, 45 },   // A string, about 21 cents sharp
    RangeCase { 48000.0, 146.832, 50 },
    RangeCase { 48000.0, 196.0 * 0.992, 55 },   // about 14 cents flat
    RangeCase { 48000.0, 246.942, 59 },
    RangeCase { 48000.0, 329.628, 64 },         // high E
    RangeCase { 48000.0, 446.0, 69 },           // +23 cents
    RangeCase { 48000.0, 659.255, 76 },
    RangeCase { 48000.0, 987.767, 83 },         // B5, 19th fret of the high E
    RangeCase { 48000.0, 1174.659, 86 },        // D6
    RangeCase { 44100.0, 82.407, 40 },
    RangeCase { 44100.0, 440.0, 69 },
    RangeCase { 44100.0, 1046.502, 84 },
    RangeCase { 96000.0, 82.407, 40 },          // averaged down to 48 kHz
    RangeCase { 96000.0, 659.255, 76 }),
    [] (const auto& info) { return juce::String ((int) info.param.rate).toStdString() + "Hz_"
                                   + juce::String (info.param.hz, 0).replaceCharacter ('.', '_').toStdString() + "Hz"; });

TEST (TunerEnginePluck, APluckedStringReadsTrueOnceItRings)
{
    // A low string rings for seconds, and the player tunes while it does: from
    // half a second after the attack every reading must be the right note
    // within half a cent, fed and read as the callback and the panel do.
    constexpr double rate = 48000.0;

    for (int note : { 28, 40, 45, 64 })   // E1, E2, A2, E4
    {
        const double hz = 440.0 * std::pow (2.0, (note - 69) / 12.0);
        SCOPED_TRACE (juce::String (hz) + " Hz");
        const auto signal = sourcestest::pluckedString (hz, rate, 0.25, 2.5);
        const int attack = (int) (rate * 0.25);

        TunerEngine tuner;
        tuner.prepare (rate);
        int readings = 0;

        for (int start = 0; start + 128 <= (int) signal.size(); start += 128)
        {
            // Blocks of 128 with an analysis after every ninth make 1152 samples, or 24 ms,
            // between analyses: close to 42 a second.
            tuner.feed (signal.data() + start, 128);

            // The panel's 40 Hz timer.
            if ((start / 128) % 9 != 8)
                continue;

            // Analyses also run through the lead-in and the attack, so whatever state these leave
            // in the tuner is part of the test. Only the checks wait for half a second after the
            // attack.
            tuner.analyse();

            if (start - attack < (int) (rate / 2))
                continue;

            const auto r = tuner.getReading();
            ASSERT_TRUE (r.hasPitch) << (start - attack) / rate << " s after the attack";
            ASSERT_EQ (r.note, note);
            // hz was computed from this same note, so the subtracted term is zero and the reading
            // itself must lie within half a cent of 0.
            ASSERT_NEAR (r.cents - centsBetween (hz, 440.0 * std::pow (2.0, (note - 69) / 12.0)), 0.0, 0.5)
                << (start - attack) / rate << " s after the attack";
            ++readings;
        }

        // Keeps the test from passing with hardly anything checked: 61 readings at 24 ms cover
        // about 1.5 s of ringing.
        EXPECT_GT (readings, 60);
    }
}

TEST (TunerEngineThreads, AReadingIsAlwaysOneAnalysisWhole)
{
    // The panel reads on its own timer while analyses go on: alternating
    // notes make any mix of two analyses show (a note with another
    // analysis's frequency or cents).
    TunerEngine tuner;
    // Prepared before the thread starts, so that only feeding, analysing and reading overlap.
    tuner.prepare (48000.0);
    std::atomic<bool> done { false };

    std::thread analyser ([&]
    {
        ToneFeeder feeder (tuner, 48000.0);

        // 443 Hz lies at note 69 with +11.8 cents, 327 Hz at note 64 with -13.9, so note, cents
        // and frequency all differ between the two tones.
        for (int i = 0; i < 300; ++i)
            feeder.analyseTone (i % 2 == 0 ? 443.0 : 327.0);

        done.store (true);
    });

    int checked = 0, mixed = 0;

    while (! done.load())
    {
        // One call has to deliver all fields together; separate getters could straddle two
        // analyses.
        const auto r = tuner.getReading();

        if (! r.hasPitch)
            continue;

        ++checked;
        // Both values are positions in cents on one scale. A whole reading of 443 Hz gives 6911.8
        // twice. Note 64 with that frequency would be 500 off, and the cents of the other tone
        // about 26 off, both far beyond the 0.5 allowed.
        const double shown = 100.0 * r.note + r.cents;
        const double fromFrequency = 100.0 * 69.0 + centsBetween (r.frequency, 440.0);

        // Mixed readings are counted rather than asserted here: a fatal assertion would return
        // before the join, and destroying a joinable thread ends the program.
        if (std::abs (shown - fromFrequency) > 0.5)
            ++mixed;
    }

    analyser.join();
    // Without a single reading that had a pitch, zero mixed ones would prove nothing.
    EXPECT_GT (checked, 0);
    EXPECT_EQ (mixed, 0) << "of " << checked << " readings";
}

TEST_F (TunerEngineTest, NoiseAndSilenceGiveNoNote)
{

    // Checked after every analysis, so a note that flashes up only briefly fails as well.
    for (int i = 0; i < 12; ++i)
    {
        feeder.noise (4096, 0.5f);
        tuner.analyse();
        EXPECT_FALSE (tuner.hasPitch()) << "analysis " << i;
    }

    EXPECT_EQ (tuner.getNote(), -1);

    for (int i = 0; i < 3; ++i)
    {
        feeder.silence (4096);
        tuner.analyse();
    }

    EXPECT_EQ (tuner.getNote(), -1);
}

TEST_F (TunerEngineTest, PitchAboveTheRangeIsNoNoteNotALowerOctave)
{
    for (double hz : { 1300.0, 1500.0, 1760.0, 2400.0 })
    {
        // A new engine for each frequency, so no note held from the previous one can influence the
        // result. Half of 1300 Hz, 650 Hz, is inside the range and would be the typical wrong
        // answer.
        TunerEngine fresh;
        fresh.prepare (48000.0);
        ToneFeeder freshFeeder (fresh, 48000.0);

        for (int i = 0; i < 6; ++i)
        {
            freshFeeder.analyseTone (hz);
            EXPECT_FALSE (fresh.hasPitch()) << hz << " Hz read as note " << fresh.getNote();
        }
    }

    // A locked note followed by a pitch above the range counts misses and clears.
    feeder.analyseTone (440.0, 3);
    ASSERT_EQ (tuner.getNote(), 69);

    // A pitch above the range counts like silence: nine misses keep the A, the tenth clears it.
    feeder.analyseTone (1318.5, 9);
    EXPECT_EQ (tuner.getNote(), 69);
    feeder.analyseTone (1318.5);
    EXPECT_EQ (tuner.getNote(), -1);
}

TEST_F (TunerEngineTest, ResumingAfterIdleShowsNoStaleNote)
{

    feeder.analyseTone (440.0, 3);
    ASSERT_EQ (tuner.getNote(), 69);

    // The panel stops analysing while the audio goes on: the A still rings
    // while the ring fills up, then the player moves to the high E.
    feeder.tone (440.0, 10000);
    // Together with the line above, 58000 samples arrive without an analysis, so the next
    // analyse() meets a long backlog instead of one fresh window.
    feeder.tone (329.628, 48000);

    tuner.analyse();
    EXPECT_EQ (tuner.getNote(), -1) << "the first analysis after the pause showed the old note";
    EXPECT_FALSE (tuner.hasPitch());

    // One more window is enough for the E, since the old note has already been dropped and holds
    // nothing back.
    feeder.analyseTone (329.628);
    EXPECT_EQ (tuner.getNote(), 64);
}

TEST_F (TunerEngineTest, MissesKeepTheNoteNineTimesAndClearOnTheTenth)
{
    feeder.analyseTone (196.0, 3);
    ASSERT_EQ (tuner.getNote(), 55);
    const float lastCents = tuner.getCents();

    for (int i = 0; i < 9; ++i)
    {
        feeder.silence (4096);
        tuner.analyse();
        EXPECT_EQ (tuner.getNote(), 55) << "miss " << i + 1;
    }

    feeder.silence (4096);
    tuner.analyse();
    EXPECT_EQ (tuner.getNote(), -1);
    EXPECT_FALSE (tuner.hasPitch());
    // Clearing removes the note but leaves frequency and cents at their last values, so a caller
    // must check hasPitch() before using them.
    EXPECT_NEAR (tuner.getFrequency(), 196.0f, 0.5f);   // kept
    EXPECT_FLOAT_EQ (tuner.getCents(), lastCents);

    // Too few new samples is no analysis at all, so no miss.
    feeder.analyseTone (196.0, 2);
    ASSERT_EQ (tuner.getNote(), 55);
    feeder.silence (1000);
    tuner.analyse();
    EXPECT_TRUE (tuner.hasPitch());
}

TEST_F (TunerEngineTest, HysteresisHoldsANoteUpToSixtyCents)
{
    feeder.analyseTone (440.0, 3);
    ASSERT_EQ (tuner.getNote(), 69);

    // From 52 cents on, the nearest note is already 70, yet the held 69 must stay. The steps end
    // at 58, just inside the limit.
    for (int c = 40; c <= 58; c += 3)
    {
        feeder.analyseTone (440.0 * std::pow (2.0, c / 1200.0), 2);
        EXPECT_EQ (tuner.getNote(), 69) << c << " cents sharp";
    }

    // 61 cents is past the limit, so the note moves up a semitone and the deviation is counted
    // from there: 61 - 100 = -39.
    feeder.analyseTone (440.0 * std::pow (2.0, 61 / 1200.0), 8);
    EXPECT_EQ (tuner.getNote(), 70);
    EXPECT_NEAR (tuner.getCents(), -39.0f, 1.5f);
}

TEST_F (TunerEngineTest, ReferenceAndCentOffset)
{

    tuner.setReferenceHz (432.0f);
    EXPECT_FLOAT_EQ (tuner.getReferenceHz(), 432.0f);
    tuner.setReferenceHz (400.0f);
    EXPECT_FLOAT_EQ (tuner.getReferenceHz(), 415.0f);
    tuner.setReferenceHz (500.0f);
    EXPECT_FLOAT_EQ (tuner.getReferenceHz(), 466.0f);
    // Back to the default reference, so that the next check sees the cent offset alone.
    tuner.setReferenceHz (440.0f);

    tuner.setCentOffset (80.0f);
    EXPECT_FLOAT_EQ (tuner.getCentOffset(), 50.0f);
    // The offset raises the target by 10 cents, so an exact 440 Hz reads 10 cents flat, which is
    // too far off to count as in tune.
    tuner.setCentOffset (10.0f);

    feeder.analyseTone (440.0, 8);
    EXPECT_EQ (tuner.getNote(), 69);
    EXPECT_NEAR (tuner.getCents(), -10.0f, 1.0f);
    EXPECT_FALSE (tuner.isInTune());

    tuner.setCentOffset (0.0f);
    tuner.setReferenceHz (432.0f);
    // Against the 440 Hz reference this tone would read about 32 cents flat; with the reference at
    // 432 Hz it is the exact A.
    feeder.analyseTone (432.0, 8);
    EXPECT_EQ (tuner.getNote(), 69);
    EXPECT_TRUE (tuner.isInTune());
}

TEST_F (TunerEngineTest, NoteNamesAndOctaves)
{
    // The flat sign is spelled out as UTF-8 bytes, so the comparison doesn't depend on the
    // encoding of the source.
    EXPECT_EQ (TunerEngine::noteName (61), juce::String::fromUTF8 ("D\xe2\x99\xad"));
    EXPECT_EQ (TunerEngine::noteName (69), "A");
    EXPECT_EQ (TunerEngine::noteName (128), "-");
    EXPECT_EQ (TunerEngine::noteName (-1), "-");
    EXPECT_EQ (TunerEngine::octaveOf (60), 4);
    EXPECT_EQ (TunerEngine::octaveOf (12), 0);
    EXPECT_EQ (TunerEngine::octaveOf (69), 4);
    // Octaves follow note / 12 - 1, so 60 gives 4. A note past 127 gives 0, which is also the real
    // octave of note 12, so the result can't be used to tell a bad note.
    EXPECT_EQ (TunerEngine::octaveOf (200), 0);
}

TEST_F (TunerEngineTest, NothingBeforePrepare)
{
    // A separate engine, because the fixture's own is already prepared in SetUp().
    TunerEngine unprepared;
    std::vector<float> block (8192, 0.5f);
    unprepared.feed (block.data(), (int) block.size());
    unprepared.analyse();
    EXPECT_EQ (unprepared.getNote(), -1);
}

namespace
{
// Renders the reference tone into a stereo buffer in blocks.
std::vector<float> renderDrone (TunerEngine& tuner, int samples, int blockSize = 128)
{
    // The buffers start at zero because the tone is added to what they hold; what comes back is
    // then the tone alone.
    std::vector<float> left ((size_t) samples, 0.0f), right ((size_t) samples, 0.0f);

    for (int done = 0; done < samples; done += blockSize)
    {
        const int n = std::min (blockSize, samples - done);
        float* outs[] = { left.data() + done, right.data() + done };
        tuner.renderDrone (outs, 2, n);
    }

    // Both channels must carry the same samples, which is why returning the left one is enough.
    for (size_t i = 0; i < left.size(); ++i)
        EXPECT_EQ (left[i], right[i]);

    return left;
}

// Measures with a separate engine at default settings, so an offset set on the rendering engine
// shows up in the result. The signal must hold at least 6 * 4096 samples. No pitch returns 0,
// which fails the caller's comparison.
double measuredFrequency (const std::vector<float>& signal, double rate)
{
    TunerEngine detector;
    detector.prepare (rate);
    for (int i = 0; i < 6; ++i)
    {
        detector.feed (signal.data() + i * 4096, 4096);
        detector.analyse();
    }
    return detector.hasPitch() ? detector.getFrequency() : 0.0;
}
}

TEST_F (TunerEngineTest, ReferenceToneFrequencyAndOffset)
{
    struct Case { int note; float offset; double rate; };

    for (auto c : { Case { 69, 0.0f, 48000.0 }, Case { 69, 10.0f, 48000.0 }, Case { 40, 0.0f, 44100.0 },
                    Case { 84, -20.0f, 48000.0 }, Case { 31, 0.0f, 96000.0 } })
    {
        TunerEngine engine;
        engine.prepare (c.rate);
        engine.setCentOffset (c.offset);
        engine.setDroneNote (c.note);
        engine.setDroneOn (true);

        const auto tone = renderDrone (engine, 6 * 4096);
        // The offset enters as a fraction of a semitone: note 69 with +10 cents is about 442.55
        // Hz. The tolerance of 0.05 % below is less than one cent.
        const double expected = 440.0 * std::pow (2.0, (c.note - 69 + c.offset / 100.0) / 12.0);

        EXPECT_NEAR (measuredFrequency (tone, c.rate), expected, expected * 0.0005) << "note " << c.note;

        float peak = 0.0f;
        for (auto s : tone)
            peak = std::max (peak, std::abs (s));
        EXPECT_GT (peak, 0.05f);
        EXPECT_LE (peak, 0.18f);
    }
}

TEST_F (TunerEngineTest, ReferenceToneFadesInAndOut)
{

    // Nothing is added while off.
    auto silent = renderDrone (tuner, 512);
    for (auto s : silent)
        ASSERT_EQ (s, 0.0f);

    tuner.setDroneOn (true);
    // 4800 samples are far more than the rise takes, so the tone is at full level when it is
    // switched off.
    const auto on = renderDrone (tuner, 4800);

    // The level rises at 1/384 per sample: 0.18 after 70 samples.
    float earlyPeak = 0.0f;
    for (int i = 0; i < 16; ++i)
        earlyPeak = std::max (earlyPeak, std::abs (on[(size_t) i]));
    // After 16 samples the level has reached at most 16/384, about 0.042, so a tone that starts at
    // full level fails.
    EXPECT_LT (earlyPeak, 16.0f / 384.0f);

    tuner.setDroneOn (false);
    const auto off = renderDrone (tuner, 512);

    // A linear decay over about 70 samples, not a cut.
    float decayPeak = 0.0f;
    for (int i = 0; i < 40; ++i)
        decayPeak = std::max (decayPeak, std::abs (off[(size_t) i]));
    // The ceiling checked next would also accept instant silence; this lower bound is what rules
    // out a cut.
    EXPECT_GT (decayPeak, 0.01f);

    // The ceiling falls with the level: 0.177 at the first sample, 0.076 at the fortieth, and 0
    // from the seventieth on. The small extra term allows for float rounding.
    for (size_t i = 0; i < off.size(); ++i)
        EXPECT_LE (std::abs (off[i]), juce::jmax (0.0f, 0.18f - (float) (i + 1) / 384.0f) + 1.0e-6f) << i;

    // Starts ten samples after the computed end and compares exactly: the fade has to reach true
    // zero, not a faint remainder.
    for (size_t i = 80; i < off.size(); ++i)
        ASSERT_EQ (off[i], 0.0f) << i;
}
