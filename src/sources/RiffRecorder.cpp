#include "sources/RiffRecorder.h"
#include "audio/Transport.h"
#include "sources/JamMixBounce.h"
#include "sources/JamPartEdits.h"
#include "sources/JamPartFiles.h"
#include "sources/LevelDb.h"
#include "sources/BandLimitedResampler.h"
#include <cmath>
#include <thread>

const char* const RiffRecorder::busyMessage = "Jam is busy. Stop playback and try again.";

namespace
{
    constexpr int suspensionTries = 250;
    constexpr float dubLimit = 1.5f;

    bool isState (int s, std::initializer_list<int> states) noexcept
    {
        for (int x : states)
            if (s == x)
                return true;
        return false;
    }

    float dbFromGain (float gain) noexcept
    {
        return gain > 0.0f ? juce::jmax (-40.0f, 20.0f * std::log10 (gain)) : -40.0f;
    }
}

//==============================================================================
RiffRecorder::AudioPass::AudioPass (RiffRecorder& r) noexcept
    : pass (r.handshake), entered (pass && ! r.unavailable.load())
{
}

RiffRecorder::RiffRecorder()
{
    parts[1].style = 1;
}

RiffRecorder::~RiffRecorder() = default;

bool RiffRecorder::suspend (bool withoutLimit)
{
    lock.enter();

    if (lockDepth > 0)
    {
        ++lockDepth;
        return true;
    }

    if (! handshake.suspend (withoutLimit ? -1 : suspensionTries))
    {
        lock.exit();
        return false;
    }

    lockDepth = 1;
    return true;
}

void RiffRecorder::resume()
{
    if (--lockDepth == 0)
        handshake.resume();

    lock.exit();
}

void RiffRecorder::callPartStart (int part)
{
    if (isValidPart (part) && partStartCallback != nullptr)
        partStartCallback (part);
}

//==============================================================================
// Shared calculations
int RiffRecorder::barsToSamples (int bars) const noexcept
{
    const int n = bars <= 0 ? 1 : juce::jmin (bars, maxBars);
    const auto v = (long long) (60.0 / juce::jmax (bpm.load(), 1.0) * juce::jmax (quarterBeatsPerBar.load(), 1) * n * sampleRate.load());
    return (int) juce::jmax (1LL, juce::jmin (v, (long long) capacity.load()));
}

int RiffRecorder::samplesToBars (int samples) const noexcept
{
    const double rate = sampleRate.load();

    if (samples <= 0 || rate <= 0.0)
        return 1;

    const double barSeconds = juce::jmax (quarterBeatsPerBar.load(), 1) * 60.0 / juce::jmax (bpm.load(), 1.0);
    return juce::jlimit (1, maxBars, (int) std::ceil (samples / rate / barSeconds - 1e-9));
}

int RiffRecorder::loopLengthOf (int part) const noexcept
{
    if (! isValidPart (part))
        return 1;

    const int length = parts[(size_t) part].loopLength.load();
    return length > 0 ? length : juce::jmax (1, barsToSamples (parts[(size_t) part].bars.load()));
}

int RiffRecorder::takeLengthFor (int part) const noexcept
{
    if (looperMode.load())
        return juce::jmax (capacity.load(), 1);

    return barsToSamples (parts[part > 0 ? 1 : 0].bars.load());
}

bool RiffRecorder::partHasLoop (int part) const noexcept
{
    return isValidPart (part) && parts[(size_t) part].loopLength.load() > 0;
}

int RiffRecorder::firstPlayablePart() const noexcept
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

void RiffRecorder::refreshPlayingPart() noexcept
{
    const int first = firstPlayablePart();
    playingPart = first >= 0 ? first : (twoParts.load() && playMode.load() == 1 ? 1 : 0);
}

int RiffRecorder::nextPartAfter (int part, bool loop) const noexcept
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

int RiffRecorder::followingPart (int part) const noexcept
{
    const int mode = playMode.load();

    if (! twoParts.load() || mode == 0)
        return 0;

    return mode == 1 ? 1 : 1 - (part != 0 ? 1 : 0);
}

bool RiffRecorder::isBusyState() const noexcept
{
    return isState (state.load(), { JamState::countingIn, JamState::waitingForSignal, JamState::recording, JamState::overdubbing });
}

//==============================================================================
// Model changes
void RiffRecorder::updateLoopLength (int part) noexcept
{
    auto& p = parts[(size_t) part];

    if (p.recordedLength.load() > 0 && p.left != nullptr)
        p.loopLength = looperMode.load() ? p.recordedLength.load() : barsToSamples (p.bars.load());
}

void RiffRecorder::resetPart (int part) noexcept
{
    parts[(size_t) part].loopLength = 0;
    parts[(size_t) part].recordedLength = 0;
    clearOverview (part);
}

void RiffRecorder::clearOverview (int part) noexcept
{
    for (auto& bin : overview[(size_t) part])
        bin.store (0.0f, std::memory_order_relaxed);
}

const float* RiffRecorder::partRight (int part) const noexcept
{
    const auto& p = parts[(size_t) part];
    return numChannels.load() == 1 || p.right == nullptr ? p.left.get() : p.right.get();
}

void RiffRecorder::dropUndo() noexcept
{
    undoLength[0] = 0;
    undoLength[1] = 0;
    undoAvailable = false;
}

void RiffRecorder::saveUndoCopy (int part) noexcept
{
    auto& p = parts[(size_t) part];
    const int loop = p.loopLength.load();
    const int recorded = p.recordedLength.load();
    auto* undoL = undoLeft[(size_t) part].get();
    auto* undoR = undoRight[(size_t) part].get();
    undoAvailable = false;

    if (loop <= 0 || p.left == nullptr || undoL == nullptr)
    {
        undoLength[(size_t) part] = 0;
        return;
    }

    const int n = juce::jmin (loop, recorded);
    std::copy (p.left.get(), p.left.get() + n, undoL);
    std::copy (p.right.get(), p.right.get() + n, undoR);

    // The pass starts from clean silence where the take was shorter.
    if (recorded < loop)
    {
        const int from = juce::jmax (0, recorded);
        std::fill (undoL + from, undoL + loop, 0.0f);
        std::fill (undoR + from, undoR + loop, 0.0f);
        std::fill (p.left.get() + from, p.left.get() + loop, 0.0f);
        std::fill (p.right.get() + from, p.right.get() + loop, 0.0f);
    }

    undoLength[(size_t) part] = loop;
}

void RiffRecorder::restoreUndoCopy (int part) noexcept
{
    const int length = undoLength[(size_t) part].load();

    if (length <= 0)
        return;

    // The copy becomes the part; what the part held is dropped with the undo.
    parts[(size_t) part].left.swapWith (undoLeft[(size_t) part]);
    parts[(size_t) part].right.swapWith (undoRight[(size_t) part]);
    parts[(size_t) part].loopLength = length;
    parts[(size_t) part].recordedLength = length;
}

void RiffRecorder::markPartsWithLoopsUnsaved() noexcept
{
    for (int part = 0; part < 2; ++part)
        if (partHasLoop (part))
            unsavedBits.fetch_or (1 << part);
}

void RiffRecorder::setPartLength (int part, int length, bool rebar) noexcept
{
    if (! isValidPart (part))
        return;

    auto& p = parts[(size_t) part];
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

    const int loop = juce::jmin (capacity.load(), juce::jmax (barsToSamples (p.bars.load()), length));
    p.loopLength = loop;

    if (p.left != nullptr && loop > length)
    {
        std::fill (p.left.get() + length, p.left.get() + loop, 0.0f);
        std::fill (p.right.get() + length, p.right.get() + loop, 0.0f);
    }
}

void RiffRecorder::clearTransport() noexcept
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

void RiffRecorder::dropPendingDub() noexcept
{
    dubPending = false;
    queuedRecord = false;
    recCount = 0;
    dropUndo();
}

// The take or dub starts on the first downbeat after countInBars bars,
// counted from the first block that sees the count-in.
void RiffRecorder::startCountIn() noexcept
{
    countInRemaining = countInBars.load() * juce::jmax (1, numerator.load());
    countInDone = false;
    countInAnchorPending = true;
    state = JamState::countingIn;
}

void RiffRecorder::cancelCountIn() noexcept
{
    if (takeLeadsToDub.exchange (false))
        dropUndo();

    state = JamState::idle;
    recordNext = false;
    countInRemaining = 0;
    countInDone = false;
    recCount = 0;
}

bool RiffRecorder::cancelRecordNextLocked() noexcept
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

void RiffRecorder::finishTakeEarly() noexcept
{
    const int part = recPart.load();
    setPartLength (part, juce::jmin (capacity.load(), takePos.load()), false);
}

void RiffRecorder::stopLocked() noexcept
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
            audioGeneration.fetch_add (1);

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
            dropUndo();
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
void RiffRecorder::beginTake() noexcept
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

void RiffRecorder::advanceTake() noexcept
{
    const int part = recPart.load();
    const int length = juce::jmin (takePos.load(), capacity.load());

    if (isValidPart (part))
    {
        auto& p = parts[(size_t) part];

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

void RiffRecorder::finishTake() noexcept
{
    const bool fromPlaying = recordNextFromPlaying.exchange (false);
    recordNext = false;
    playPos = 0;
    takePos = 0;
    looping = true;
    markPartsWithLoopsUnsaved();
    audioGeneration.fetch_add (1);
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

void RiffRecorder::startDubPass (int part) noexcept
{
    if (! isValidPart (part))
        part = activePart.load();

    activePart = part;
    playingPart = part;
    playPos = 0;
    dubPending = false;
    dubRemaining = looperMode.load() ? looperDubLength : juce::jmax (1, parts[(size_t) part].loopLength.load());
    state = JamState::overdubbing;
}

void RiffRecorder::closeDubPass() noexcept
{
    dubRemaining = 0;
    markPartsWithLoopsUnsaved();
    audioGeneration.fetch_add (1);
    bool undo = false;

    for (int i = 0; i < juce::jmin (2, dubCount.load()); ++i)
    {
        const int part = dubList[(size_t) i].load();

        if (! isValidPart (part))
            continue;

        if (partHasLoop (part))
            parts[(size_t) part].recordedLength = parts[(size_t) part].loopLength.load();

        undo = undo || undoLength[(size_t) part].load() > 0;
    }

    undoAvailable = undo;
}

void RiffRecorder::finishDub() noexcept
{
    queuedRecord = false;
    recCount = 0;
    looping = true;
    closeDubPass();
    state = JamState::playing;
}

bool RiffRecorder::startQueuedRecord() noexcept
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
// Device start
void RiffRecorder::prepare (double rate, int blockSize, int channels)
{
    Suspension suspension (*this, true);
    const ScopedCommand command (*this);

    const bool firstPrepare = capacity.load() <= 0;

    if (! firstPrepare)
        stopLocked();

    const double newRate = juce::jmax (rate, 8000.0);
    const int newCapacity = (int) (newRate * 60.0);
    const double oldRate = sampleRate.load();
    const int oldCapacity = capacity.load();

    std::array<juce::HeapBlock<float>, 2> newLeft, newRight, newUndoLeft, newUndoRight;
    juce::HeapBlock<float> newScratchLeft, newScratchRight;
    const int newScratch = juce::jmax (1, blockSize);
    bool ok = true;

    auto allocate = [&] (juce::HeapBlock<float>& block, int size)
    {
        block.calloc ((size_t) size);
        ok = ok && block != nullptr;
    };

    for (size_t p = 0; p < 2 && ok; ++p)
    {
        allocate (newLeft[p], newCapacity);
        allocate (newRight[p], newCapacity);
        allocate (newUndoLeft[p], newCapacity);
        allocate (newUndoRight[p], newCapacity);
    }

    allocate (newScratchLeft, newScratch);
    allocate (newScratchRight, newScratch);

    if (! ok)
    {
        unavailable = true;
        state = JamState::idle;
        return;
    }

    for (size_t p = 0; p < 2; ++p)
    {
        auto& part = parts[p];
        const int held = juce::jmin (oldCapacity, juce::jmax (part.loopLength.load(), part.recordedLength.load()));
        BandLimitedResampler::resampleInto (newLeft[p].get(), part.left.get(), held, oldRate, newRate, newCapacity);
        BandLimitedResampler::resampleInto (newRight[p].get(), part.right.get(), held, oldRate, newRate, newCapacity);

        const int undo = juce::jmin (oldCapacity, undoLength[p].load());
        BandLimitedResampler::resampleInto (newUndoLeft[p].get(), undoLeft[p].get(), undo, oldRate, newRate, newCapacity);
        BandLimitedResampler::resampleInto (newUndoRight[p].get(), undoRight[p].get(), undo, oldRate, newRate, newCapacity);
    }

    sampleRate = newRate;
    numChannels = juce::jlimit (1, 2, channels);
    capacity = newCapacity;

    for (size_t p = 0; p < 2; ++p)
    {
        parts[p].left.swapWith (newLeft[p]);
        parts[p].right.swapWith (newRight[p]);
        undoLeft[p].swapWith (newUndoLeft[p]);
        undoRight[p].swapWith (newUndoRight[p]);
        parts[p].loopLength = BandLimitedResampler::resampledLength (parts[p].loopLength.load(), oldRate, newRate, newCapacity);
        parts[p].recordedLength = BandLimitedResampler::resampledLength (parts[p].recordedLength.load(), oldRate, newRate, newCapacity);
        undoLength[p] = BandLimitedResampler::resampledLength (undoLength[p].load(), oldRate, newRate, newCapacity);

        for (auto& bin : overview[p])
            bin.store (0.0f, std::memory_order_relaxed);
    }

    dubScratchLeft.swapWith (newScratchLeft);
    dubScratchRight.swapWith (newScratchRight);
    scratchSize = newScratch;

    if (firstPrepare)
    {
        parts[0].armed = true;
        parts[0].style = 0;
        parts[1].armed = false;
        parts[1].style = 1;
    }

    drums.prepare (newRate);
    drums.resetClock();

    state = JamState::idle;
    takePos = 0;
    playPos = 0;
    dubPending = false;
    dubIndex = 0;
    drumsOnly = false;
    barIndex = 0;
    recCount = 0;
    takeLength = 0;
    takeLeadsToDub = false;
    inputOffset = 0;
    playingPart = activePart.load();

    if (firstPrepare)
    {
        dubCount = 0;
        unsavedBits = 0;
    }
    else if (oldRate != newRate)
    {
        audioGeneration.fetch_add (1);
    }

    unavailable = false;
}

//==============================================================================
// Commands
//
// Each command's change runs as one unit: on the audio thread at the start of
// its next block while the device runs (the message thread waits for it, at
// most 250 tries 1 ms apart), else inside the suspension. Bodies call other
// bodies directly; a command reached from inside a body runs inline.
bool RiffRecorder::runCommand (const std::function<bool()>& body)
{
    if (commandDepth.load() > 0)
        return body();

    auto inside = [this, &body]
    {
        ++commandDepth;
        const bool done = body();
        --commandDepth;
        return done;
    };

    if (! audioThreadRunning.load() || unavailable.load())
    {
        Suspension suspension (*this);
        return suspension && inside();
    }

    const juce::ScopedLock sl (lock);
    const std::function<bool()> handed (inside);
    handover = &handed;
    handoverResult = false;
    handoverState.store (handoverPosted);

    for (int tries = 0; tries < suspensionTries && handoverState.load() != handoverDone; ++tries)
        juce::Thread::sleep (1);

    int expected = handoverPosted;

    if (handoverState.compare_exchange_strong (expected, handoverIdle))
    {
        handover = nullptr;
        return false;     // never taken: nothing changed
    }

    // Taken: it finishes within the audio pass under way.
    while (handoverState.load() != handoverDone)
        std::this_thread::yield();

    handover = nullptr;
    handoverState.store (handoverIdle);
    return handoverResult;
}

bool RiffRecorder::runIdleCommand (const std::function<bool()>& body)
{
    return runCommand ([&] { return ! isBusyState() && body(); });
}

void RiffRecorder::runHandedCommand() noexcept
{
    int expected = handoverPosted;

    if (handoverState.compare_exchange_strong (expected, handoverRunning))
    {
        handoverResult = (*handover)();
        handoverState.store (handoverDone);
    }
}

void RiffRecorder::setAudioThreadRunning (bool running)
{
    audioThreadRunning = running;
}

bool RiffRecorder::record()
{
    int started = -1;

    const bool done = runCommand ([&]
    {
        if (isBusyState())
            return false;

        const bool two = twoParts.load();
        const bool looper = looperMode.load();
        int targets[2] = { -1, -1 };
        int count = 0;

        if (parts[0].armed.load() && ! partHasLoop (0))
            targets[count++] = 0;

        if (two && parts[1].armed.load() && ! partHasLoop (1))
            targets[count++] = 1;

        // A full part is never overwritten by REC: DUB adds to it.
        if (count == 0)
            return false;

        takeLeadsToDub = false;
        recordNextFromPlaying = false;

        if (looper)
            count = 1;

        queuedRecord = false;
        const bool next = two && playMode.load() == 2 && parts[1].armed.load() && partHasLoop (0) && ! partHasLoop (1);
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
        dropUndo();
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
    });

    callPartStart (started);
    return done;
}

bool RiffRecorder::dub()
{
    if (isBusyState() || dubPending.load())
        return false;

    const bool two = twoParts.load();
    const int mode = playMode.load();
    const int st = state.load();
    int list[2] = { -1, -1 };
    int count = 0;

    if (looperMode.load())
    {
        const int part = st == JamState::playing ? playingPart.load() : (two && mode == 1 ? 1 : 0);

        if (! isValidPart (part) || ! partHasLoop (part))
            return false;

        list[count++] = part;
    }
    else if (two && mode == 2)
    {
        if (parts[0].armed.load() && partHasLoop (0))
            list[count++] = 0;

        if (parts[1].armed.load() && partHasLoop (1))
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

    // Nothing writes the parts' audio until the pass starts, so the undo copy
    // is made here, not in the audio pass.
    dropUndo();

    for (int i = 0; i < count; ++i)
    {
        for (auto& bin : overview[(size_t) list[i]])
            bin.store (0.0f, std::memory_order_relaxed);

        saveUndoCopy (list[i]);
    }

    int started = -1;

    const bool done = runCommand ([&]
    {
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
            if (parts[0].armed.load() && partHasLoop (0) && parts[1].armed.load() && ! partHasLoop (1))
                queued = 1;
            else if (parts[1].armed.load() && partHasLoop (1) && parts[0].armed.load() && ! partHasLoop (0))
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
    });

    if (! done)
    {
        dubCount = 0;
        dropUndo();
        return false;
    }

    callPartStart (started);
    return true;
}

bool RiffRecorder::recordPartWhilePlaying (int part)
{
    if (! isValidPart (part) || (part == 1 && ! twoParts.load()))
        return false;

    bool toDub = false;

    const bool done = runCommand ([&]
    {
        if (looperMode.load() || drumsOnly.load() || state.load() != JamState::playing || dubPending.load())
            return false;

        const int mode = playMode.load();

        if ((mode == 1 && part == 0) || (mode == 0 && part == 1))
            playMode = 2;

        parts[0].armed = part == 0;
        parts[1].armed = part == 1;

        if (partHasLoop (part))
        {
            toDub = true;
            return true;
        }

        takeLeadsToDub = false;
        queuedRecord = false;
        dropUndo();
        resetPart (part);
        recOrder[0] = part;
        recOrder[1] = -1;
        recCount = 1;
        recIndex = 0;
        recPart = part;
        takePos = 0;
        takeLength = 0;
        countInRemaining = 0;
        recordNextFromPlaying = true;
        recordNext = true;
        state = JamState::recording;
        return true;
    });

    if (! done)
        return false;

    if (toDub)
        dub();

    return ! toDub || dubPending.load() || state.load() == JamState::overdubbing;
}

bool RiffRecorder::togglePlay()
{
    int started = -1;

    const bool done = runCommand ([&]
    {
        if (dubPending.load())
        {
            dropPendingDub();
            return true;
        }

        switch (state.load())
        {
            case JamState::countingIn:
            case JamState::waitingForSignal:
                cancelCountIn();
                return true;

            case JamState::recording:
                if (! cancelRecordNextLocked())
                {
                    const int part = recPart.load();
                    const int taken = juce::jmin (capacity.load(), takePos.load());
                    finishTakeEarly();
                    finishTake();

                    // The take was mirrored into the undo copy as it came in.
                    if (looperMode.load() && recEndsWithDubFlag.load() && partHasLoop (part))
                    {
                        dropUndo();
                        undoLength[(size_t) part] = taken;
                        dubList[0] = part;
                        dubList[1] = -1;
                        dubCount = 1;
                        dubIndex = 0;
                        startDubPass (part);
                    }
                }
                return true;

            case JamState::overdubbing:
                finishDub();
                return true;

            case JamState::playing:
                state = JamState::paused;
                return true;

            case JamState::paused:
                started = playingPart.load();
                if (drumsOnly.load())
                    resumeAnchor = true;
                state = JamState::playing;
                return true;

            default:
                return false;
        }
    });

    callPartStart (started);
    return done;
}

bool RiffRecorder::play()
{
    int started = -1;

    const bool done = runCommand ([&]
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
    });

    callPartStart (started);
    return done;
}

bool RiffRecorder::stop()
{
    return runCommand ([this] { stopLocked(); return true; });
}

bool RiffRecorder::cancelPending()
{
    return runCommand ([this]
    {
        if (dubPending.load())
        {
            dropPendingDub();
            return true;
        }

        return state.load() == JamState::recording && cancelRecordNextLocked();
    });
}

bool RiffRecorder::cancelRecordNext()
{
    return runCommand ([this] { return cancelRecordNextLocked(); });
}

bool RiffRecorder::clearAll()
{
    return runIdleCommand ([this]
    {
        state = JamState::idle;
        clearTransport();
        resetPart (0);
        resetPart (1);
        dropUndo();
        audioGeneration.fetch_add (1);
        unsavedBits = 0;
        refreshPlayingPart();
        drumClockReset = true;
        return true;
    });
}

bool RiffRecorder::clearPart (int part)
{
    return runIdleCommand ([this, part]
    {
        if (! isValidPart (part))
            return false;

        resetPart (part);
        dropUndo();
        audioGeneration.fetch_add (1);
        unsavedBits.fetch_and (~(1 << part));

        if (firstPlayablePart() < 0)
        {
            state = JamState::idle;
            clearTransport();
            refreshPlayingPart();
        }

        return true;
    });
}

bool RiffRecorder::undoDub()
{
    return runCommand ([this]
    {
        if (! canUndoDub())
            return false;

        for (int i = 0; i < juce::jmin (2, dubCount.load()); ++i)
            if (isValidPart (dubList[(size_t) i].load()))
                restoreUndoCopy (dubList[(size_t) i].load());

        dropUndo();
        audioGeneration.fetch_add (1);
        markPartsWithLoopsUnsaved();
        return true;
    });
}

bool RiffRecorder::seek (int part, double fraction)
{
    return runIdleCommand ([=]
    {
        if (! isValidPart (part) || (part == 1 && ! twoParts.load()) || ! partHasLoop (part))
            return false;

        const int mode = playMode.load();
        if (mode == 1 && part == 0)
            playMode = 0;
        else if (mode == 0 && part == 1)
            playMode = 1;

        activePart = part;
        playingPart = part;
        drumsOnly = false;

        const int length = parts[(size_t) part].loopLength.load();
        playPos = juce::jlimit (0, length - 1, (int) std::floor (length * juce::jlimit (0.0, 0.9999, fraction)));

        const int bars = juce::jmax (1, parts[(size_t) part].bars.load());
        const int index = juce::jlimit (0, bars - 1, (int) std::floor (bars * fraction));
        barIndex = index;
        barFraction = (float) juce::jlimit (0.0, 0.999, bars * fraction - index);

        const int st = state.load();
        if (st == JamState::idle || st == JamState::paused)
            state = JamState::paused;

        return true;
    });
}

bool RiffRecorder::setActivePart (int part)
{
    return runIdleCommand ([=]
    {
        const int chosen = part == 1 && ! twoParts.load() ? 0 : part;

        if (! isValidPart (chosen))
            return false;

        activePart = chosen;
        playPos = 0;

        if (playMode.load() != 2)
        {
            playMode = chosen;
            playingPart = chosen;
        }

        return true;
    });
}

bool RiffRecorder::setPlayMode (int mode)
{
    return runIdleCommand ([=]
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

        return true;
    });
}

bool RiffRecorder::setTwoParts (bool on)
{
    return runIdleCommand ([=]
    {
        twoParts = on;

        if (! on)
        {
            parts[1].armed = false;
            setPlayMode (0);
        }

        activePart = 0;
        playPos = 0;

        if (playMode.load() != 2)
        {
            playMode = 0;
            playingPart = 0;
        }

        return true;
    });
}

void RiffRecorder::setPartArmed (int part, bool on)
{
    if (! isValidPart (part) || (part == 1 && on && ! twoParts.load()))
        return;

    parts[(size_t) part].armed = on;
}

bool RiffRecorder::setPartBars (int part, int bars)
{
    if (! isValidPart (part))
        return false;

    return runCommand ([=]
    {
        parts[(size_t) part].bars = juce::jlimit (1, maxBars, bars);

        if (! isBusyState())
            updateLoopLength (part);

        return true;
    });
}

bool RiffRecorder::setPartStyle (int part, int style)
{
    if (! isValidPart (part))
        return false;

    if (drumBeats[(size_t) part] != nullptr && setPartBeat (part, {}).isNotEmpty())
        return false;

    // Any id is kept as given: one outside the catalog plays the plain beat.
    parts[(size_t) part].style = style;
    return true;
}

juce::String RiffRecorder::setPartBeat (int part, const juce::String& json)
{
    const juce::String recording ("Stop recording before changing the beat.");

    if (! isValidPart (part))
        return "Invalid Jam part.";

    if (isBusyState() || dubPending.load())
        return recording;

    std::unique_ptr<const BeatProject> beat;

    if (json.isNotEmpty())
    {
        BeatProject parsed;
        const auto error = readBeatProject (json, parsed);

        if (error.isNotEmpty())
            return error;

        beat = std::make_unique<const BeatProject> (std::move (parsed));
    }

    bool refused = false;

    // The old beat leaves with the local, here on the message thread.
    const bool done = runCommand ([&]
    {
        refused = isBusyState() || dubPending.load();

        if (! refused)
        {
            drumBeats[(size_t) part].swap (beat);
            drumClockReset = true;
        }

        return true;
    });

    if (! done)
        return busyMessage;

    return refused ? recording : juce::String();
}

void RiffRecorder::setDrumLevelDb (float db)   { drumGain = LevelDb::toGain (db); }
void RiffRecorder::setLoopLevelDb (float db)   { loopGain = LevelDb::toGain (db); }
float RiffRecorder::getDrumLevelDb() const noexcept   { return dbFromGain (drumGain.load()); }
float RiffRecorder::getLoopLevelDb() const noexcept   { return dbFromGain (loopGain.load()); }

void RiffRecorder::setPartDrums (int part, bool on)
{
    if (isValidPart (part))
        drumsOn[(size_t) part] = on;
}

bool RiffRecorder::setLooperMode (bool on, double newBpm)
{
    if (isBusyState() || dubPending.load())
        return false;

    if (looperMode.load() == on)
        return true;

    return runIdleCommand ([=]
    {
        if (dubPending.load())
            return false;

        stopLocked();
        looperMode = on;

        if (newBpm > 0.0)
            bpm = newBpm;

        for (int part = 0; part < 2; ++part)
        {
            auto& p = parts[(size_t) part];
            const int recorded = p.recordedLength.load();

            if (recorded <= 0)
                continue;

            p.bars = samplesToBars (recorded);
            p.loopLength = on ? recorded : barsToSamples (p.bars.load());
        }

        dropUndo();
        audioGeneration.fetch_add (1);
        return true;
    });
}

//==============================================================================
// Part audio files and the mix bounce
bool RiffRecorder::importIntoPart (int part, const juce::File& file, bool setUnsaved, juce::AudioFormatManager* formats)
{
    return JamPartFiles::importIntoPart (*this, part, file, setUnsaved, formats);
}

bool RiffRecorder::loadPartFromFile (int part, const juce::File& file, bool setUnsaved, juce::AudioFormatManager* formats)
{
    return JamPartFiles::loadPartFromFile (*this, part, file, setUnsaved, formats);
}

bool RiffRecorder::loadJamAudio (const juce::File& fileA, const juce::File& fileB, bool hasA, bool hasB,
                                 double newBpm, int newNumerator, int newDenominator)
{
    return JamPartFiles::loadJamAudio (*this, fileA, fileB, hasA, hasB, newBpm, newNumerator, newDenominator);
}

void RiffRecorder::setPartSourceName (int part, const juce::File& file, bool rawTake)
{
    if (! isValidPart (part))
        return;

    if (! rawTake)
    {
        const juce::ScopedLock sl (nameLock);
        partSource[(size_t) part] = file;
    }

    unsavedBits.fetch_and (~(1 << part));
}

juce::File RiffRecorder::getPartSource (int part) const
{
    const juce::ScopedLock sl (nameLock);
    return isValidPart (part) ? partSource[(size_t) part] : juce::File();
}

bool RiffRecorder::writePartWav (int part, const juce::File& file, bool rawTake)
{
    return JamPartFiles::writePartWav (*this, part, file, rawTake);
}

bool RiffRecorder::savePartWav (int part, const juce::File& file, bool rawTake)
{
    return JamPartFiles::savePartWav (*this, part, file, rawTake);
}

bool RiffRecorder::exportMix (const juce::File& file, double mixBpm, int mixNumerator, int mixDenominator)
{
    return JamMixBounce::exportMix (*this, file, mixBpm, mixNumerator, mixDenominator);
}

//==============================================================================
// FIT and MATCH
bool RiffRecorder::trimSilence (int part)                     { return JamPartEdits::trimSilence (*this, part); }
bool RiffRecorder::detectTempo (double& found) const          { return JamPartEdits::detectTempo (*this, found); }
bool RiffRecorder::alignPartToBeat (int part, double beatBpm) { return JamPartEdits::alignPartToBeat (*this, part, beatBpm); }
bool RiffRecorder::stretchPartToBeats (int part)              { return JamPartEdits::stretchPartToBeats (*this, part); }
bool RiffRecorder::fitPart (int part, double& tempo)          { return JamPartEdits::fitPart (*this, part, tempo); }

bool RiffRecorder::copyPartAudio (int part, juce::HeapBlock<float>& left, juce::HeapBlock<float>& right,
                                  int& length, int& bars) const
{
    return JamPartEdits::copyPartAudio (*this, part, left, right, length, bars);
}

bool RiffRecorder::replacePartAudio (int part, const float* left, const float* right, int length, int bars)
{
    return JamPartEdits::replacePartAudio (*this, part, left, right, length, bars);
}

//==============================================================================
// Getters
bool RiffRecorder::isRecording() const noexcept
{
    return isState (getState(), { JamState::countingIn, JamState::waitingForSignal, JamState::recording });
}

bool RiffRecorder::isPlaying() const noexcept
{
    return isState (getState(), { JamState::playing, JamState::overdubbing });
}

bool RiffRecorder::isWaitingToDub() const noexcept
{
    return isState (getState(), { JamState::countingIn, JamState::waitingForSignal }) && takeLeadsToDub.load();
}

bool RiffRecorder::isRecordNextPending() const noexcept
{
    return recordNext.load() && isState (getState(), { JamState::countingIn, JamState::recording });
}

bool RiffRecorder::isPartArmed (int part) const noexcept     { return isValidPart (part) && parts[(size_t) part].armed.load(); }
bool RiffRecorder::isPartDrumsOn (int part) const noexcept   { return isValidPart (part) && drumsOn[(size_t) part].load(); }
bool RiffRecorder::anyDrumsOn() const noexcept               { return drumsOn[0].load() || (twoParts.load() && drumsOn[1].load()); }
int RiffRecorder::getPartBars (int part) const noexcept      { return isValidPart (part) ? parts[(size_t) part].bars.load() : 1; }
int RiffRecorder::getPartStyle (int part) const noexcept     { return isValidPart (part) ? parts[(size_t) part].style.load() : 0; }

int RiffRecorder::getPartRecordedLength (int part) const noexcept
{
    return isValidPart (part) ? parts[(size_t) part].recordedLength.load() : 0;
}

int RiffRecorder::getPartLoopLength (int part) const noexcept
{
    return isValidPart (part) ? parts[(size_t) part].loopLength.load() : 0;
}

double RiffRecorder::getPartRecordedSeconds (int part) const noexcept
{
    const double rate = sampleRate.load();
    return rate > 0.0 ? getPartRecordedLength (part) / rate : 0.0;
}

float RiffRecorder::getPartFillFraction (int part) const noexcept
{
    const int recorded = getPartRecordedLength (part);
    const int loop = getPartLoopLength (part);

    if (recorded == 0 || loop == 0)
        return 1.0f;

    return juce::jlimit (0.0f, 1.0f, (float) juce::jmin (recorded, loop) / (float) loop);
}

juce::String RiffRecorder::getPartBeatJson (int part) const
{
    return isValidPart (part) && drumBeats[(size_t) part] != nullptr ? drumBeats[(size_t) part]->json : juce::String();
}

juce::String RiffRecorder::getPartBeatTitle (int part) const
{
    if (! isValidPart (part) || drumBeats[(size_t) part] == nullptr)
        return {};

    const auto& title = drumBeats[(size_t) part]->title;
    return title.isEmpty() ? juce::String ("Imported beat") : title;
}

int RiffRecorder::getPendingPart() const noexcept
{
    if (dubPending.load())
        return pendingDubPart.load();

    if (getState() == JamState::recording && recordNext.load())
        return recPart.load();

    return -1;
}

int RiffRecorder::getRecordTargetPart() const noexcept
{
    if (isWaitingToDub())
        return dubList[0].load();

    return recPart.load();
}

bool RiffRecorder::canUndoDub() const noexcept
{
    return undoAvailable.load() && (undoLength[0].load() > 0 || undoLength[1].load() > 0) && ! isBusyState();
}

bool RiffRecorder::hasUnsavedAudio() const noexcept
{
    return (partHasLoop (0) || partHasLoop (1)) && unsavedBits.load() != 0;
}

bool RiffRecorder::hasSomethingToPlay() const noexcept
{
    return firstPlayablePart() >= 0 || anyDrumsOn();
}

const float* RiffRecorder::getPartSamples (int part, int channel) const noexcept
{
    if (! isValidPart (part))
        return nullptr;

    return channel == 0 ? parts[(size_t) part].left.get() : parts[(size_t) part].right.get();
}

//==============================================================================
// Progress and position
float RiffRecorder::getLoopProgress (int part) const noexcept
{
    const int st = getState();
    const bool recNextWaiting = st == JamState::recording && recordNext.load();

    if (! (isState (st, { JamState::playing, JamState::paused, JamState::overdubbing }) || recNextWaiting))
        return -1.0f;

    if (drumsOnly.load() || ! isValidPart (part))
        return -1.0f;

    if (part != playingPart.load() && ! (st == JamState::overdubbing && part == activePart.load()))
        return -1.0f;

    const int length = juce::jmax (1, recNextWaiting ? loopLengthOf (part) : parts[(size_t) part].loopLength.load());
    return juce::jlimit (0.0f, 1.0f, (float) playPos.load() / (float) length);
}

float RiffRecorder::getRecordProgress (int part) const noexcept
{
    const int st = getState();

    if (st == JamState::recording && ! recordNext.load() && part == recPart.load())
    {
        if (looperMode.load())
            return 1.0f;

        return juce::jlimit (0.0f, 1.0f, (float) takePos.load() / (float) juce::jmax (1, takeLengthFor (part)));
    }

    if (st == JamState::overdubbing && part == activePart.load())
        return juce::jlimit (0.0f, 1.0f, (float) playPos.load() / (float) juce::jmax (1, getPartLoopLength (part)));

    return -1.0f;
}

float RiffRecorder::getPlayheadBars (int part) const noexcept
{
    if (! isValidPart (part))
        return 0.0f;

    const int st = getState();
    const int bars = juce::jmax (1, parts[(size_t) part].bars.load());
    const bool recNextWaiting = st == JamState::recording && recordNext.load();

    if (st == JamState::countingIn || (st == JamState::recording && ! recNextWaiting))
    {
        if (part == recPart.load())
            return juce::jmin ((float) bars, (float) bars * (float) takePos.load() / (float) barsToSamples (bars));

        for (int i = 0; i < juce::jmin (recIndex.load(), 2); ++i)
            if (recOrder[(size_t) i].load() == part)
                return (float) bars;

        return 0.0f;
    }

    const float position = juce::jmin ((float) bars, (float) barIndex.load() + juce::jmin (0.999f, barFraction.load()));

    if (recNextWaiting)
        return part == playingPart.load() ? position : 0.0f;

    if (! isState (st, { JamState::playing, JamState::paused, JamState::overdubbing }))
        return 0.0f;

    const int mode = playMode.load();

    if (twoParts.load() && ((part == 0 && mode == 1) || (part == 1 && mode == 0)))
        return 0.0f;

    if (part == playingPart.load())
        return position;

    if (twoParts.load() && mode == 2 && part == 0 && playingPart.load() == 1)
        return (float) bars;

    return 0.0f;
}

int RiffRecorder::barsUntilPending() const noexcept
{
    const int target = dubPending.load() ? pendingDubPart.load()
                     : (getState() == JamState::recording && recordNext.load()) ? recPart.load() : -1;

    if (! isValidPart (target))
        return 0;

    int part = playingPart.load();
    auto samples = (double) juce::jmax (0, loopLengthOf (part) - playPos.load());

    for (int steps = 0; steps < 2 && followingPart (part) != target; ++steps)
    {
        part = followingPart (part);
        samples += loopLengthOf (part);
    }

    const double barLength = juce::jmin ((double) capacity.load(),
                                         juce::jmax (1, quarterBeatsPerBar.load()) * 60.0 / juce::jmax (1.0, bpm.load()) * sampleRate.load());
    return juce::jmax (1, (int) std::ceil (samples / juce::jmax (1.0, barLength)));
}

int RiffRecorder::getNextPart (double& seconds) const noexcept
{
    seconds = 0.0;
    const double rate = sampleRate.load();

    if (rate <= 0.0)
        return -1;

    const int st = getState();
    const int index = recIndex.load();

    if (st == JamState::recording && ! recordNext.load() && index + 1 < juce::jmin (2, recCount.load()))
    {
        seconds = takeLength.load() / rate;
        return recOrder[(size_t) index + 1].load();
    }

    if (st != JamState::playing)
        return -1;

    const int current = playingPart.load();
    const int next = nextPartAfter (current, looping.load());

    if (next == current || next < 0)
        return -1;

    if (drumsOnly.load())
    {
        const int bars = parts[(size_t) (current != 0 ? 1 : 0)].bars.load();
        const double barSeconds = juce::jmax (1, quarterBeatsPerBar.load()) * 60.0 / juce::jmax (1.0, bpm.load());
        seconds = (bars - barIndex.load() - barFraction.load()) * barSeconds;
    }
    else
    {
        seconds = (loopLengthOf (current) - playPos.load()) / rate;
    }

    return next;
}

//==============================================================================
// Overview and waveform
void RiffRecorder::updateOverview (int part, int start, const float* inL, const float* inR, int n, int total) noexcept
{
    total = juce::jmax (total, 1);
    auto& bins = overview[(size_t) part];
    int currentBin = -1;
    float peak = 0.0f;

    auto flush = [&]
    {
        if (currentBin >= 0 && peak > bins[(size_t) currentBin].load (std::memory_order_relaxed))
            bins[(size_t) currentBin].store (peak, std::memory_order_relaxed);
    };

    for (int k = 0; k < n; ++k)
    {
        const long long position = (long long) start + k;

        if (position < 0 || position >= total)
            continue;

        const int bin = juce::jlimit (0, overviewBins - 1, (int) (position * overviewBins / total));

        if (bin != currentBin)
        {
            flush();
            currentBin = bin;
            peak = 0.0f;
        }

        peak = juce::jmax (peak, std::abs (inL[k]), std::abs (inR[k]));
    }

    flush();
}

// The first `used` bins of a part's overview spread over count peaks.
void RiffRecorder::overviewPeaks (int part, int used, float* peaks, int count) const
{
    const auto& bins = overview[(size_t) part];

    for (int i = 0; i < count; ++i)
    {
        const int from = i * used / count;
        const int to = juce::jmin (used, juce::jmax (from + 1, (i + 1) * used / count));
        float peak = 0.0f;

        for (int b = from; b < to; ++b)
            peak = juce::jmax (peak, bins[(size_t) b].load (std::memory_order_relaxed));

        peaks[i] = juce::jlimit (0.0f, 1.0f, peak);
    }
}

bool RiffRecorder::getOverview (int part, float* peaks, int count) const
{
    if (peaks == nullptr || count < 1 || ! isValidPart (part))
        return false;

    overviewPeaks (part, overviewBins, peaks, count);
    return true;
}

bool RiffRecorder::getRecordingOverview (int part, float* peaks, int count) const
{
    if (peaks == nullptr || count < 1)
        return false;

    const int st = getState();

    if (st == JamState::recording && part == recPart.load() && ! recordNext.load())
    {
        if (! looperMode.load())
            return getOverview (part, peaks, count);

        // A LOOPER take: what is written so far, stretched over the peaks.
        const int cap = juce::jmax (1, capacity.load());
        const int written = juce::jmax (1, (int) std::ceil ((double) juce::jmin (takePos.load(), cap) * overviewBins / cap));
        overviewPeaks (part, juce::jmin (written, overviewBins), peaks, count);
        return true;
    }

    if (st == JamState::overdubbing)
    {
        const int index = dubIndex.load();

        for (int i = 0; i < juce::jmin (2, dubCount.load()); ++i)
        {
            if (dubList[(size_t) i].load() != part)
                continue;

            if (i < index || (i == index && playPos.load() > 0))
                return getOverview (part, peaks, count);
        }
    }

    std::fill (peaks, peaks + count, 0.0f);
    return false;
}

bool RiffRecorder::getWaveform (int part, float* peaks, int count) const
{
    if (peaks == nullptr || count < 1)
        return false;

    std::fill (peaks, peaks + count, 0.0f);
    const int st = getState();

    if (! isValidPart (part) || (st == JamState::recording && part == recPart.load()))
        return false;

    const auto& p = parts[(size_t) part];
    const float* left = p.left.get();
    const float* right = p.right.get();
    int length = juce::jmin (p.loopLength.load(), p.recordedLength.load());

    // While the part is summed into, its audio as it was is in the undo copy.
    if (st == JamState::overdubbing && part == activePart.load() && undoLength[(size_t) part].load() > 0)
    {
        left = undoLeft[(size_t) part].get();
        right = undoRight[(size_t) part].get();
        length = juce::jmin (p.loopLength.load(), undoLength[(size_t) part].load());
    }

    if (left == nullptr || length <= 0)
        return false;

    for (int i = 0; i < count; ++i)
    {
        const auto from = (int) ((long long) i * length / count);
        const auto to = (int) ((long long) (i + 1) * length / count);
        const int stride = juce::jmax (1, (to - from) / 96);
        float peak = 0.0f;

        for (int s = from; s < to; s += stride)
            peak = juce::jmax (peak, std::abs (left[s]), right != nullptr ? std::abs (right[s]) : 0.0f);

        peaks[i] = juce::jlimit (0.0f, 1.0f, peak);
    }

    return true;
}

//==============================================================================
// The audio thread: input
void RiffRecorder::processInput (const float* const* channels, int numInputChannels, int numSamples, Transport* transport)
{
    // The last block's render never ran.
    if (dubStartOffset >= 0)
    {
        AudioPass pass (*this);
        if (pass)
            revertPresum();
    }

    inputOffset = 0;
    switchOffset = -1;
    dubScratchCount = 0;
    scratchFrom = 0;
    dubStartOffset = -1;
    scratchBeforeSwitch = false;
    countInReportOffset = -1;
    countInReportRestart = false;

    if (channels == nullptr || numInputChannels <= 0 || numSamples <= 0 || channels[0] == nullptr)
        return;

    AudioPass pass (*this);

    if (! pass)
        return;

    if (transport != nullptr)
    {
        bpm = transport->getBpm();
        quarterBeatsPerBar = transport->getQuarterNotesPerBar();
        numerator = transport->getNumerator();
        denominator = transport->getDenominator();
    }

    // A command handed over by the message thread takes effect from this block.
    runHandedCommand();

    const float* inL = channels[0];
    const float* inR = numInputChannels > 1 && channels[1] != nullptr ? channels[1] : channels[0];

    if (state.load() == JamState::countingIn)
    {
        if (transport != nullptr)
            countIn (*transport, numSamples);

        countInReportOffset = state.load() == JamState::countingIn ? numSamples : inputOffset;
    }

    if (state.load() == JamState::waitingForSignal)
        waitForSignal (inL, inR, numSamples);

    if (state.load() == JamState::recording)
        writeTake (inL, inR, numSamples);

    if (state.load() == JamState::overdubbing)
        sumOverdub (inL, inR, numSamples);
    else if (state.load() == JamState::playing && dubPending.load() && ! drumsOnly.load())
        presumPendingDub (inL, inR, numSamples);
}

// A pending dub whose input was summed ahead but whose pass did not start
// (a command came in between) gets its part back as it was.
void RiffRecorder::revertPresum() noexcept
{
    if (dubStartOffset < 0)
        return;

    auto& p = parts[(size_t) presumPart];
    const int n = dubScratchCount - dubStartOffset;

    if (p.left != nullptr && n > 0)
    {
        std::copy (dubScratchLeft.get() + dubStartOffset, dubScratchLeft.get() + dubStartOffset + n, p.left.get());
        std::copy (dubScratchRight.get() + dubStartOffset, dubScratchRight.get() + dubStartOffset + n, p.right.get());
    }

    dubStartOffset = -1;
}

void RiffRecorder::countIn (Transport& transport, int numSamples)
{
    const double ppq = transport.getPpqPosition();

    if (countInAnchorPending.exchange (false))
    {
        countInAnchor = ppq;
        countInReportRestart = true;
    }

    const double rel = ppq - countInAnchor.load();
    const double perSample = bpm.load() / (sampleRate.load() * 60.0);
    const double beatLength = transport.getBeatLength();
    const double end = rel + numSamples * perSample;
    const int beatsPerBar = juce::jmax (1, numerator.load());

    for (double b = std::ceil (rel / beatLength - 1e-9) * beatLength; b < end; b += beatLength)
    {
        const auto beat = (long long) std::llrint (b / beatLength);
        const auto inBar = (int) (((beat % beatsPerBar) + beatsPerBar) % beatsPerBar);

        if (countInDone.load())
        {
            if (inBar == 0)
            {
                countInDone = false;
                beginTake();
            }
        }
        else if (countInRemaining.load() > 0)
        {
            if (--countInRemaining == 0)
                countInDone = true;
        }

        if (state.load() != JamState::countingIn)
        {
            inputOffset = juce::jlimit (0, numSamples, (int) std::llrint ((b - rel) / perSample));
            return;
        }
    }
}

void RiffRecorder::waitForSignal (const float* inL, const float* inR, int numSamples)
{
    for (int k = 0; k < numSamples; ++k)
    {
        if (juce::jmax (std::abs (inL[k]), std::abs (inR[k])) >= signalThreshold)
        {
            beginTake();

            // A dub starts with the block, so its first hit is kept whole.
            if (state.load() == JamState::recording)
                inputOffset = k;

            return;
        }
    }
}

void RiffRecorder::writeTake (const float* inL, const float* inR, int numSamples)
{
    int i = juce::jmax (0, switchOffset >= 0 ? switchOffset : inputOffset);

    if (recordNext.load())
    {
        const int playing = playingPart.load();
        const int e = loopLengthOf (playing) - playPos.load();
        bool expected = true;

        if (e < 0 || e >= numSamples || followingPart (playing) != recPart.load()
            || ! recordNext.compare_exchange_strong (expected, false))
            return;

        switchOffset = e;
        takePos = 0;
        takeLength = takeLengthFor (recPart.load());
        i = e;
    }

    const int cap = capacity.load();

    while (i < numSamples && state.load() == JamState::recording)
    {
        const int length = takeLength.load();
        const int position = takePos.load();

        if (length <= 0)
        {
            advanceTake();
            if (state.load() != JamState::recording)
                inputOffset = i;
            continue;
        }

        if (cap - position <= 0)
        {
            takeLength = 0;
            advanceTake();
            inputOffset = i;
            return;
        }

        const int part = recPart.load();
        auto& p = parts[(size_t) part];
        const int n = juce::jmin (length, numSamples - i, cap - position);
        std::copy (inL + i, inL + i + n, p.left.get() + position);
        std::copy (inR + i, inR + i + n, p.right.get() + position);

        // A LOOPER take may go straight into a dub: its undo copy is the take.
        if (looperMode.load() && undoLeft[(size_t) part] != nullptr)
        {
            std::copy (inL + i, inL + i + n, undoLeft[(size_t) part].get() + position);
            std::copy (inR + i, inR + i + n, undoRight[(size_t) part].get() + position);
        }
        updateOverview (part, position, inL + i, inR + i, n,
                        looperMode.load() ? juce::jmax (cap, 1) : barsToSamples (p.bars.load()));
        takePos = position + n;
        takeLength = length - n;
        i += n;

        if (length - n == 0)
        {
            advanceTake();

            if (state.load() != JamState::recording)
            {
                inputOffset = i;
                return;
            }
        }
    }
}

void RiffRecorder::sumOverdub (const float* inL, const float* inR, int numSamples)
{
    const bool looper = looperMode.load();
    int part = activePart.load();
    int position = playPos.load();
    int remaining = dubRemaining.load();
    int index = dubIndex.load();
    int i = inputOffset;
    scratchFrom = i;

    while (i < numSamples && isValidPart (part))
    {
        auto& p = parts[(size_t) part];
        const int loop = p.loopLength.load();

        if (loop <= 0 || p.left == nullptr)
            break;

        if (position >= loop)
        {
            if (! looper)
                break;
            position = 0;
        }

        const int n = juce::jmin (numSamples - i, loop - position, remaining);
        const int recorded = p.recordedLength.load();
        float* left = p.left.get();
        float* right = p.right.get();

        for (int k = 0; k < n; ++k)
        {
            const int s = position + k;
            const int idx = i + k;

            if (idx < scratchSize)
            {
                dubScratchLeft[idx] = left[s];
                dubScratchRight[idx] = right[s];
            }

            const float oldL = s < recorded ? left[s] : 0.0f;
            const float oldR = s < recorded ? right[s] : 0.0f;
            left[s] = juce::jlimit (-dubLimit, dubLimit, inL[idx] + oldL);
            right[s] = juce::jlimit (-dubLimit, dubLimit, inR[idx] + oldR);
        }

        updateOverview (part, position, inL + i, inR + i, n, loop);
        i += n;
        position += n;
        remaining -= n;
        dubScratchCount = juce::jmin (i, scratchSize);

        if (remaining > 0)
            continue;

        if (index + 1 < juce::jmin (2, dubCount.load()))
        {
            part = dubList[(size_t) ++index].load();
            position = 0;
            remaining = isValidPart (part) ? juce::jmax (1, parts[(size_t) part].loopLength.load()) : 0;
            continue;
        }

        // The pass ends at sample i. A queued REC NEXT take starts right
        // there; the renderer plays the pass up to it from the snapshot.
        if (startQueuedRecordAt (i))
            writeTake (inL, inR, numSamples);

        break;
    }
}

bool RiffRecorder::startQueuedRecordAt (int offset) noexcept
{
    const int playing = playingPart.load();
    const int position = playPos.load();
    const int active = activePart.load();

    if (! startQueuedRecord())
        return false;

    // The renderer still plays the pass until the switch.
    playingPart = playing;
    playPos = position;
    activePart = active;
    switchOffset = offset;
    scratchBeforeSwitch = true;
    takePos = 0;
    takeLength = takeLengthFor (recPart.load());
    return true;
}

void RiffRecorder::presumPendingDub (const float* inL, const float* inR, int numSamples)
{
    const int playing = playingPart.load();
    const int e = loopLengthOf (playing) - playPos.load();
    const int target = pendingDubPart.load();

    if (e < 0 || e >= numSamples || ! isValidPart (target) || nextPartAfter (playing, looping.load()) != target
        || ! partHasLoop (target) || parts[(size_t) target].left == nullptr)
        return;

    // The pass starts at the loop end inside this block: the input from
    // there on belongs to it already.
    auto& p = parts[(size_t) target];
    const int n = juce::jmin (numSamples - e, p.loopLength.load(), juce::jmax (0, scratchSize - e));
    const int recorded = p.recordedLength.load();
    float* left = p.left.get();
    float* right = p.right.get();

    for (int k = 0; k < n; ++k)
    {
        dubScratchLeft[e + k] = left[k];
        dubScratchRight[e + k] = right[k];
        left[k] = juce::jlimit (-dubLimit, dubLimit, inL[e + k] + (k < recorded ? left[k] : 0.0f));
        right[k] = juce::jlimit (-dubLimit, dubLimit, inR[e + k] + (k < recorded ? right[k] : 0.0f));
    }

    updateOverview (target, 0, inL + e, inR + e, n, p.loopLength.load());
    scratchFrom = e;
    dubScratchCount = e + n;
    dubStartOffset = e;
    presumPart = target;
}

//==============================================================================
// The audio thread: output
void RiffRecorder::render (float* const* channels, int numOutputChannels, int numSamples, Transport* transport)
{
    AudioPass pass (*this);

    if (! pass)
        return;

    if (drumClockReset.exchange (false))
        drums.resetClock();

    if (transport != nullptr)
    {
        bpm = transport->getBpm();
        quarterBeatsPerBar = transport->getQuarterNotesPerBar();
        numerator = transport->getNumerator();
        denominator = transport->getDenominator();
    }

    const double ppq = transport != nullptr ? transport->getPpqPosition() : 0.0;
    const int beatsPerBar = juce::jmax (1, quarterBeatsPerBar.load());

    // A resumed drums-only play continues where it paused, for the drums too.
    if (drumsOnly.load() && state.load() == JamState::playing && drumsOnlyAnchored.load() && resumeAnchor.exchange (false))
        drumsOnlyAnchor = ppq - (barIndex.load() + barFraction.load()) * beatsPerBar;

    if (transport != nullptr && numSamples > 0)
    {
        JamDrumSequencer::Block block;
        fillDrumBlock (block, ppq);
        drums.render (block, channels, numOutputChannels, numSamples);
    }

    renderLoops (channels, numOutputChannels, numSamples);

    if (! (state.load() == JamState::overdubbing && activePart.load() == presumPart))
        revertPresum();

    dubScratchCount = 0;
    switchOffset = -1;
    dubStartOffset = -1;
    scratchBeforeSwitch = false;

    if (isState (state.load(), { JamState::countingIn, JamState::recording, JamState::playing, JamState::paused, JamState::overdubbing }))
        publishPosition (ppq, beatsPerBar);
}

void RiffRecorder::fillDrumBlock (JamDrumSequencer::Block& b, double ppq) const noexcept
{
    b.state = state.load();
    b.looperMode = looperMode.load();
    b.drumsOnly = drumsOnly.load();
    b.drumsOnlyAnchored = drumsOnlyAnchored.load();
    b.drumsOnlyAnchor = drumsOnlyAnchor.load();
    b.twoParts = twoParts.load();
    b.playMode = playMode.load();
    b.fills = fills.load();
    b.drumKit = drumKit.load();
    b.drumGain = drumGain.load();
    b.playingPart = playingPart.load();
    b.activePart = activePart.load();
    b.recPart = recPart.load();
    b.recordNext = recordNext.load();
    b.playPos = playPos.load();
    b.takePos = takePos.load();
    b.inputOffset = inputOffset;
    b.bpm = bpm.load();
    b.sampleRate = sampleRate.load();
    b.ppq = ppq;
    b.quarterBeatsPerBar = quarterBeatsPerBar.load();
    b.numerator = numerator.load();
    b.denominator = denominator.load();

    for (size_t i = 0; i < 2; ++i)
    {
        auto& part = b.parts[i];
        part.bars = parts[i].bars.load();
        part.style = parts[i].style.load();
        part.loopLength = loopLengthOf ((int) i);
        part.barsLength = barsToSamples (part.bars);
        part.drumsOn = drumsOn[i].load();
        part.beat = drumBeats[i].get();
    }
}

void RiffRecorder::renderLoops (float* const* channels, int numOutputChannels, int numSamples)
{
    if (drumsOnly.load() || channels == nullptr || numOutputChannels <= 0 || channels[0] == nullptr)
        return;

    const int st = state.load();
    const bool switchHere = switchOffset >= 0;
    const bool recNextWaiting = (st == JamState::recording && recordNext.load()) || switchHere;

    if (! (st == JamState::playing || st == JamState::overdubbing || recNextWaiting))
        return;

    AudioPass pass (*this);

    if (! pass)
        return;

    bool dubbing = st == JamState::overdubbing;
    int part = dubbing ? activePart.load() : playingPart.load();

    if (! isValidPart (part))
        part = isValidPart (activePart.load()) ? activePart.load() : 0;

    if (dubbing && (! partHasLoop (part) || parts[(size_t) part].left == nullptr))
        return;

    int length = dubbing ? parts[(size_t) part].loopLength.load() : loopLengthOf (part);
    const int end = switchHere ? switchOffset : numSamples;
    int position = playPos.load();
    int remaining = dubbing ? dubRemaining.load() : 0;
    bool takeStarted = switchHere, paused = false;
    const float gain = loopGain.load();
    const bool mono = numChannels.load() == 1;
    float* outL = channels[0];
    float* outR = numOutputChannels > 1 ? channels[1] : nullptr;
    int i = inputOffset;

    while (i < end)
    {
        if (position >= length)
        {
            if (recNextWaiting && ! switchHere)
            {
                const int next = followingPart (part);

                if (next == recPart.load() && recordNext.load())
                {
                    recordNext = false;
                    takePos = 0;
                    takeLength = takeLengthFor (next);
                    takeStarted = true;
                    break;
                }

                part = next;
                position = 0;
                length = loopLengthOf (part);
            }
            else if (dubbing)
            {
                position = 0;
            }
            else
            {
                const int next = nextPartAfter (part, looping.load());

                if (next < 0)
                {
                    dubPending = false;
                    state = JamState::paused;
                    playPos = 0;
                    paused = true;
                    break;
                }

                part = next;
                position = 0;
                length = loopLengthOf (part);

                if (dubPending.load() && next == pendingDubPart.load() && partHasLoop (next) && parts[(size_t) next].left != nullptr)
                {
                    startDubPass (next);
                    dubbing = true;
                    remaining = dubRemaining.load();
                    length = parts[(size_t) next].loopLength.load();
                }
            }
        }

        int run = juce::jmin (end - i, length - position);
        if (dubbing && remaining > 0)
            run = juce::jmin (run, remaining);

        const auto& p = parts[(size_t) part];
        const float* left = p.left.get();
        const float* right = mono ? left : p.right.get();
        const int audible = dubbing ? length : p.recordedLength.load();
        const bool fromScratch = dubbing || scratchBeforeSwitch;

        if (left != nullptr)
        {
            for (int k = 0; k < run; ++k)
            {
                const int s = position + k;
                const int idx = i + k;

                if (s >= audible)
                    break;

                float l, r;

                if (fromScratch && idx >= scratchFrom && idx < dubScratchCount)
                {
                    l = dubScratchLeft[idx];
                    r = mono ? l : dubScratchRight[idx];
                }
                else
                {
                    l = left[s];
                    r = right[s];
                }

                outL[idx] += l * gain;
                if (outR != nullptr)
                    outR[idx] += r * gain;
            }
        }

        i += run;
        position += run;

        if (! dubbing || remaining <= 0)
            continue;

        remaining -= run;

        if (remaining > 0)
            continue;

        // The pass over this part is done.
        dubRemaining = 0;
        parts[(size_t) part].recordedLength = parts[(size_t) part].loopLength.load();

        const int index = dubIndex.load();

        if (index + 1 < juce::jmin (2, dubCount.load()))
        {
            dubIndex = index + 1;
            part = dubList[(size_t) index + 1].load();
            startDubPass (part);
            audioGeneration.fetch_add (1);
            position = 0;
            remaining = dubRemaining.load();
            length = parts[(size_t) part].loopLength.load();
            continue;
        }

        if (startQueuedRecord())
        {
            takeStarted = true;
            break;
        }

        finishDub();
        dubbing = false;
        length = loopLengthOf (part);
    }

    if (takeStarted)
    {
        playPos = 0;
        playingPart = recPart.load();
        activePart = recPart.load();
    }
    else if (! paused)
    {
        playPos = position;
        playingPart = part;

        if (dubbing)
            dubRemaining = remaining;
    }
}

void RiffRecorder::publishPosition (double ppq, int beatsPerBar) noexcept
{
    if (drumsOnly.load())
    {
        if (state.load() == JamState::playing)
            updateDrumsOnlyPosition (ppq, beatsPerBar);
        return;
    }

    const int st = state.load();
    int part, length, position;

    if (st == JamState::recording && recordNext.load())
    {
        part = playingPart.load();
        length = loopLengthOf (part);
        position = playPos.load();
    }
    else if (st == JamState::countingIn || st == JamState::recording)
    {
        part = recPart.load();
        length = juce::jmax (1, barsToSamples (getPartBars (part)));
        position = st == JamState::countingIn ? 0 : takePos.load();
    }
    else
    {
        part = playingPart.load();
        length = loopLengthOf (part);
        position = playPos.load();
    }

    const int bars = juce::jmax (1, getPartBars (part));
    const double e = (double) position * bars / juce::jmax (1, length);
    const int index = juce::jlimit (0, bars - 1, (int) std::floor (e));
    barIndex = index;
    barFraction = (float) juce::jlimit (0.0, 0.999, e - index);
}

void RiffRecorder::updateDrumsOnlyPosition (double ppq, int beatsPerBar) noexcept
{
    if (resumeAnchor.exchange (false) && drumsOnlyAnchored.load())
    {
        drumsOnlyAnchor = ppq - (barIndex.load() + barFraction.load()) * beatsPerBar;
    }
    else if (! drumsOnlyAnchored.load())
    {
        drumsOnlyAnchor = ppq;
        drumsOnlyAnchored = true;
    }

    if (ppq < drumsOnlyAnchor.load() - 1e-6)
        drumsOnlyAnchor = ppq;

    const bool two = twoParts.load();
    const int mode = two ? playMode.load() : 0;
    const int barsA = juce::jmax (1, parts[0].bars.load());
    const int barsB = juce::jmax (1, parts[1].bars.load());
    const int song = mode == 0 ? barsA : mode == 1 ? barsB : barsA + barsB;
    const double beats = (ppq - drumsOnlyAnchor.load()) / beatsPerBar;
    const auto bar = (long long) std::floor (beats + 1e-9);
    const auto fraction = (float) juce::jlimit (0.0, 0.999, beats - (double) bar);

    if (looping.load() || bar < song)
    {
        const int inSong = (int) (bar % song);

        if (mode == 1)
        {
            playingPart = 1;
            barIndex = inSong;
        }
        else if (mode == 2 && inSong >= barsA)
        {
            playingPart = 1;
            barIndex = inSong - barsA;
        }
        else
        {
            playingPart = 0;
            barIndex = inSong;
        }

        barFraction = fraction;
        return;
    }

    const int last = mode >= 1 ? 1 : 0;
    playingPart = last;
    barIndex = juce::jmax (1, parts[(size_t) last].bars.load()) - 1;
    barFraction = 0.999f;
    state = JamState::paused;
}
