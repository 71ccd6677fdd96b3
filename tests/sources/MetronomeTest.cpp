// The metronome driven by a real Transport the way the engine drives it:
// render a block, then advance the transport. Rendered output is compared
// sample by sample against the clicks placed where the beats fall.

#include "sources/Metronome.h"
#include "audio/Transport.h"
#include <gtest/gtest.h>
#include <cmath>

namespace
{
// Gain of each channel at pan 0, about 0.7071, so the squares of both channels sum to 1. Expected
// signals are built at unit gain and scaled by this when they are compared.
const float centre = std::cos (juce::MathConstants<float>::pi / 4.0f);

struct Block
{
    // start is the index of the block's first sample in the output. ppq is the transport position
    // at that sample and q the quarter notes per sample: 120 BPM at 48000 Hz gives 120 / (48000 x
    // 60) = 1/24000.
    int start, length;
    double ppq, q;
};

// Runs a metronome and its transport and keeps the stereo output.
struct Rig
{
    // totalSamples fixes the output for the whole test, because run() writes straight into it at
    // the current position.
    explicit Rig (double rate, int totalSamples) : sampleRate (rate), output (2, totalSamples)
    {
        // A newly allocated buffer holds undefined samples, and the checks for silence need zeros.
        output.clear();
        transport.prepare (rate);
        metronome.prepare (rate, 512, 2);
        metronome.waitForDrumKits();
        // 0 dB is a gain of 1, so a test that leaves the level alone can compare clicks without a
        // level factor.
        metronome.setLevelDb (0.0f);
    }

    // Renders blocks cycling through the given sizes until 'until' samples.
    void run (int until, std::initializer_list<int> sizes)
    {
        // until is an absolute position, not a count, so a later call carries on where the last
        // one ended. The size cycle starts again from its first entry at each call.
        std::vector<int> cycle (sizes);
        size_t next = 0;

        while (position < until)
        {
            // The last block is cut short so that the position lands exactly on until. With blocks
            // of 128 up to 6000, the 47th block has 112 samples.
            const int n = std::min (cycle[next++ % cycle.size()], until - position);
            float* channels[] = { output.getWritePointer (0, position), output.getWritePointer (1, position) };
            // Noted before rendering and advancing, so ppq belongs to the block's first sample.
            // The tempo is noted per block, which lets sampleAt() follow a tempo change between
            // two runs.
            blocks.push_back ({ position, n, transport.getPpqPosition(), transport.getBpm() / (sampleRate * 60.0) });
            metronome.render (channels, 2, n, &transport);
            // One entry per block, read after the block is rendered: beats[i] belongs to
            // blocks[i].
            beats.push_back (metronome.getCurrentBeat());
            // Must follow render(), which needs the transport to stand at the block's first
            // sample.
            transport.advance (n);
            position += n;
        }
    }

    // The sample nearest to a position of the transport, -1 when not rendered.
    int sampleAt (double ppq) const
    {
        for (const auto& b : blocks)
        {
            // Distance from the block's first sample to the wanted position, in samples and
            // usually fractional.
            const double x = (ppq - b.ppq) / b.q;
            // The half-open range shifted by half a sample gives each position to one block only.
            // A beat at 479.7 in a block of 480 is rejected there and found in the next block at
            // -0.3, which rounds to its sample 0.
            if (x >= -0.5 && x < b.length - 0.5)
                return b.start + (int) std::floor (x + 0.5);
        }
        return -1;
    }

    double sampleRate;
    Transport transport;
    Metronome metronome;
    juce::AudioBuffer<float> output;
    std::vector<Block> blocks;
    std::vector<int> beats;
    int position = 0;
};

// The wanted output as one mono signal at unit gain. Sounds that overlap are summed.
struct Expected
{
    explicit Expected (int samples) : signal ((size_t) samples, 0.0f) {}

    void add (int at, const std::vector<float>& click, float gain)
    {
        // A position of -1 from sampleAt() fails here before it can be used as an index. The
        // assertion leaves only this method, so the calling test goes on.
        ASSERT_GE (at, 0);
        for (size_t i = 0; i < click.size() && at + (int) i < (int) signal.size(); ++i)
            signal[(size_t) at + i] += click[i] * gain;
    }

    // Same mixing for a drum sample. Only its first channel is used, and expectOutput() then wants
    // that signal in both output channels.
    void add (int at, const juce::AudioBuffer<float>& sample, float gain)
    {
        ASSERT_GE (at, 0);
        for (int i = 0; i < sample.getNumSamples() && at + i < (int) signal.size(); ++i)
            signal[(size_t) (at + i)] += sample.getSample (0, i) * gain;
    }

    std::vector<float> signal;
};

// Both channels carry the expected signal at the centre pan gain.
void expectOutput (const Rig& rig, const Expected& expected, float tolerance = 1.0e-5f)
{
    // Shared by both channels: after five mismatches the comparison stops, so a shifted click
    // doesn't flood the log with thousands of failures.
    int mismatches = 0;
    for (int c = 0; c < 2; ++c)
        for (size_t i = 0; i < expected.signal.size() && mismatches < 5; ++i)
            if (std::abs (rig.output.getSample (c, (int) i) - expected.signal[i] * centre) > tolerance)
            {
                ADD_FAILURE() << "channel " << c << " sample " << i << ": " << rig.output.getSample (c, (int) i)
                              << " instead of " << expected.signal[i] * centre;
                ++mismatches;
            }
}
}

TEST (MetronomeTest, ClicksOnTheBeatsAt120BpmWithAnAccentedOne)
{
    Rig rig (48000.0, 120000);
    rig.metronome.setSound (Metronome::click);
    rig.metronome.setPlaying (true, false);
    rig.run (120000, { 480 });   // 24000 is a block border: each beat must sound once

    const auto& m = rig.metronome;
    // 0.12 seconds at 48000 Hz.
    EXPECT_EQ (m.getClickLength(), 5760);

    Expected expected (120000);
    expected.add (0, m.getAccentClick (0), 1.0f);
    expected.add (24000, m.getNormalClick (0), 1.0f);
    expected.add (48000, m.getNormalClick (0), 1.0f);
    expected.add (72000, m.getNormalClick (0), 1.0f);
    expected.add (96000, m.getAccentClick (0), 1.0f);
    expectOutput (rig, expected);

    // At 24000 samples per beat and 480 per block, a beat lasts 50 blocks. Block 199 is the last
    // of beat 3, and block 200 starts the next bar at 96000.
    EXPECT_EQ (rig.beats[0], 0);
    EXPECT_EQ (rig.beats[50], 1);      // block starting at 24000
    EXPECT_EQ (rig.beats[49], 0);
    EXPECT_EQ (rig.beats[199], 3);
    EXPECT_EQ (rig.beats[200], 0);

    // Stopping resets the published beat at once, without another block being rendered.
    rig.metronome.setPlaying (false, false);
    EXPECT_EQ (rig.metronome.getCurrentBeat(), -1);
}

TEST (MetronomeTest, GridIsSampleAccurateAcrossOddBlocksAndTempoChanges)
{
    struct Case { double rate; double bpm1; double bpm2; int numerator; };

    for (auto c : { Case { 48000.0, 120.0, 150.0, 4 }, Case { 44100.0, 137.0, 91.3, 3 }, Case { 48000.0, 300.0, 40.0, 4 } })
    {
        const int total = (int) (c.rate * 8);
        Rig rig (c.rate, total);
        rig.metronome.setSound (Metronome::wood);
        rig.metronome.setPlaying (true, false);
        rig.transport.setBpm (c.bpm1);
        rig.transport.setTimeSignature (c.numerator, 4);

        // The tempo changes between two beats. In the first case 3.3 seconds are 6.6 beats, so the
        // remaining 0.4 beat takes 0.4 x 19200 = 7680 samples at 150 BPM instead of 9600 at 120.
        rig.run ((int) (c.rate * 3.3), { 97, 131, 1, 257, 61, 1024, 7 });
        rig.transport.setBpm (c.bpm2);
        rig.run (total, { 113, 509, 3, 255, 64 });

        Expected expected (total);
        const auto& m = rig.metronome;
        int clicks = 0;

        for (int k = 0;; ++k)
        {
            // With a denominator of 4, every whole ppq is a beat. The first beat that was not
            // rendered ends the loop.
            const int at = rig.sampleAt (k);
            if (at < 0)
                break;

            expected.add (at, k % c.numerator == 0 ? m.getAccentClick (2) : m.getNormalClick (2), 1.0f);
            ++clicks;
        }

        // Without this, a sampleAt() that gave up early would leave too few expected clicks to
        // prove much.
        EXPECT_GT (clicks, 5);
        SCOPED_TRACE (testing::Message() << c.rate << " Hz, " << c.bpm1 << " to " << c.bpm2 << " BPM");
        expectOutput (rig, expected);
    }
}

TEST (MetronomeTest, SixEightAccentsBeatsOneAndFourOfHalfLength)
{
    Rig rig (48000.0, 150000);
    rig.metronome.setSound (Metronome::cowbell);
    rig.metronome.setSwing (true);   // does nothing in eighths
    rig.metronome.setPlaying (true, false);
    rig.transport.setTimeSignature (6, 8);
    rig.run (150000, { 500, 333 });

    Expected expected (150000);
    const auto& m = rig.metronome;
    // An eighth is half a quarter, so 12000 samples at 120 BPM. Thirteen clicks start within
    // 150000 samples, with accents at k = 0, 3, 6, 9 and 12.
    for (int k = 0; k * 12000 < 150000; ++k)
        expected.add (k * 12000, k % 6 == 0 || k % 6 == 3 ? m.getAccentClick (3) : m.getNormalClick (3), 1.0f);
    expectOutput (rig, expected);
}

TEST (MetronomeTest, SwingAddsAHalfGainOffBeatTwoThirdsThroughEachQuarter)
{
    Rig rig (48000.0, 100000);
    rig.metronome.setSound (Metronome::click);
    rig.metronome.setSwing (true);
    rig.metronome.setPlaying (true, false);
    rig.run (100000, { 256, 77 });

    Expected expected (100000);
    const auto& m = rig.metronome;
    for (int k = 0; k < 5; ++k)
    {
        // A quarter has 24000 samples, so its swung off-beat comes 16000 after it. The fifth
        // off-beat would fall at 112000, past the end.
        expected.add (k * 24000, k % 4 == 0 ? m.getAccentClick (0) : m.getNormalClick (0), 1.0f);
        if (k * 24000 + 16000 < 100000)
            expected.add (k * 24000 + 16000, m.getNormalClick (0), 0.5f);
    }
    expectOutput (rig, expected);
}

TEST (MetronomeTest, LevelPanMuteAndStop)
{
    Rig rig (48000.0, 30000);
    rig.metronome.setSound (Metronome::click);
    rig.metronome.setLevelDb (-6.0f);
    rig.metronome.setPan (-1.0f);
    rig.metronome.setPlaying (true, false);
    rig.run (6000, { 128 });

    const auto& accent = rig.metronome.getAccentClick (0);
    // -6 dB is a gain of about 0.501. Panned hard left, the left channel gets all of it and the
    // right none, so the centre gain plays no part here.
    const float g = std::pow (10.0f, -6.0f / 20.0f);
    for (int i = 0; i < 6000; ++i)
    {
        const float expected = i < 5760 ? accent[(size_t) i] * g : 0.0f;
        ASSERT_NEAR (rig.output.getSample (0, i), expected, 1.0e-6f) << i;
        ASSERT_NEAR (rig.output.getSample (1, i), 0.0f, 1.0e-6f) << i;
    }

    // Muted: silent, but the beat lamps keep moving.
    rig.metronome.setMuted (true);
    rig.run (30000, { 128 });
    EXPECT_EQ (rig.output.getMagnitude (6000, 24000), 0.0f);
    EXPECT_EQ (rig.beats.back(), 1);

    rig.metronome.setPlaying (false, false);
    EXPECT_EQ (rig.metronome.getCurrentBeat(), -1);

    // Levels are limited to the range from -40 to 6 dB, while a NaN becomes -100 dB instead of
    // reaching the gain.
    rig.metronome.setLevelDb (-60.0f);
    EXPECT_NEAR (rig.metronome.getLevelDb(), -40.0f, 1.0e-4f);
    rig.metronome.setLevelDb (12.0f);
    EXPECT_NEAR (rig.metronome.getLevelDb(), 6.0f, 1.0e-4f);
    rig.metronome.setLevelDb (std::nanf (""));
    EXPECT_EQ (rig.metronome.getLevelDb(), -100.0f);

    // Setters pull a value that is too large back to their highest one, whereas soundName()
    // answers an unknown index with the first name.
    rig.metronome.setSound (9);
    EXPECT_EQ (rig.metronome.getSound(), 4);
    rig.metronome.setCountInBars (5);
    EXPECT_EQ (rig.metronome.getCountInBars(), 2);
    rig.metronome.setPan (3.0f);
    EXPECT_EQ (rig.metronome.getPan(), 1.0f);

    EXPECT_EQ (Metronome::soundName (0), "Click");
    EXPECT_EQ (Metronome::soundName (1), "Drums");
    EXPECT_EQ (Metronome::soundName (2), "Wood");
    EXPECT_EQ (Metronome::soundName (3), "Cowbell");
    EXPECT_EQ (Metronome::soundName (4), "Rock Kit");
    EXPECT_EQ (Metronome::soundName (7), "Click");
}

TEST (MetronomeTest, ClickBuffersOfTheFourSynthesisedSounds)
{
    Metronome m;
    m.prepare (44100.0, 256, 2);
    EXPECT_EQ (m.getClickLength(), 5292);

    // Peak of the accent and of the normal click, for each sound in index order.
    const float targets[4][2] = { { 0.95f, 0.7f }, { 0.95f, 0.85f }, { 0.9f, 0.65f }, { 0.9f, 0.65f } };
    for (int s = 0; s < 4; ++s)
    {
        float accentPeak = 0.0f, normalPeak = 0.0f;
        for (auto v : m.getAccentClick (s)) accentPeak = std::max (accentPeak, std::abs (v));
        for (auto v : m.getNormalClick (s)) normalPeak = std::max (normalPeak, std::abs (v));
        EXPECT_NEAR (accentPeak, targets[s][0], 1.0e-5f) << Metronome::soundName (s);
        EXPECT_NEAR (normalPeak, targets[s][1], 1.0e-5f) << Metronome::soundName (s);
    }

    // The rock kit plays drum samples, so its synthesised click stays all zeros.
    for (auto v : m.getAccentClick (4))
        ASSERT_EQ (v, 0.0f);

    // The drums' noise is the same at every preparation.
    const auto first = m.getAccentClick (1);
    m.prepare (44100.0, 256, 2);
    EXPECT_EQ (first, m.getAccentClick (1));
}

TEST (MetronomeTest, RockKitPlaysSnareOnAccentsAndKickOtherwise)
{
    Rig rig (48000.0, 100000);
    rig.metronome.setSound (Metronome::rockKit);
    rig.metronome.setSwing (true);
    rig.metronome.setPlaying (true, false);
    rig.run (100000, { 300, 301 });

    // A second bank loaded at the rig's rate supplies the reference samples.
    DrumKitBank kit;
    kit.load (48000.0);
    auto kick = [&] (int slot) -> const juce::AudioBuffer<float>& { return kit.getSample (0, DrumKitBank::kick, slot); };
    const auto& snare = kit.getSample (0, DrumKitBank::snare, 0);

    // Beats at 0 (accent), 24000, 48000, 72000, 96000 (accent); off-beats at
    // 16000 + k x 24000 play the kick at half gain. The kick cycles its slots.
    Expected expected (100000);
    // Kicks on beats and off-beats share one slot counter, 0, 1, 2 and round again, while the
    // snare counts its own: the second accent at 96000 takes snare slot 1.
    expected.add (0, snare, 1.0f);
    expected.add (16000, kick (0), 0.5f);
    expected.add (24000, kick (1), 1.0f);
    expected.add (40000, kick (2), 0.5f);
    expected.add (48000, kick (0), 1.0f);
    expected.add (64000, kick (1), 0.5f);
    expected.add (72000, kick (2), 1.0f);
    expected.add (88000, kick (0), 0.5f);
    expected.add (96000, kit.getSample (0, DrumKitBank::snare, 1), 1.0f);
    expectOutput (rig, expected, 1.0e-4f);
}

TEST (MetronomeTest, ChangingTheSoundCutsTheClickAtTheNextBlock)
{
    Rig rig (48000.0, 24000);
    rig.metronome.setSound (Metronome::click);
    rig.metronome.setPlaying (true, false);
    rig.run (480, { 480 });
    rig.metronome.setSound (Metronome::wood);
    rig.run (24000, { 480 });

    const auto& accent = rig.metronome.getAccentClick (0);
    for (int i = 0; i < 480; ++i)
        ASSERT_NEAR (rig.output.getSample (0, i), accent[(size_t) i] * centre, 1.0e-6f);
    // The 5760-sample click is cut after 480 samples, and the new sound waits for the next beat at
    // 24000, just past the end of this output.
    EXPECT_EQ (rig.output.getMagnitude (480, 24000 - 480), 0.0f);
}

TEST (MetronomeTest, GridRestartStartsTheBeatWhereTheClickStarts)
{
    Rig rig (48000.0, 60000);
    rig.metronome.setSound (Metronome::click);
    rig.run (7200, { 512 });   // stopped: silent, beat -1
    EXPECT_EQ (rig.output.getMagnitude (0, 7200), 0.0f);
    EXPECT_EQ (rig.beats.back(), -1);

    // Taken before playing starts: 7200 samples are 0.3 of a beat, so the restarted grid runs at
    // 0.3, 1.3 and 2.3, which are samples 7200, 31200 and 55200.
    const double startPpq = rig.transport.getPpqPosition();
    rig.metronome.setPlaying (true, true);
    rig.run (60000, { 512 });

    Expected expected (60000);
    EXPECT_EQ (rig.sampleAt (startPpq), 7200);
    expected.add (7200, rig.metronome.getAccentClick (0), 1.0f);
    expected.add (rig.sampleAt (startPpq + 1.0), rig.metronome.getNormalClick (0), 1.0f);
    expected.add (rig.sampleAt (startPpq + 2.0), rig.metronome.getNormalClick (0), 1.0f);
    expectOutput (rig, expected);
}

TEST (MetronomeTest, RestartCutsTheClickAndMovesTheGridToTheNextBlock)
{
    Rig rig (48000.0, 60000);
    rig.metronome.setSound (Metronome::click);
    rig.metronome.setPlaying (true, false);
    rig.run (3000, { 400 });

    rig.metronome.restart();
    EXPECT_EQ (rig.metronome.getCurrentBeat(), -1);
    rig.run (60000, { 400 });

    const auto& accent = rig.metronome.getAccentClick (0);
    Expected expected (60000);
    // The first click is heard only up to the restart at 3000, where a full accent begins. The old
    // grid's beat at 24000 must not sound.
    expected.add (0, std::vector<float> (accent.begin(), accent.begin() + 3000), 1.0f);
    expected.add (3000, accent, 1.0f);
    expected.add (27000, rig.metronome.getNormalClick (0), 1.0f);
    expected.add (51000, rig.metronome.getNormalClick (0), 1.0f);
    expectOutput (rig, expected);
    EXPECT_EQ (rig.beats.back(), 2);
}

TEST (MetronomeTest, JamCountInClicksTheDrumsAccentOnItsOwnGrid)
{
    // Click on, sound Cowbell, swing on: the looper counts in for two beats
    // starting a quarter of a beat into the transport.
    Rig rig (48000.0, 110000);
    rig.metronome.setSound (Metronome::cowbell);
    rig.metronome.setSwing (true);
    rig.transport.advance (6000);
    rig.metronome.setCountInRunning (true);
    rig.metronome.setPlaying (true, false);

    // Blocks of 700: the count-in ends 400 samples into the block at 47600,
    // on the third beat, which already plays the chosen sound.
    const int block = 700;
    bool first = true;
    while (rig.position < 110000)
    {
        const bool inCountIn = rig.position < 48000;
        // The first argument is how many samples of this block belong to the count-in: 700 at
        // first, 400 in the block at 47600, then 0. The last one is true for the first block only,
        // which anchors the grid there.
        rig.metronome.setJamCountIn (juce::jlimit (0, block, 48000 - rig.position), inCountIn, first);
        first = false;
        rig.run (std::min (110000, rig.position + block), { block });
    }

    const auto& m = rig.metronome;
    Expected expected (110000);
    // The anchor puts beat 0 at sample 0 although the transport is already 6000 samples in.
    // Counting goes on through the end of the count-in, so 48000 is beat 2 and unaccented, and
    // 96000 opens the next bar.
    expected.add (0, m.getAccentClick (1), 1.0f);        // count-in: the drums accent
    expected.add (24000, m.getAccentClick (1), 1.0f);
    expected.add (48000, m.getNormalClick (3), 1.0f);    // then the cowbell on the anchored grid
    expected.add (64000, m.getNormalClick (3), 0.5f);    // swung off-beats only after the count-in
    expected.add (72000, m.getNormalClick (3), 1.0f);
    expected.add (88000, m.getNormalClick (3), 0.5f);
    expected.add (96000, m.getAccentClick (3), 1.0f);
    expectOutput (rig, expected);
}

TEST (MetronomeTest, CountInWithTheClickOffIsSilentButTheLampsFollowIt)
{
    Rig rig (48000.0, 60000);
    rig.transport.advance (6000);
    rig.metronome.setCountInRunning (true);

    const int block = 480;
    bool first = true;
    while (rig.position < 60000)
    {
        rig.metronome.setJamCountIn (block, true, first);
        first = false;
        rig.run (rig.position + block, { block });
    }

    EXPECT_EQ (rig.output.getMagnitude (0, 60000), 0.0f);
    EXPECT_EQ (rig.beats[0], 0);
    // On the transport's own grid the next beat would already have come at sample 18000, within
    // block 37.
    EXPECT_EQ (rig.beats[49], 0);     // the anchor, not the transport's bar, sets the beat
    EXPECT_EQ (rig.beats[50], 1);
    EXPECT_EQ (rig.beats[100], 2);

    rig.metronome.setCountInRunning (false);
    EXPECT_EQ (rig.metronome.getCurrentBeat(), -1);
}

TEST (MetronomeTest, FollowingTheJamWithTheClickOffPublishesBeatsSilently)
{
    Rig rig (48000.0, 96000);
    // Following the jam keeps the metronome active and publishing beats although setPlaying() was
    // never called.
    rig.metronome.setFollowingJam (true);
    EXPECT_TRUE (rig.metronome.isActive());
    rig.run (96000, { 480 });

    // 120 BPM: a beat every 24000 samples, every 50 blocks.
    EXPECT_EQ (rig.output.getMagnitude (0, 96000), 0.0f);
    EXPECT_EQ (rig.beats[0], 0);
    EXPECT_EQ (rig.beats[50], 1);
    EXPECT_EQ (rig.beats[150], 3);

    rig.metronome.setFollowingJam (false);
    rig.run (96480, { 480 });
    EXPECT_EQ (rig.beats.back(), -1);
    EXPECT_FALSE (rig.metronome.isActive());
}
