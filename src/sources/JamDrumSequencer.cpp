/*
 * Turns the looper's state for one block into drum hits on a grid of sixteenths. render picks the
 * part whose drums apply, anchors the grid to the loop's start in quarter notes and walks the
 * sixteenths that can sound in the block. For each one partForStep and barOfPart find its place in
 * the parts, and the built-in pattern or the part's JSON beat gives the levels, which trigger the
 * sample bank or the fallback drums. The grid anchor, the last part started and the last kit
 * selection carry over from block to block.
 */
#include "sources/JamDrumSequencer.h"
#include <cmath>

namespace
{
    // For a positive m the result stays within 0 to m - 1, also for steps before the anchor, whose
    // numbers are negative: floorMod (-1, 4) is 3, the last sixteenth of a beat.
    int floorMod (long long a, int m) noexcept
    {
        const auto r = (int) (a % m);
        return r < 0 ? r + m : r;
    }

    // Rounds down to match floorMod: floorDiv (-1, 4) is -((1 + 3) / 4) = -1, where plain division
    // would give 0 and put the step in the wrong beat.
    long long floorDiv (long long a, int m) noexcept
    {
        return a >= 0 ? a / m : -((-a + m - 1) / m);
    }

    // These two beats close on their own downbeat: as a one-bar loop they
    // never fill.
    bool neverFillsAsOneBar (const JamDrumSequencer::Block::Part& p) noexcept
    {
        return p.bars == 1 && (p.style == 29 || p.style == 175);
    }

    // Sample-kit gains at levels 3, 2 and 1, by row.
    constexpr float kitGains[8][3] = {
        { 1.0f, 0.9f, 0.45f },      // kick
        { 1.0f, 0.85f, 0.26f },     // snare
        { 0.38f, 0.3f, 0.16f },     // closed hi-hat
        { 0.32f, 0.24f, 0.16f },    // ride
        { 0.44f, 0.38f, 0.3f },     // crash
        { 0.36f, 0.3f, 0.2f },      // open hi-hat
        { 0.9f, 0.75f, 0.45f },     // high tom
        { 0.95f, 0.8f, 0.45f },     // floor tom
    };

    // A closed hi-hat under a kick or a snare sits back a little.
    constexpr float tuckedHatGains[3] = { 0.26f, 0.2f, 0.12f };

    // Level 0 would get the quietest gain rather than silence, so callers skip empty rows first.
    float gainAt (const float (&gains)[3], uint8_t level) noexcept
    {
        return gains[level >= 3 ? 0 : level == 2 ? 1 : 2];
    }

    struct JsonTrack
    {
        int instrument;
        float gain;
    };

    // Indexed by the beat's track number, so the order must follow BeatProject's tracks. Each gain
    // equals the level 3 gain of the same instrument in kitGains, and triggerJsonStep scales it by
    // the velocity.
    constexpr JsonTrack jsonTracks[BeatProject::numTracks] = {
        { DrumKitBank::kick, 1.0f }, { DrumKitBank::snare, 1.0f }, { DrumKitBank::closedHiHat, 0.38f },
        { DrumKitBank::openHiHat, 0.36f }, { DrumKitBank::floorTom, 0.95f }, { DrumKitBank::highTom, 0.9f },
        { DrumKitBank::highTom, 0.9f }, { DrumKitBank::crash, 0.44f }, { DrumKitBank::ride, 0.32f },
    };

    // Tracks 5 and 6 play the same instrument; this index sets bank.trigger's last argument for
    // the first of them only.
    constexpr int lowTomTrack = 5;
}

void JamDrumSequencer::prepare (double sampleRate)
{
    // A new rate's kits are made off the device start; silent till then.
    bank.startLoading (sampleRate);
    bank.setCurrentKit (bankKitFor (lastKitSelection));
    fallback.make (sampleRate);
    gridAnchored = false;
    // -1 matches no part, so the next downbeat of a bar 0 counts as a change of part and is marked
    // for a crash.
    lastStepPart = -1;
}

// Selections share kits: 0 and 1 give kit 0, 4 and 5 give kit 3, and 6 upwards give kit 4.
// Selection 0 still sets a bank kit, although render then plays the fallback drums.
int JamDrumSequencer::bankKitFor (int drumKit) noexcept
{
    if (drumKit <= 1) return 0;
    if (drumKit == 2) return 1;
    if (drumKit == 3) return 2;
    if (drumKit <= 5) return 3;
    return 4;
}

// render calls this for each block that wants no drums and whenever the kit selection changes, so
// ringing voices are cut. The grid anchor is left alone.
void JamDrumSequencer::resetClock() noexcept
{
    bank.clearVoices();
    fallback.silence();
    lastStepPart = -1;
}

//==============================================================================
JamDrumSequencer::Levels JamDrumSequencer::builtInStep (int style, int beatInBar, int sixteenth, int beatsPerBar,
                                                        bool fill, int bar, bool crash) noexcept
{
    Levels lv {};
    // Stays within 0 to 15 in longer bars too: the fifth beat (beatInBar 4) wraps to steps 0 to 3.
    const int step = 4 * floorMod (beatInBar, 4) + sixteenth;
    const auto* pattern = BeatCatalog::patternForStyle (style);

    if (pattern != nullptr)
    {
        // Groove variants take turns by bar: with two of them, bars 0, 1 and 2 play variants 0, 1
        // and 0. The limits keep a negative bar or a zero count out of the remainder.
        const auto& s = fill ? pattern->fill[(size_t) step]
                             : pattern->groove[(size_t) (juce::jmax (0, bar) % juce::jmax (1, pattern->variantCount))][(size_t) step];
        lv[kickRow] = s.kick;
        lv[snareRow] = s.snare;
        lv[highTomRow] = s.tom;
        lv[floorTomRow] = s.floorTom;

        switch (s.cymbalKind)
        {
            case BeatCatalog::DrumStep::closed: lv[pattern->ride ? rideRow : closedHatRow] = s.cymbalLevel; break;
            case BeatCatalog::DrumStep::open:   lv[openHatRow] = s.cymbalLevel; break;
            case BeatCatalog::DrumStep::crash:  lv[crashRow] = s.cymbalLevel; break;
            default: break;
        }
    }
    else if (! fill)
    {
        if (style == BeatCatalog::metronomeStyle)
        {
            if (sixteenth == 0)
                lv[beatInBar == 0 ? snareRow : kickRow] = 2;
        }
        else
        {
            lv[kickRow] = (step == 0 || step == 8) ? 2 : 0;
            lv[snareRow] = (step == 4 || step == 12) ? 2 : 0;
            lv[closedHatRow] = step % 2 == 0 ? 2 : 0;
        }
    }
    else
    {
        lv[kickRow] = (step == 0 || step == 12) ? 2 : 0;
        lv[closedHatRow] = (step == 0 || step == 2 || step == 4 || step == 6) ? 2 : 0;
        lv[snareRow] = (step == 4 || step == 8 || step == 10 || step >= 13) ? 2 : 0;

        // Snares in the last two beats of the fill move to the toms. In a bar of four beats, steps
        // 8 and 10 go to the high tom and 13 to 15 to the floor tom, while step 4 stays on the
        // snare.
        if (style != BeatCatalog::metronomeStyle && lv[snareRow] > 0 && beatInBar >= beatsPerBar - 2)
        {
            lv[beatInBar == beatsPerBar - 1 ? floorTomRow : highTomRow] = lv[snareRow];
            lv[snareRow] = 0;
        }
    }

    if (crash && style != BeatCatalog::metronomeStyle)
    {
        // The crash takes the place of the hi-hats and the ride, and the kick is raised to at
        // least level 2 so that it lands under the crash.
        lv[closedHatRow] = lv[rideRow] = lv[openHatRow] = 0;
        lv[crashRow] = 3;
        lv[kickRow] = juce::jmax<uint8_t> (lv[kickRow], 2);
    }
    else if (! fill && (pattern == nullptr || ! pattern->hasOpenHat) && bar % 2 == 1
             && sixteenth == 2 && beatInBar == beatsPerBar - 1 && lv[closedHatRow] > 0)
    {
        // A turnaround: the hi-hat opens before the next bar.
        lv[openHatRow] = lv[closedHatRow];
        lv[closedHatRow] = 0;
    }

    return lv;
}

//==============================================================================
int JamDrumSequencer::songPartAt (const Block& b, double stepPpq) const noexcept
{
    const int qpb = juce::jmax (1, b.quarterBeatsPerBar);
    // The 1e-9 keeps a step on a bar line from rounding into the bar before. With parts of 4 and 2
    // bars, song bars 0 to 3 give part 0, bars 4 and 5 give part 1, and bar 6 starts over.
    const auto songBar = (long long) std::floor (juce::jmax (0.0, stepPpq - b.drumsOnlyAnchor) / qpb + 1e-9);
    const int barsA = juce::jmax (1, b.parts[0].bars);
    const int barsB = juce::jmax (1, b.parts[1].bars);
    return floorMod (songBar, barsA + barsB) >= barsA ? 1 : 0;
}

// Finds the part a step belongs to when the loop may end inside the block. With playPos 47900 and
// a loopLength of 48000, offset 99 stays in the current part and offset 100 falls in the next
// pass: part 0 for playMode 0 or a single part, part 1 for playMode 1, otherwise the other part.
int JamDrumSequencer::partForStep (const Block& b, int current, int offset, double stepPpq) const noexcept
{
    current = current != 0 ? 1 : 0;

    if (b.drumsOnly && b.drumsOnlyAnchored && b.state == JamState::playing)
        return b.twoParts && b.playMode == 2 ? songPartAt (b, stepPpq) : current;

    if (b.state != JamState::playing && b.state != JamState::overdubbing)
        return current;

    if ((long long) offset + b.playPos < b.parts[(size_t) current].loopLength)
        return current;

    if (! b.twoParts || b.playMode == 0)
        return 0;

    return b.playMode == 1 ? 1 : 1 - current;
}

int JamDrumSequencer::barOfPart (const Block& b, int part, int offset, double stepPpq, int numSamples) const noexcept
{
    const auto& p = b.parts[(size_t) (part != 0 ? 1 : 0)];
    const int bars = juce::jmax (1, p.bars);
    const int last = bars - 1;

    if (b.drumsOnly && b.drumsOnlyAnchored && b.state == JamState::playing)
    {
        const int qpb = juce::jmax (1, b.quarterBeatsPerBar);
        const auto songBar = (long long) std::floor (juce::jmax (0.0, stepPpq - b.drumsOnlyAnchor) / qpb + 1e-9);
        const int barsA = juce::jmax (1, b.parts[0].bars);
        const int barsB = juce::jmax (1, b.parts[1].bars);
        // The song is as long as updateDrumsOnlyPosition counts it.
        const bool bothParts = b.twoParts && b.playMode == 2;
        const int songLength = bothParts ? barsA + barsB : (b.twoParts && b.playMode == 1) ? barsB : barsA;
        int r = floorMod (songBar, songLength);

        // Counts part 1's bars from its own start: after a part 0 of 4 bars, song bar 5 is its bar
        // 1.
        if (bothParts && part != 0)
            r = juce::jmax (0, r - barsA);

        return juce::jmin (r, last);
    }

    if (b.state == JamState::recording && ! b.recordNext)
    {
        // The take's position 0 lies takePos samples before this block's end.
        const auto len = (long long) juce::jmax (1, p.barsLength);
        // With takePos 1000 after a block of 512 samples, offset 0 stands at 488 and offset 511 at
        // 999. Offsets before the take's start are held at 0.
        const auto pos = juce::jmax (0LL, (long long) offset + b.takePos - numSamples);
        return pos < len ? juce::jmin ((int) (pos * bars / len), last) : 0;
    }

    const auto len = (long long) juce::jmax (1, p.loopLength);
    const auto pos = juce::jmax (0LL, (long long) offset + b.playPos);
    // For 4 bars in 384000 samples, position 96000 is bar 1. A position at or past the end gives
    // bar 0, since that step opens the next pass. The product is formed in 64 bits, so long loops
    // do not overflow it.
    return pos < len ? juce::jmin ((int) (pos * bars / len), last) : 0;
}

//==============================================================================
void JamDrumSequencer::render (const Block& b, float* const* channels, int numChannels, int numSamples, HitLog* log) noexcept
{
    if (b.looperMode || numSamples <= 0)
        return;

    const int qpb = juce::jmax (1, b.quarterBeatsPerBar);
    const int st = b.state;
    // A take recorded with recordNext set keeps the drums of the playing part; without it they
    // follow the part being recorded.
    const int drumPart = (st == JamState::playing || st == JamState::overdubbing) ? b.playingPart
                       : st != JamState::recording ? b.activePart
                       : b.recordNext ? b.playingPart : b.recPart;
    const bool partDrumsOn = drumPart != 0 ? (b.twoParts && b.parts[1].drumsOn) : b.parts[0].drumsOn;
    const bool wanted = partDrumsOn && channels != nullptr && numChannels > 0 && fallback.isReady()
                     && (st == JamState::recording || st == JamState::playing || st == JamState::overdubbing);

    if (! wanted || b.drumKit != lastKitSelection)
        resetClock();

    const int kit = bankKitFor (b.drumKit);
    if (kit != bank.getCurrentKit())
        bank.setCurrentKit (kit);

    lastKitSelection = b.drumKit;

    if (! wanted)
    {
        // In idle and waitingForSignal the anchor survives, and the next block with drums tests it
        // against its own loop start. In the other states it is dropped, so drums switched back on
        // line up with the loop afresh.
        if (st != JamState::idle && st != JamState::waitingForSignal)
            gridAnchored = false;
        return;
    }

    const double ppq = b.ppq;
    // Quarter notes per sample: 120 bpm at 48000 Hz gives 1/24000, so a sixteenth lasts 6000
    // samples.
    const double perSample = b.bpm / (b.sampleRate * 60.0);
    const double blockEnd = ppq + numSamples * perSample;

    double loopStart;
    // Finds where the loop's position 0 lies in quarter notes. A plain take counts back from the
    // block's end, other loops from inputOffset: at 1/24000 per sample, ppq 8 with playPos 48000
    // and inputOffset 0 gives 6.
    if (b.drumsOnly)
        loopStart = b.drumsOnlyAnchored ? b.drumsOnlyAnchor : ppq + b.inputOffset * perSample;
    else if (st == JamState::recording && ! b.recordNext)
        loopStart = ppq + (numSamples - b.takePos) * perSample;
    else
        loopStart = ppq + (b.inputOffset - b.playPos) * perSample;

    // The anchor is kept while the loop start lies within two samples of a bar line counted from
    // it, so rounding does not shift the steps. In 4/4 a start 16 quarters on is 4 whole bars and
    // keeps it; one quarter on is 0.25 bars and anchors anew.
    if (gridAnchored)
    {
        const double barsSince = (loopStart - gridAnchor) / qpb;
        if (std::abs (barsSince - std::round (barsSince)) * qpb > 2.0 * perSample)
            gridAnchored = false;
    }

    if (! gridAnchored)
    {
        gridAnchor = loopStart;
        gridAnchored = true;
    }

    const double rel = ppq - gridAnchor;
    const double from = rel + b.inputOffset * perSample;
    const double to = blockEnd - gridAnchor;
    // Kits still being made stay silent rather than fall back.
    const bool useSamples = b.drumKit > 0 && (bank.isLoading() || bank.isKitComplete());
    const bool fourFour = b.numerator == 4 && b.denominator == 4;
    const bool taking = st == JamState::recording || st == JamState::playing || st == JamState::overdubbing;

    // The scan starts 1/6 quarter note early: a step swung out of the
    // previous block still sounds.
    for (auto k = (long long) std::ceil ((from - 1.0 / 6.0) * 4.0 - 1e-9); k * 0.25 < to; ++k)
    {
        const double e = k * 0.25;
        const int sixteenth = floorMod (k, 4);
        const int beatInBar = floorMod (floorDiv (k, 4), qpb);
        // The sample of the straight step, before any swing or shuffle: the part must be known
        // first, because the delay comes from that part's beat or style.
        const int offset0 = (int) std::floor ((e - rel) / perSample);
        const int part = partForStep (b, drumPart, offset0, e + gridAnchor);
        const auto& p = b.parts[(size_t) part];
        int offset;

        if (p.beat != nullptr)
        {
            // Swing delays the odd sixteenths by a share of a sixteenth: 0.2 makes 0.05 quarters,
            // or 1200 samples at 24000 a quarter.
            const double t = e + (sixteenth % 2 == 1 ? p.beat->swing * 0.25 : 0.0);
            offset = (int) std::llround ((t - rel) / perSample);
            if (offset < b.inputOffset)
                continue;
        }
        else
        {
            // The step plays when its time lies in this block from inputOffset
            // on; judged on its sample, a step on a block boundary plays in
            // exactly one of the two blocks.
            const auto* pattern = BeatCatalog::patternForStyle (p.style);
            // Shuffle moves the half-beat step from 0.5 to 2/3 of the beat, the last note of a
            // triplet. This delay is the reach of the early scan start.
            const double t = e + (pattern != nullptr && pattern->shuffle && sixteenth == 2 ? 1.0 / 6.0 : 0.0);
            offset = (int) std::floor ((t - rel) / perSample + 1.0e-6);
            if (offset < b.inputOffset)
                continue;
        }

        if (offset < 0 || offset >= numSamples)
            continue;

        // A step that crossed into the other part within this block takes that part's bar 0 and no
        // built-in fill, since barOfPart would set the old part's playPos against the new part's
        // length. Drums-only bars come from the anchor, so they need no such exception.
        const bool ownPart = part == drumPart || b.drumsOnly;
        bool fill = false;

        if (p.beat == nullptr && ownPart && b.fills && taking)
        {
            const int fillPart = b.drumsOnly && b.twoParts && b.playMode == 2 ? songPartAt (b, e + gridAnchor) : part;
            const auto& fp = b.parts[(size_t) fillPart];
            // The built-in fill takes the part's last bar, bar 3 of 4; a one-bar part fills each
            // time round, apart from the two styles excepted above.
            fill = ! neverFillsAsOneBar (fp)
                && barOfPart (b, fillPart, offset, e + gridAnchor, numSamples) >= juce::jmax (1, fp.bars) - 1;
        }

        const int bar = ownPart ? barOfPart (b, part, offset, e + gridAnchor, numSamples) : 0;

        bool crash = false;

        // The first step of a part crashes when another part started last or, with fills on, each
        // time the part comes round.
        if (bar == 0 && beatInBar == 0 && sixteenth == 0)
        {
            crash = part != lastStepPart || (b.fills && ! neverFillsAsOneBar (p));
            lastStepPart = part;
        }

        const int step = 4 * floorMod (beatInBar, 4) + sixteenth;
        Hit hit { offset, part, bar, step, fill, crash, p.beat != nullptr, {} };

        if (p.beat == nullptr)
        {
            hit.levels = builtInStep (p.style, beatInBar, sixteenth, qpb, fill, bar, crash);
            if (! triggerBuiltInStep (offset, hit.levels, useSamples))
                continue;
        }
        else
        {
            // A JSON beat sounds only in 4/4, where the step index below runs from 0 to 15.
            if (! fourFour)
                continue;

            // Counted in the part's own bars: a fillEvery of 4 fills bars 3 and 7. Zero means no
            // fills and must be tested first, as it would divide the remainder.
            hit.fill = b.fills && p.beat->fillEvery > 0 && (bar + 1) % p.beat->fillEvery == 0;
            if (! triggerJsonStep (offset, *p.beat, hit.fill, sixteenth + 4 * beatInBar, useSamples))
                continue;
        }

        // A full log drops the entry, but the hit has already been triggered and still sounds.
        if (log != nullptr && log->count < HitLog::capacity)
            log->hits[(size_t) log->count++] = hit;
    }

    // Both are rendered even when no step fell in this block, so voices triggered earlier ring on.
    bank.render (channels, numChannels, numSamples, b.drumGain, 0.0f, 0);
    fallback.render (channels, numChannels, numSamples, b.drumGain);
}

bool JamDrumSequencer::triggerBuiltInStep (int offset, const Levels& lv, bool useSamples) noexcept
{
    bool any = false;
    for (auto level : lv)
        any = any || level > 0;

    if (! any)
        return false;

    if (useSamples)
    {
        const bool underBeat = lv[kickRow] > 0 || lv[snareRow] > 0;

        for (int row = 0; row < 8; ++row)
        {
            if (lv[(size_t) row] == 0)
                continue;

            const float gain = row == closedHatRow && underBeat ? gainAt (tuckedHatGains, lv[(size_t) row])
                                                                : gainAt (kitGains[row], lv[(size_t) row]);
            // The rows are numbered as the bank's instruments.
            bank.trigger (row, offset, gain, false);
        }

        return true;
    }

    if (lv[kickRow] > 0)
        fallback.trigger (JamFallbackDrums::kick, offset, lv[kickRow] == 1 ? 0.45f : 1.0f);

    const bool drum = lv[snareRow] > 0 || lv[highTomRow] > 0 || lv[floorTomRow] > 0;

    // Snare and toms share one fallback voice. Toms alone play at full gain whatever their level;
    // only a snare level of 1 softens the hit.
    if (drum)
        fallback.trigger (JamFallbackDrums::snare, offset, lv[snareRow] == 1 ? 0.3f : 1.0f);

    // One hat voice stands in for all four cymbal rows, quieter when a kick, snare or tom sounds
    // with it.
    if ((lv[closedHatRow] > 0 || lv[rideRow] > 0 || lv[openHatRow] > 0 || lv[crashRow] > 0) && fallback.hasHat())
        fallback.trigger (JamFallbackDrums::hat, offset, (lv[kickRow] > 0 || drum) ? 0.2f : 0.36f);

    return true;
}

bool JamDrumSequencer::triggerJsonStep (int offset, const BeatProject& beat, bool fillBar, int step, bool useSamples) noexcept
{
    const auto& grid = fillBar ? beat.fill : beat.groove;
    bool any = false;

    for (int t = 0; t < BeatProject::numTracks; ++t)
    {
        const auto v = BeatProject::velocity (grid, t, step);

        if (v == 0)
            continue;

        // Velocity 64 gives about 0.5, so a closed hi-hat from the bank plays at about 0.19.
        const float g = (float) v / 127.0f;
        any = true;

        if (useSamples)
            bank.trigger (jsonTracks[t].instrument, offset, g * jsonTracks[t].gain, t == lowTomTrack);
        else if (t == 0)
            fallback.trigger (JamFallbackDrums::kick, offset, g);
        else if (t == 1 || t == 4 || t == 5 || t == 6)
            fallback.trigger (JamFallbackDrums::snare, offset, g);
        else if (fallback.hasHat())
            fallback.trigger (JamFallbackDrums::hat, offset, g * 0.36f);
    }

    return any;
}
