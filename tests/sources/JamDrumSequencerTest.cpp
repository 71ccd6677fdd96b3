// The jam looper's drums: which bar fills, where the crash falls, swing and
// shuffle, the kit choice and the synthesised drums. The sequencer is driven
// with the block descriptions the looper hands it, and reports the steps it
// played.

#include "sources/JamDrumSequencer.h"
#include <gtest/gtest.h>
#include "support/BeatJson.h"

using Hit = JamDrumSequencer::Hit;
using Row = JamDrumSequencer::Row;

namespace
{
struct DrumRig
{
    explicit DrumRig (double bpm = 120.0, int blockSize = 128, double rate = 48000.0)
        : block (blockSize), out (2, blockSize)
    {
        seq.prepare (rate);
        seq.waitForKits();
        b.sampleRate = rate;
        b.bpm = bpm;
        b.state = JamState::playing;
        b.drumKit = 1;
        b.drumGain = 1.0f;
        b.playMode = 0;
    }

    int barLength() const   { return (int) (60.0 / b.bpm * b.quarterBeatsPerBar * b.sampleRate); }

    void part (int p, int bars, int style, const BeatProject* beat = nullptr)
    {
        auto& part = b.parts[(size_t) p];
        part.bars = bars;
        part.style = style;
        part.beat = beat;
        part.loopLength = part.barsLength = barLength() * bars;
    }

    // Renders whole blocks; hits come back at their absolute sample.
    std::vector<Hit> run (juce::int64 samples)
    {
        std::vector<Hit> hits;
        const double perSample = b.bpm / (b.sampleRate * 60.0);

        for (juce::int64 done = 0; done < samples; done += block)
        {
            JamDrumSequencer::HitLog log;
            b.ppq = ppq;
            out.clear();
            seq.render (b, out.getArrayOfWritePointers(), 2, block, &log);

            for (int i = 0; i < out.getNumSamples(); ++i)
                energy += std::abs (out.getSample (0, i));

            for (int i = 0; i < log.count; ++i)
            {
                auto h = log.hits[(size_t) i];
                h.offset += (int) now;
                hits.push_back (h);
            }

            ppq += block * perSample;
            now += block;

            if (b.state == JamState::playing || b.state == JamState::overdubbing)
            {
                // The looper's play order: A over and over, or A then B.
                b.playPos += block;
                while (b.playPos >= b.parts[(size_t) b.playingPart].loopLength)
                {
                    b.playPos -= b.parts[(size_t) b.playingPart].loopLength;
                    if (b.twoParts && b.playMode == 2)
                        b.playingPart = 1 - b.playingPart;
                }
            }
        }

        return hits;
    }

    JamDrumSequencer seq;
    JamDrumSequencer::Block b;
    int block;
    juce::AudioBuffer<float> out;
    double ppq = 0.0, energy = 0.0;
    juce::int64 now = 0;
};

BeatProject jsonBeat (double swing, int fillEvery)
{
    auto groove = testsupport::silentGrid(), fill = testsupport::silentGrid();
    groove[2].fill (100);     // closed hi-hat on every step
    fill[0][0] = 127;         // the fill: one kick

    BeatProject beat;
    EXPECT_TRUE (readBeatProject (testsupport::beatJson (groove, fill, swing, fillEvery), beat).isEmpty());
    return beat;
}

std::vector<Hit> inBar (const std::vector<Hit>& hits, int barLength, int index)
{
    std::vector<Hit> result;
    for (const auto& h : hits)
        if (h.offset / barLength == index)
            result.push_back (h);
    return result;
}

bool hasStep (const std::vector<Hit>& hits, int step)
{
    for (const auto& h : hits)
        if (h.step == step)
            return true;
    return false;
}
}

TEST (JamDrumSequencer, TheLoopsLastBarFillsAndTheGroovesAlternate)
{
    // Common 5 Verse: its first groove variant has a ghost kick on step 6,
    // the second none; its fill opens with a kick on step 2.
    DrumRig rig;
    rig.part (0, 4, 29);
    const int bar = rig.barLength();
    const auto hits = rig.run (8 * (juce::int64) bar);

    for (int b = 0; b < 8; ++b)
    {
        SCOPED_TRACE ("bar " + juce::String (b));
        const auto barHits = inBar (hits, bar, b);
        ASSERT_FALSE (barHits.empty());

        for (const auto& h : barHits)
        {
            EXPECT_EQ (h.bar, b % 4);
            EXPECT_EQ (h.fill, b % 4 == 3);
            EXPECT_EQ (h.offset, b * bar + h.step * bar / 16);
        }

        EXPECT_EQ (hasStep (barHits, 6), b % 4 == 0 || b % 4 == 2);
        EXPECT_EQ (hasStep (barHits, 2), b % 4 == 3);

        // With fills on, every loop top crashes.
        EXPECT_EQ (barHits.front().crash, b % 4 == 0);
        if (b % 4 == 0)
            EXPECT_EQ (barHits.front().levels[Row::crashRow], 3);
    }
}

TEST (JamDrumSequencer, OneBarLoopsFillEveryBarButTheReferenceBeats)
{
    for (const int style : { 0, 29, 175 })
    {
        SCOPED_TRACE ("style " + juce::String (style));
        DrumRig rig;
        rig.part (0, 1, style);
        const auto hits = rig.run (3 * (juce::int64) rig.barLength());
        const bool fills = style == 0;
        int crashes = 0;

        for (const auto& h : hits)
        {
            EXPECT_EQ (h.fill, fills);
            crashes += h.crash ? 1 : 0;
        }

        // Styles 29 and 175 crash only when the part changes: at the start.
        EXPECT_EQ (crashes, fills ? 3 : 1);
    }
}

TEST (JamDrumSequencer, WithoutFillsTheCrashMarksOnlyAChangeOfPart)
{
    DrumRig rig;
    rig.b.fills = false;
    rig.part (0, 2, 0);
    auto hits = rig.run (6 * (juce::int64) rig.barLength());
    int crashes = 0;
    for (const auto& h : hits)
    {
        EXPECT_FALSE (h.fill);
        crashes += h.crash ? 1 : 0;
    }
    EXPECT_EQ (crashes, 1);

    // A then B, a bar each: every loop top is a new part.
    DrumRig song;
    song.b.fills = false;
    song.b.playMode = 2;
    song.part (0, 1, 0);
    song.part (1, 1, 1);
    hits = song.run (4 * (juce::int64) song.barLength());
    int tops = 0;
    for (const auto& h : hits)
    {
        if (h.offset % song.barLength() == 0)
        {
            EXPECT_TRUE (h.crash);
            EXPECT_EQ (h.part, tops % 2);
            ++tops;
        }
    }
    EXPECT_EQ (tops, 4);
}

TEST (JamDrumSequencer, JsonBeatsFillEveryNthBarSwingAndNeedFourFour)
{
    const auto beat = jsonBeat (0.5, 4);
    DrumRig rig;
    rig.part (0, 8, 0, &beat);
    const int bar = rig.barLength();
    const auto hits = rig.run (8 * (juce::int64) bar);

    for (int b = 0; b < 8; ++b)
    {
        SCOPED_TRACE ("bar " + juce::String (b));
        const auto barHits = inBar (hits, bar, b);
        const bool fill = b == 3 || b == 7;
        ASSERT_EQ (barHits.size(), fill ? 1u : 16u);

        for (const auto& h : barHits)
        {
            EXPECT_TRUE (h.json);
            EXPECT_EQ (h.fill, fill);
            // Swing 0.5 moves the odd sixteenths by an eighth of a quarter note.
            EXPECT_EQ (h.offset, b * bar + h.step * bar / 16 + (h.step % 2 == 1 ? bar / 32 : 0));
        }
    }

    // A two-bar loop never reaches the fourth bar; in 3/4 a JSON beat is silent.
    DrumRig shortLoop;
    shortLoop.part (0, 2, 0, &beat);
    for (const auto& h : shortLoop.run (6 * (juce::int64) shortLoop.barLength()))
        EXPECT_FALSE (h.fill);

    DrumRig waltz;
    waltz.b.numerator = 3;
    waltz.b.quarterBeatsPerBar = 3;
    waltz.part (0, 2, 0, &beat);
    EXPECT_TRUE (waltz.run (4 * (juce::int64) waltz.barLength()).empty());
    EXPECT_EQ (waltz.energy, 0.0);

    // A built-in style plays in 3/4 by repeating its four-beat pattern.
    DrumRig builtIn;
    builtIn.b.numerator = 3;
    builtIn.b.quarterBeatsPerBar = 3;
    builtIn.part (0, 2, 25);
    EXPECT_FALSE (builtIn.run (builtIn.barLength()).empty());
}

TEST (JamDrumSequencer, ShuffleDelaysTheThirdSixteenthOfEachBeat)
{
    DrumRig rig (90.0);
    rig.part (0, 1, 6);     // Blues 1 Verse
    const int quarter = (int) (60.0 / 90.0 * 48000.0);

    for (const auto& h : rig.run (rig.barLength()))
    {
        const int sixteenth = h.step % 4;
        const int beatStart = (h.step / 4) * quarter;
        if (sixteenth == 2)
            EXPECT_EQ (h.offset, beatStart + quarter / 2 + quarter / 6) << h.step;
        else
            EXPECT_EQ (h.offset, (int) std::floor (h.step * quarter / 4.0)) << h.step;
    }
}

TEST (JamDrumSequencer, NoStepSoundsWhileCountingInWaitingOrPaused)
{
    for (const int state : { JamState::idle, JamState::countingIn, JamState::waitingForSignal, JamState::paused })
    {
        DrumRig rig;
        rig.part (0, 2, 0);
        rig.run (rig.barLength());
        rig.b.state = state;
        EXPECT_TRUE (rig.run (rig.barLength()).empty()) << state;
        rig.energy = 0.0;
        rig.run (rig.block);
        EXPECT_EQ (rig.energy, 0.0) << state;
    }
}

TEST (JamDrumSequencer, TheKitChoiceSelectsSamplesOrTheSynthesisedDrums)
{
    struct Case { int kit, bankKit; };
    for (const auto& c : { Case { 0, 0 }, Case { 1, 0 }, Case { 2, 1 }, Case { 3, 2 }, Case { 4, 3 }, Case { 5, 3 }, Case { 6, 4 } })
        EXPECT_EQ (JamDrumSequencer::bankKitFor (c.kit), c.bankKit) << c.kit;

    DrumRig synthesised;
    synthesised.b.drumKit = 0;
    synthesised.part (0, 1, 25);
    synthesised.run (synthesised.block);
    EXPECT_EQ (synthesised.seq.getBank().getActiveVoiceCount(), 0);
    EXPECT_TRUE (synthesised.seq.getFallbackDrums().isSounding (JamFallbackDrums::kick));
    EXPECT_TRUE (synthesised.seq.getFallbackDrums().isSounding (JamFallbackDrums::hat));
    EXPECT_GT (synthesised.energy, 0.0);

    for (const int kit : { 4, 5 })
    {
        DrumRig sampled;
        sampled.b.drumKit = kit;
        sampled.part (0, 1, 25);
        sampled.run (sampled.block);
        EXPECT_EQ (sampled.seq.getBank().getCurrentKit(), 3);
        EXPECT_GT (sampled.seq.getBank().getActiveVoiceCount(), 0);
        EXPECT_FALSE (sampled.seq.getFallbackDrums().isSounding (JamFallbackDrums::kick));
    }

    // The three synthesised sounds, and their peaks.
    const auto& fallback = synthesised.seq.getFallbackDrums();
    EXPECT_EQ (fallback.getBuffer (JamFallbackDrums::kick).getNumSamples(), (int) (0.32 * 48000));
    EXPECT_NEAR (fallback.getBuffer (JamFallbackDrums::kick).getMagnitude (0, 0, 15360), 0.92f, 1.0e-5f);
    EXPECT_NEAR (fallback.getBuffer (JamFallbackDrums::snare).getMagnitude (0, 0, 11520), 0.9f, 1.0e-5f);
    EXPECT_NEAR (fallback.getBuffer (JamFallbackDrums::hat).getMagnitude (0, 0, 4320), 0.34f, 1.0e-5f);
}

TEST (JamDrumSequencer, DrumsOnlyPlayFillsTheSongsLastBar)
{
    // Drums only on B in its own play mode.
    DrumRig rig;
    rig.b.drumsOnly = true;
    rig.b.drumsOnlyAnchored = true;
    rig.b.drumsOnlyAnchor = 0.0;
    rig.b.playMode = 1;
    rig.b.playingPart = 1;
    rig.part (0, 3, 0);
    rig.part (1, 2, 25);
    const auto hits = rig.run (4 * (juce::int64) rig.barLength());
    for (const auto& h : hits)
    {
        EXPECT_EQ (h.part, 1);
        EXPECT_EQ (h.fill, (h.offset / rig.barLength()) % 2 == 1) << h.offset;
    }

    // In song order, A's bars then B's, each filling on its own last bar.
    DrumRig song;
    song.b.drumsOnly = true;
    song.b.drumsOnlyAnchored = true;
    song.b.playMode = 2;
    song.part (0, 2, 0);
    song.part (1, 1, 25);
    for (const auto& h : song.run (6 * (juce::int64) song.barLength()))
    {
        const int songBar = (h.offset / song.barLength()) % 3;
        EXPECT_EQ (h.part, songBar < 2 ? 0 : 1);
        EXPECT_EQ (h.fill, songBar == 1 || songBar == 2) << h.offset;
    }
}

TEST (JamDrumSequencer, BuiltInStepsOfTheMetronomeFillsCrashesAndTurnarounds)
{
    using Seq = JamDrumSequencer;

    // The metronome style: a snare on the one, kicks on the other beats.
    EXPECT_EQ (Seq::builtInStep (8, 0, 0, 4, false, 0, false)[Row::snareRow], 2);
    EXPECT_EQ (Seq::builtInStep (8, 2, 0, 4, false, 0, false)[Row::kickRow], 2);
    EXPECT_EQ (Seq::builtInStep (8, 2, 1, 4, false, 0, false)[Row::kickRow], 0);
    EXPECT_EQ (Seq::builtInStep (8, 0, 0, 4, false, 0, true)[Row::crashRow], 0);

    // A style outside the catalog: a plain beat, and a fill ending on the toms.
    EXPECT_EQ (Seq::builtInStep (500, 1, 0, 4, false, 0, false)[Row::snareRow], 2);
    EXPECT_EQ (Seq::builtInStep (500, 0, 2, 4, false, 0, false)[Row::closedHatRow], 2);
    auto fill = Seq::builtInStep (500, 2, 2, 4, true, 3, false);
    EXPECT_EQ (fill[Row::snareRow], 0);
    EXPECT_EQ (fill[Row::highTomRow], 2);
    fill = Seq::builtInStep (500, 3, 1, 4, true, 3, false);
    EXPECT_EQ (fill[Row::floorTomRow], 2);
    EXPECT_EQ (Seq::builtInStep (500, 1, 0, 4, true, 3, false)[Row::snareRow], 2);

    // A crash replaces the cymbals and keeps a kick under it.
    const auto crash = Seq::builtInStep (25, 0, 0, 4, false, 0, true);
    EXPECT_EQ (crash[Row::crashRow], 3);
    EXPECT_EQ (crash[Row::closedHatRow], 0);
    EXPECT_GE (crash[Row::kickRow], 2);

    // Common 1 Verse: its hi-hat opens before every second bar's end.
    EXPECT_EQ (Seq::builtInStep (25, 3, 2, 4, false, 0, false)[Row::closedHatRow], 2);
    EXPECT_EQ (Seq::builtInStep (25, 3, 2, 4, false, 1, false)[Row::openHatRow], 2);
    EXPECT_EQ (Seq::builtInStep (25, 3, 2, 4, false, 1, false)[Row::closedHatRow], 0);
    // Not in a beat that has open hats of its own (Funk 6 Chorus), nor on a ride.
    EXPECT_EQ (Seq::builtInStep (101, 3, 2, 4, false, 1, false)[Row::closedHatRow], 2);
    EXPECT_EQ (Seq::builtInStep (101, 3, 2, 4, false, 1, false)[Row::openHatRow], 0);
    EXPECT_EQ (Seq::builtInStep (171, 3, 2, 4, false, 1, false)[Row::rideRow], 2);
    EXPECT_EQ (Seq::builtInStep (171, 3, 2, 4, false, 1, false)[Row::openHatRow], 0);
}
