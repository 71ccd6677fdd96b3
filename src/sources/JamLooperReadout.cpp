/*
 * Turns the looper model's atomics and audio into values for display: progress fractions, a
 * playhead in bars, the countdown to a pending change, the next part and peak arrays. Each query
 * picks its branch from the transport state, then refines it with flags such as recordNext, which
 * marks a recording that is still waiting while a loop plays on. The methods write only to the
 * caller's outputs. The values are loaded one by one while the audio thread may move on, so they
 * need not belong to the same instant, and the fractions are clamped for that reason too.
 */
#include "sources/JamLooperReadout.h"
#include <algorithm>
#include <cmath>

//==============================================================================
// Progress and position
float JamLooperReadout::getLoopProgress (int part) const noexcept
{
    const int st = getState();
    const bool recNextWaiting = st == JamState::recording && model.recordNext.load();

    // -1 means the part has no loop position to show, which differs from 0, a loop at its start.
    if (! (JamState::isAnyOf (st, { JamState::playing, JamState::paused, JamState::overdubbing }) || recNextWaiting))
        return -1.0f;

    if (model.drumsOnly.load() || ! isValidPart (part))
        return -1.0f;

    // During an overdub the active part counts as well, even if playingPart names the other one.
    if (part != model.playingPart.load() && ! (st == JamState::overdubbing && part == model.activePart.load()))
        return -1.0f;

    const int length = juce::jmax (1, recNextWaiting ? model.loopLengthOf (part) : model.store.part (part).loopLength.load());
    return juce::jlimit (0.0f, 1.0f, (float) model.playPos.load() / (float) length);
}

float JamLooperReadout::getRecordProgress (int part) const noexcept
{
    const int st = getState();

    if (st == JamState::recording && ! model.recordNext.load() && part == model.recPart.load())
    {
        // In looper mode the take reports a full 1 from its start rather than a share of a take
        // length.
        if (model.looperMode.load())
            return 1.0f;

        return juce::jlimit (0.0f, 1.0f, (float) model.takePos.load() / (float) juce::jmax (1, model.takeLengthFor (part)));
    }

    if (st == JamState::overdubbing && part == model.activePart.load())
        return juce::jlimit (0.0f, 1.0f, (float) model.playPos.load() / (float) juce::jmax (1, getPartLoopLength (part)));

    return -1.0f;
}

float JamLooperReadout::getPlayheadBars (int part) const noexcept
{
    if (! isValidPart (part))
        return 0.0f;

    const int st = getState();
    const int bars = juce::jmax (1, model.store.part (part).bars.load());
    const bool recNextWaiting = st == JamState::recording && model.recordNext.load();

    if (st == JamState::countingIn || (st == JamState::recording && ! recNextWaiting))
    {
        // The take position is scaled to the part's bars: with 4 bars, a take halfway through
        // barsToSamples (4) gives 2.0.
        if (part == model.recPart.load())
            return juce::jmin ((float) bars, (float) bars * (float) model.takePos.load() / (float) model.barsToSamples (bars));

        // Parts earlier in the recording order have had their take, so they stay at their full bar
        // count. The limit of 2 keeps the index inside recOrder.
        for (int i = 0; i < juce::jmin (model.recIndex.load(), 2); ++i)
            if (model.recOrder[(size_t) i].load() == part)
                return (float) bars;

        return 0.0f;
    }

    // The fraction stops at 0.999 so the playhead enters a new bar only when barIndex does: bar 2
    // with fraction 1.0 gives 2.999.
    const float position = juce::jmin ((float) bars, (float) model.barIndex.load() + juce::jmin (0.999f, model.barFraction.load()));

    if (recNextWaiting)
        return part == model.playingPart.load() ? position : 0.0f;

    if (! JamState::isAnyOf (st, { JamState::playing, JamState::paused, JamState::overdubbing }))
        return 0.0f;

    const int mode = model.playMode.load();

    // With two parts on, mode 0 leaves out part 1 and mode 1 leaves out part 0, so the left-out
    // part rests at 0.
    if (model.twoParts.load() && ((part == 0 && mode == 1) || (part == 1 && mode == 0)))
        return 0.0f;

    if (part == model.playingPart.load())
        return position;

    // In mode 2, part 0 stays full while part 1 plays.
    if (model.twoParts.load() && mode == 2 && part == 0 && model.playingPart.load() == 1)
        return (float) bars;

    return 0.0f;
}

int JamLooperReadout::barsUntilPending() const noexcept
{
    // A pending dub takes precedence over a waiting recording; -1 fails the check below and gives
    // 0 bars.
    const int target = model.dubPending.load() ? model.pendingDubPart.load()
                     : (getState() == JamState::recording && model.recordNext.load()) ? model.recPart.load() : -1;

    if (! isValidPart (target))
        return 0;

    int part = model.playingPart.load();
    auto samples = (double) juce::jmax (0, model.loopLengthOf (part) - model.playPos.load());

    // Adds the whole length of each part that plays before the target. The limit of two steps ends
    // the walk even if the target never follows.
    for (int steps = 0; steps < 2 && model.followingPart (part) != target; ++steps)
    {
        part = model.followingPart (part);
        samples += model.loopLengthOf (part);
    }

    const double barLength = juce::jmin ((double) model.capacity.load(),
                                         juce::jmax (1, model.quarterBeatsPerBar.load()) * 60.0 / juce::jmax (1.0, model.bpm.load()) * model.sampleRate.load());
    // Rounds up, so a started bar counts: at 120 bpm, 4 beats and 48000 Hz a bar is 96000 samples,
    // and 100000 remaining samples give 2. A pending change never shows less than 1.
    return juce::jmax (1, (int) std::ceil (samples / juce::jmax (1.0, barLength)));
}

int JamLooperReadout::getNextPart (double& seconds) const noexcept
{
    seconds = 0.0;
    const double rate = model.sampleRate.load();

    if (rate <= 0.0)
        return -1;

    const int st = getState();
    const int index = model.recIndex.load();

    // Only a first take with a second one queued has a successor: index 0 with recCount 2 passes,
    // index 1 does not.
    if (st == JamState::recording && ! model.recordNext.load() && index + 1 < juce::jmin (2, model.recCount.load()))
    {
        seconds = model.takeLength.load() / rate;
        return model.recOrder[(size_t) index + 1].load();
    }

    if (st != JamState::playing)
        return -1;

    const int current = model.playingPart.load();
    const int next = model.nextPartAfter (current, model.looping.load());

    // A part that repeats itself is not a change, so it reports -1 and leaves seconds at 0.
    if (next == current || next < 0)
        return -1;

    if (model.drumsOnly.load())
    {
        const int bars = model.store.part ((current != 0 ? 1 : 0)).bars.load();
        const double barSeconds = juce::jmax (1, model.quarterBeatsPerBar.load()) * 60.0 / juce::jmax (1.0, model.bpm.load());
        // With drums only, the time comes from the bar clock instead of playPos: 4 bars, bar 1,
        // fraction 0.5 and 2 seconds per bar leave 5 seconds.
        seconds = (bars - model.barIndex.load() - model.barFraction.load()) * barSeconds;
    }
    else
    {
        seconds = (model.loopLengthOf (current) - model.playPos.load()) / rate;
    }

    return next;
}

//==============================================================================
// Overview and waveform
bool JamLooperReadout::getOverview (int part, float* peaks, int count) const
{
    if (peaks == nullptr || count < 1 || ! isValidPart (part))
        return false;

    model.overview.peaks (part, overviewBins, peaks, count);
    return true;
}

bool JamLooperReadout::getRecordingOverview (int part, float* peaks, int count) const
{
    if (peaks == nullptr || count < 1)
        return false;

    const int st = getState();

    if (st == JamState::recording && part == model.recPart.load() && ! model.recordNext.load())
    {
        if (! model.looperMode.load())
            return getOverview (part, peaks, count);

        // A LOOPER take: what is written so far, stretched over the peaks.
        const int cap = juce::jmax (1, model.capacity.load());
        // Counts the bins reached so far, including a partly filled one; a quarter of the capacity
        // gives a quarter of the bins. Multiplying as double avoids integer overflow.
        const int written = juce::jmax (1, (int) std::ceil ((double) juce::jmin (model.takePos.load(), cap) * overviewBins / cap));
        model.overview.peaks (part, juce::jmin (written, overviewBins), peaks, count);
        return true;
    }

    if (st == JamState::overdubbing)
    {
        const int index = model.dubIndex.load();

        for (int i = 0; i < juce::jmin (2, model.dubCount.load()); ++i)
        {
            if (model.dubList[(size_t) i].load() != part)
                continue;

            // Parts before the current dub index have had their pass; the current one counts once
            // its position has left 0.
            if (i < index || (i == index && model.playPos.load() > 0))
                return getOverview (part, peaks, count);
        }
    }

    std::fill (peaks, peaks + count, 0.0f);
    return false;
}

bool JamLooperReadout::getWaveform (int part, float* peaks, int count) const
{
    if (peaks == nullptr || count < 1)
        return false;

    // Cleared first, so every later refusal leaves a flat waveform rather than old peaks.
    std::fill (peaks, peaks + count, 0.0f);
    const int st = getState();

    if (! isValidPart (part) || isConverting() || (st == JamState::recording && part == model.recPart.load()))
        return false;

    const auto& p = model.store.part (part);
    const float* left = p.left.get();
    const float* right = p.right.get();
    // The shorter length keeps the scan within both the loop and the recorded audio.
    int length = juce::jmin (p.loopLength.load(), p.recordedLength.load());

    // While the part is summed into, its audio as it was is in the undo copy.
    if (st == JamState::overdubbing && part == model.activePart.load() && model.store.getUndoLength (part) > 0)
    {
        left = model.store.getUndoSamples (part, 0);
        right = model.store.getUndoSamples (part, 1);
        length = juce::jmin (p.loopLength.load(), model.store.getUndoLength (part));
    }

    if (left == nullptr || length <= 0)
        return false;

    for (int i = 0; i < count; ++i)
    {
        // The product needs 64 bits: peak 1000 of 4000000 samples is already beyond int. Each
        // range ends where the next begins, and with more peaks than samples some are empty and
        // stay 0.
        const auto from = (int) ((long long) i * length / count);
        const auto to = (int) ((long long) (i + 1) * length / count);
        // Long ranges are sampled, not fully scanned: 9600 samples give a stride of 100 and 96
        // reads, so a short spike between reads may not show.
        const int stride = juce::jmax (1, (to - from) / 96);
        float peak = 0.0f;

        for (int s = from; s < to; s += stride)
            peak = juce::jmax (peak, std::abs (left[s]), right != nullptr ? std::abs (right[s]) : 0.0f);

        peaks[i] = juce::jlimit (0.0f, 1.0f, peak);
    }

    return true;
}
