#include "sources/JamLooperModel.h"
#include <cmath>

//==============================================================================
// Shared calculations
int JamLooperModel::barsToSamples (int bars) const noexcept
{
    const int n = bars <= 0 ? 1 : juce::jmin (bars, maxBars);
    const auto v = (long long) (60.0 / juce::jmax (bpm.load(), 1.0) * juce::jmax (quarterBeatsPerBar.load(), 1) * n * sampleRate.load());
    return (int) juce::jmax (1LL, juce::jmin (v, (long long) capacity.load()));
}

int JamLooperModel::samplesToBars (int samples) const noexcept
{
    const double rate = sampleRate.load();

    if (samples <= 0 || rate <= 0.0)
        return 1;

    const double barSeconds = juce::jmax (quarterBeatsPerBar.load(), 1) * 60.0 / juce::jmax (bpm.load(), 1.0);
    return juce::jlimit (1, maxBars, (int) std::ceil (samples / rate / barSeconds - 1e-9));
}

int JamLooperModel::loopLengthOf (int part) const noexcept
{
    if (! isValidPart (part))
        return 1;

    const int length = store.part (part).loopLength.load();
    return length > 0 ? length : juce::jmax (1, barsToSamples (store.part (part).bars.load()));
}

int JamLooperModel::takeLengthFor (int part) const noexcept
{
    if (looperMode.load())
        return juce::jmax (capacity.load(), 1);

    return barsToSamples (store.part (part > 0 ? 1 : 0).bars.load());
}

bool JamLooperModel::partHasLoop (int part) const noexcept
{
    return isValidPart (part) && store.part (part).loopLength.load() > 0;
}

int JamLooperModel::firstPlayablePart() const noexcept
{
    const bool two = twoParts.load();
    const int mode = playMode.load();

    if (two && mode == 2)
    {
        if (! looperMode.load())
            return partHasLoop (0) || partHasLoop (1) ? 0 : -1;   // an empty A still plays its bars of drums

        return partHasLoop (0) ? 0 : partHasLoop (1) ? 1 : -1;
    }

    if (two && mode == 1)
        return partHasLoop (1) ? 1 : -1;

    return partHasLoop (0) ? 0 : -1;
}

void JamLooperModel::refreshPlayingPart() noexcept
{
    const int first = firstPlayablePart();
    playingPart = first >= 0 ? first : (twoParts.load() && playMode.load() == 1 ? 1 : 0);
}

int JamLooperModel::nextPartAfter (int part, bool loop) const noexcept
{
    const int mode = playMode.load();
    part = part != 0 ? 1 : 0;

    if (! twoParts.load() || mode == 0)
        return loop ? 0 : -1;

    if (mode == 1)
        return loop ? 1 : -1;

    if (looperMode.load() && ! partHasLoop (1 - part))
        return loop && partHasLoop (part) ? part : -1;

    if (part == 0)
        return 1;

    return loop ? 0 : -1;
}

int JamLooperModel::followingPart (int part) const noexcept
{
    const int mode = playMode.load();

    if (! twoParts.load() || mode == 0)
        return 0;

    return mode == 1 ? 1 : 1 - (part != 0 ? 1 : 0);
}

bool JamLooperModel::isBusyState() const noexcept
{
    return JamState::isAnyOf (state.load(), { JamState::countingIn, JamState::waitingForSignal, JamState::recording, JamState::overdubbing });
}

//==============================================================================
// Model changes
void JamLooperModel::updateLoopLength (int part) noexcept
{
    auto& p = store.part (part);

    if (p.recordedLength.load() > 0 && p.left != nullptr)
        p.loopLength = looperMode.load() ? p.recordedLength.load() : barsToSamples (p.bars.load());
}

void JamLooperModel::resetPart (int part) noexcept
{
    store.part (part).loopLength = 0;
    store.part (part).recordedLength = 0;
    overview.clear (part);
}

const float* JamLooperModel::partRight (int part) const noexcept
{
    return store.rightOf (part, numChannels.load() == 1);
}

bool JamLooperModel::anyDrumsOn() const noexcept
{
    return drumsOn[0].load() || (twoParts.load() && drumsOn[1].load());
}

void JamLooperModel::markPartsWithLoopsUnsaved() noexcept
{
    for (int part = 0; part < 2; ++part)
        if (partHasLoop (part))
            store.markUnsaved (part);
}

void JamLooperModel::setPartLength (int part, int length, bool rebar) noexcept
{
    if (! isValidPart (part))
        return;

    auto& p = store.part (part);
    length = juce::jmin (length, capacity.load());

    if (length <= 0)
    {
        resetPart (part);
        return;
    }

    if (looperMode.load())
    {
        p.recordedLength = length;
        p.loopLength = length;
        return;
    }

    p.recordedLength = length;

    if (rebar)
    {
        p.bars = samplesToBars (length);
        updateLoopLength (part);
        return;
    }

    // What lies past the take is left as it is: nothing reads a part past its
    // recorded length (the loop plays silence there, and a dub's undo copy
    // clears it first), so no work here grows with the loop's length.
    p.loopLength = juce::jmin (capacity.load(), juce::jmax (barsToSamples (p.bars.load()), length));
}

void JamLooperModel::clearTransport() noexcept
{
    recordNext = false;
    recordNextFromPlaying = false;
    queuedRecord = false;
    drumsOnly = false;
    barIndex = 0;
    barFraction = 0.0f;
    drumsOnlyAnchored = false;
    resumeAnchor = false;
    countInRemaining = 0;
    countInDone = false;
    countInAnchorPending = false;
    takeLeadsToDub = false;
    dubPending = false;
    playPos = 0;
    takePos = 0;
    takeLength = 0;
    recCount = 0;
}

void JamLooperModel::dropPendingDub() noexcept
{
    dubPending = false;
    queuedRecord = false;
    recCount = 0;
    store.dropUndo();
}

// The take or dub starts on the first downbeat after countInBars bars,
// counted from the first block that sees the count-in.
void JamLooperModel::startCountIn() noexcept
{
    countInRemaining = countInBars.load() * juce::jmax (1, numerator.load());
    countInDone = false;
    countInAnchorPending = true;
    state = JamState::countingIn;
}

void JamLooperModel::cancelCountIn() noexcept
{
    if (takeLeadsToDub.exchange (false))
        store.dropUndo();

    state = JamState::idle;
    recordNext = false;
    countInRemaining = 0;
    countInDone = false;
    recCount = 0;
}

bool JamLooperModel::cancelRecordNextLocked() noexcept
{
    bool expected = true;

    if (! recordNext.compare_exchange_strong (expected, false))
        return false;

    recCount = 0;
    takeLength = 0;
    takePos = 0;

    if (recordNextFromPlaying.exchange (false))
    {
        state = JamState::playing;
    }
    else
    {
        state = JamState::idle;
        playPos = 0;
        refreshPlayingPart();
    }

    return true;
}

void JamLooperModel::finishTakeEarly() noexcept
{
    const int part = recPart.load();
    setPartLength (part, juce::jmin (capacity.load(), takePos.load()), false);
}

void JamLooperModel::stopLocked() noexcept
{
    if (dubPending.load())
        dropPendingDub();

    const int st = state.load();

    if (st == JamState::recording)
    {
        if (! recordNext.load())
        {
            finishTakeEarly();
            looping = true;
            markPartsWithLoopsUnsaved();
            store.bumpGeneration (1);

            if (! looperMode.load())
            {
                const bool two = twoParts.load();
                if (two && partHasLoop (0) && partHasLoop (1))   playMode = 2;
                else if (two && partHasLoop (1))                 playMode = 1;
                else if (partHasLoop (0))                        playMode = 0;
            }
        }
    }
    else if (st == JamState::countingIn || st == JamState::waitingForSignal)
    {
        if (takeLeadsToDub.load())
            store.dropUndo();
    }
    else if (st == JamState::overdubbing)
    {
        finishDub();
    }

    state = JamState::idle;
    clearTransport();
    refreshPlayingPart();
    drumClockReset = true;
}

//==============================================================================
// The take and dub cycle
void JamLooperModel::beginTake() noexcept
{
    drumsOnly = false;

    if (takeLeadsToDub.exchange (false))
    {
        const int first = dubList[0].load();

        if (dubCount.load() > 0 && isValidPart (first))
            startDubPass (first);
        else
            state = JamState::idle;

        return;
    }

    if (recCount.load() <= 0)
    {
        state = JamState::idle;
        return;
    }

    recPart = recOrder[0].load();
    recIndex = 0;
    takePos = 0;

    if (recordNext.load())
    {
        playingPart = 0;
        playPos = 0;
        takeLength = 0;     // set at the switch
    }
    else
    {
        takeLength = takeLengthFor (recOrder[0].load());
    }

    state = JamState::recording;
}

void JamLooperModel::advanceTake() noexcept
{
    const int part = recPart.load();
    const int length = juce::jmin (takePos.load(), capacity.load());

    if (isValidPart (part))
    {
        auto& p = store.part (part);

        if (length > 0)
        {
            p.recordedLength = length;

            if (looperMode.load())
            {
                p.loopLength = length;
            }
            else
            {
                p.bars = samplesToBars (length);
                updateLoopLength (part);
            }
        }
        else
        {
            p.loopLength = 0;
            p.recordedLength = 0;
        }
    }

    const int next = recIndex.load() + 1;

    if (next < recCount.load() && next < 2 && isValidPart (recOrder[(size_t) next].load()))
    {
        recIndex = next;
        recPart = recOrder[(size_t) next].load();
        takePos = 0;
        takeLength = takeLengthFor (recPart.load());
        return;
    }

    finishTake();
}

void JamLooperModel::finishTake() noexcept
{
    const bool fromPlaying = recordNextFromPlaying.exchange (false);
    recordNext = false;
    playPos = 0;
    takePos = 0;
    looping = true;
    markPartsWithLoopsUnsaved();
    store.bumpGeneration (1);
    recCount = 0;
    takeLength = 0;

    const bool two = twoParts.load();
    const bool looper = looperMode.load();

    if (! looper)
    {
        if (two && partHasLoop (0) && partHasLoop (1))   playMode = 2;
        else if (two && partHasLoop (1))                 playMode = 1;
        else if (partHasLoop (0))                        playMode = 0;
    }

    int next = -1;

    if (fromPlaying)
    {
        const int mode = playMode.load();
        const int recorded = recPart.load() != 0 ? 1 : 0;

        if (! looper)
            next = ! two || mode == 0 ? 0 : mode == 1 ? 1 : 1 - recorded;
        else if (partHasLoop (1 - recorded))
            next = 1 - recorded;
        else if (partHasLoop (recorded))
            next = recorded;
    }

    if (next >= 0)
        playingPart = next;
    else
        refreshPlayingPart();

    drumsOnly = false;
    barIndex = 0;
    state = JamState::playing;
}

void JamLooperModel::startDubPass (int part) noexcept
{
    if (! isValidPart (part))
        part = activePart.load();

    activePart = part;
    playingPart = part;
    playPos = 0;
    dubPending = false;
    dubRemaining = looperMode.load() ? looperDubLength : juce::jmax (1, store.part (part).loopLength.load());
    state = JamState::overdubbing;
}

void JamLooperModel::closeDubPass() noexcept
{
    dubRemaining = 0;
    markPartsWithLoopsUnsaved();
    store.bumpGeneration (1);
    bool undo = false;

    for (int i = 0; i < juce::jmin (2, dubCount.load()); ++i)
    {
        const int part = dubList[(size_t) i].load();

        if (! isValidPart (part))
            continue;

        if (partHasLoop (part))
            store.part (part).recordedLength = store.part (part).loopLength.load();

        undo = undo || store.getUndoLength (part) > 0;
    }

    store.setUndoAvailable (undo);
}

void JamLooperModel::finishDub() noexcept
{
    queuedRecord = false;
    recCount = 0;
    looping = true;
    closeDubPass();
    state = JamState::playing;
}

bool JamLooperModel::startQueuedRecord() noexcept
{
    if (! queuedRecord.exchange (false) || recCount.load() <= 0 || ! isValidPart (recOrder[0].load()))
        return false;

    closeDubPass();
    recPart = recOrder[0].load();
    recIndex = 0;
    takePos = 0;
    recordNext = false;
    takeLength = takeLengthFor (recPart.load());
    activePart = recPart.load();
    playingPart = recPart.load();
    playPos = 0;
    state = JamState::recording;
    return true;
}

//==============================================================================
// The bodies of the engine's commands
bool JamLooperModel::record (int& started) noexcept
{
    if (isBusyState())
        return false;

    const bool two = twoParts.load();
    const bool looper = looperMode.load();
    int targets[2] = { -1, -1 };
    int count = 0;

    if (store.part (0).armed.load() && ! partHasLoop (0))
        targets[count++] = 0;

    if (two && store.part (1).armed.load() && ! partHasLoop (1))
        targets[count++] = 1;

    // A full part is never overwritten by REC: DUB adds to it.
    if (count == 0)
        return false;

    takeLeadsToDub = false;
    recordNextFromPlaying = false;

    if (looper)
        count = 1;

    queuedRecord = false;
    const bool next = two && playMode.load() == 2 && store.part (1).armed.load() && partHasLoop (0) && ! partHasLoop (1);
    recordNext = next;

    if (next)
        playingPart = 0;

    if (count == 2)
    {
        playMode = 2;
        activePart = 0;
        refreshPlayingPart();
    }

    for (int i = 0; i < count; ++i)
        resetPart (targets[i]);

    recOrder[0] = targets[0];
    recOrder[1] = count > 1 ? targets[1] : -1;
    recCount = count;
    recIndex = 0;
    recPart = targets[0];
    takePos = 0;
    playPos = 0;
    drumClockReset = true;
    store.dropUndo();
    started = next ? 0 : targets[0];

    if (looper)
    {
        countInRemaining = 0;
        countInDone = false;
        countInAnchorPending = false;
        beginTake();
    }
    else if (countInBars.load() > 0)
    {
        startCountIn();
    }
    else
    {
        countInRemaining = 0;

        if (next)
            beginTake();
        else
            state = JamState::waitingForSignal;
    }

    return true;
}

bool JamLooperModel::planDub (DubPlan& plan) const noexcept
{
    if (isBusyState() || dubPending.load())
        return false;

    const bool two = plan.two = twoParts.load();
    const int mode = plan.mode = playMode.load();
    const int st = plan.state = state.load();
    auto& list = plan.list;
    int& count = plan.count;


    if (looperMode.load())
    {
        const int part = st == JamState::playing ? playingPart.load() : (two && mode == 1 ? 1 : 0);

        if (! isValidPart (part) || ! partHasLoop (part))
            return false;

        list[count++] = part;
    }
    else if (two && mode == 2)
    {
        if (store.part (0).armed.load() && partHasLoop (0))
            list[count++] = 0;

        if (store.part (1).armed.load() && partHasLoop (1))
            list[count++] = 1;

        if (count == 0)
        {
            if (partHasLoop (0))        list[count++] = 0;
            else if (partHasLoop (1))   list[count++] = 1;
            else                        return false;
        }
    }
    else
    {
        const int part = two && mode == 1 ? 1 : 0;

        if (! partHasLoop (part))
            return false;

        list[count++] = part;
    }

    return count > 0;
}

// Nothing writes the parts' audio until the pass starts, so the undo copy is
// made before the command, not in the audio pass.
void JamLooperModel::saveDubUndo (const DubPlan& plan) noexcept
{
    store.dropUndo();

    for (int i = 0; i < plan.count; ++i)
    {
        overview.clear (plan.list[i]);
        store.saveUndoCopy (plan.list[i]);
    }
}

bool JamLooperModel::dub (const DubPlan& plan, int& started) noexcept
{
    const auto& list = plan.list;
    const int count = plan.count, st = plan.state, mode = plan.mode;
    const bool two = plan.two;

    if (isBusyState() || dubPending.load() || state.load() != st)
        return false;

    dubList[0] = list[0];
    dubList[1] = list[1];
    dubCount = count;
    dubIndex = 0;

    if (looperMode.load())
    {
        queuedRecord = false;
        recCount = 0;
        dubPending = false;

        if (st == JamState::playing)
        {
            activePart = list[0];
            dubRemaining = looperDubLength;
            state = JamState::overdubbing;
        }
        else
        {
            startDubPass (list[0]);
            started = list[0];
        }

        return true;
    }

    int queued = -1;

    if (two && mode == 2)
    {
        if (store.part (0).armed.load() && partHasLoop (0) && store.part (1).armed.load() && ! partHasLoop (1))
            queued = 1;
        else if (store.part (1).armed.load() && partHasLoop (1) && store.part (0).armed.load() && ! partHasLoop (0))
            queued = 0;
    }

    if (queued >= 0)
    {
        resetPart (queued);
        recOrder[0] = queued;
        recOrder[1] = -1;
        recCount = 1;
        recIndex = 0;
        queuedRecord = true;
    }
    else
    {
        queuedRecord = false;
        recCount = 0;
    }

    if (st == JamState::idle || st == JamState::paused)
    {
        started = list[0];
        takeLeadsToDub = true;
        playPos = 0;

        if (countInBars.load() > 0)
        {
            startCountIn();
        }
        else
        {
            countInRemaining = 0;
            state = JamState::waitingForSignal;
        }
    }
    else if (list[0] == playingPart.load() && playPos.load() == 0)
    {
        startDubPass (list[0]);
    }
    else
    {
        pendingDubPart = list[0];
        dubPending = true;
    }

    return true;
}

bool JamLooperModel::play (int& started) noexcept
{
    if (isBusyState() || dubPending.load())
        return false;

    refreshPlayingPart();

    if (firstPlayablePart() < 0)
    {
        if (! anyDrumsOn() || looperMode.load())
            return false;

        drumsOnly = true;
        barIndex = 0;
        barFraction = 0.0f;
        drumsOnlyAnchored = false;
        resumeAnchor = false;
        playingPart = twoParts.load() && playMode.load() == 1 ? 1 : 0;
    }
    else
    {
        drumsOnly = false;
    }

    playPos = 0;
    started = playingPart.load();
    state = JamState::playing;
    return true;
}

void JamLooperModel::applyPlayMode (int mode) noexcept
{
    const bool two = twoParts.load();
    playMode = two ? juce::jlimit (0, 2, mode) : 0;
    refreshPlayingPart();
    playPos = 0;
    barIndex = 0;
    barFraction = 0.0f;

    const int st = state.load();

    if (st == JamState::playing || st == JamState::paused)
    {
        if (firstPlayablePart() >= 0)
        {
            drumsOnly = false;
            drumsOnlyAnchored = false;
            resumeAnchor = false;
            state = JamState::playing;
        }
        else if (looperMode.load())
        {
            state = JamState::idle;
            drumsOnly = false;
        }
        else if (anyDrumsOn())
        {
            drumsOnly = true;
            drumsOnlyAnchored = false;
            resumeAnchor = false;
            playingPart = two && playMode.load() == 1 ? 1 : 0;
            state = JamState::playing;
        }
    }
}

void JamLooperModel::applyTwoParts (bool on) noexcept
{
    twoParts = on;

    if (! on)
    {
        store.part (1).armed = false;
        applyPlayMode (0);
    }

    activePart = 0;
    playPos = 0;

    if (playMode.load() != 2)
    {
        playMode = 0;
        playingPart = 0;
    }

}
