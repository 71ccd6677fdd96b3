/*
 * Runs the looper's audio block in two halves: processInput() writes the input into the parts,
 * then render() mixes the loops and moves playback on. The input half changes a part before its
 * old content has been heard, so it keeps the old samples in a scratch buffer from which the
 * output half plays. Offsets into the block (inputOffset, switchOffset, dubStartOffset) tell
 * render() where a take ended, a queued take began or a pending dub was summed ahead. Both halves
 * work on the model while they hold a pass from the command handover, and skip their work without
 * one.
 */
#include "sources/JamBlockProcessor.h"
#include "audio/Transport.h"
#include "sources/JamCommandHandover.h"
#include "sources/JamDrumBlocks.h"
#include "sources/JamLooperModel.h"
#include <cmath>

namespace
{
    // Bounds the sum of old and new samples, so that layer upon layer cannot grow without end: 0.9
    // + 0.9 is stored as 1.5.
    constexpr float dubLimit = 1.5f;
}

JamBlockProcessor::JamBlockProcessor (JamLooperModel& m, JamDrumBlocks& d, JamCommandHandover& c)
    : model (m), drums (d), commands (c)
{
}

// Both buffers are allocated into locals and swapped in once both exist, so a failed allocation
// returns false with the previous scratch and its size still matching.
bool JamBlockProcessor::prepare (int blockSize, double sampleRate)
{
    const int size = juce::jmax (1, blockSize);
    juce::HeapBlock<float> left, right;
    left.calloc ((size_t) size);
    right.calloc ((size_t) size);

    if (left == nullptr || right == nullptr)
        return false;

    dubScratchLeft.swapWith (left);
    dubScratchRight.swapWith (right);
    scratchSize = size;
    inputOffset = 0;
    seam.prepare (sampleRate);
    return true;
}

void JamBlockProcessor::prepareOutputRamp (int numChannels, int blockSize, double sampleRate)
{
    outputRamp.prepare (numChannels, blockSize, sampleRate);
}

// Also true when the state has already left recording and overdubbing while the seam still has its
// recording open, so the state alone does not tell that a loop is finished.
bool JamBlockProcessor::isClosingLoop() const noexcept
{
    return seam.isClosing()
        || (seam.isRecordingOpen() && ! JamState::isAnyOf (model.state.load(), { JamState::recording, JamState::overdubbing }));
}

//==============================================================================
// The audio thread: input
void JamBlockProcessor::processInput (const float* const* channels, int numInputChannels, int numSamples, Transport* transport)
{
    // Comes ahead of the early returns, so the seam learns of a block that brings no input or gets
    // no pass.
    seam.beginBlock (numSamples);

    // The last block's render never ran.
    if (dubStartOffset >= 0)
    {
        // The revert has to precede the resets below: it takes the number of samples to put back
        // from dubScratchCount and dubStartOffset.
        JamCommandHandover::Pass pass (commands);
        if (pass)
            revertPresum();
    }

    // These values describe a single block. An offset of -1 means that no switch, no summed-ahead
    // dub or no count-in report belongs to it.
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

    JamCommandHandover::Pass pass (commands);

    if (! pass)
        return;

    if (transport != nullptr)
    {
        model.bpm = transport->getBpm();
        model.quarterBeatsPerBar = transport->getQuarterNotesPerBar();
        model.numerator = transport->getNumerator();
        model.denominator = transport->getDenominator();
    }

    // A command handed over by the message thread takes effect from this
    // block; one that stops, starts or moves playback once the output faded.
    // A fade for a command the message thread gave up waiting on comes back.
    if (! commands.isFadingCommandPosted())
    {
        outputRamp.commandDone();
        commands.runHanded();
    }
    else if (outputRamp.readyForCommand())
    {
        // The command runs before commandDone(), so that its change falls while the output is
        // still faded. As long as neither branch is taken, the command stays posted and the block
        // carries on as before.
        commands.runHanded();
        outputRamp.commandDone();
    }

    const float* inL = channels[0];
    const float* inR = numInputChannels > 1 && channels[1] != nullptr ? channels[1] : channels[0];

    // The state is loaded afresh ahead of each step, because a step may change it for the next: a
    // count-in that ends at sample 240 starts the take, and writeTake() then records from sample
    // 240 of the same block.
    if (model.state.load() == JamState::countingIn)
    {
        if (transport != nullptr)
            countIn (*transport, numSamples);

        // The count-in covers the whole block while it goes on, otherwise just the samples up to
        // the beat that ended it.
        countInReportOffset = model.state.load() == JamState::countingIn ? numSamples : inputOffset;
    }

    if (model.state.load() == JamState::waitingForSignal)
        waitForSignal (inL, inR, numSamples);

    if (model.state.load() == JamState::recording)
        writeTake (inL, inR, numSamples);

    if (model.state.load() == JamState::overdubbing)
        sumOverdub (inL, inR, numSamples);
    else if (model.state.load() == JamState::playing && model.dubPending.load() && ! model.drumsOnly.load())
        presumPendingDub (inL, inR, numSamples);

    seam.endBlock (inL, inR, numSamples);
}

// A pending dub whose input was summed ahead but whose pass did not start
// (a command came in between) gets its part back as it was.
void JamBlockProcessor::revertPresum() noexcept
{
    // The scratch is indexed by block sample and the part from its start. With dubStartOffset 400
    // and dubScratchCount 512, scratch samples 400 to 511 go back to part samples 0 to 111.
    if (dubStartOffset < 0)
        return;

    auto& p = model.store.part (presumPart);
    const int n = dubScratchCount - dubStartOffset;

    if (p.left != nullptr && n > 0)
    {
        std::copy (dubScratchLeft.get() + dubStartOffset, dubScratchLeft.get() + dubStartOffset + n, p.left.get());
        std::copy (dubScratchRight.get() + dubStartOffset, dubScratchRight.get() + dubStartOffset + n, p.right.get());
    }

    // presumPendingDub() reported its write to the seam, so the seam has to hear of the withdrawal
    // too.
    seam.takeBack (presumPart);
    dubStartOffset = -1;
}

// Visits the beats that fall inside this block, counts them down and starts the take on a bar
// line. Positions are in quarter notes relative to the anchor, which the first block of a count-in
// sets to its own start.
void JamBlockProcessor::countIn (Transport& transport, int numSamples)
{
    const double ppq = transport.getPpqPosition();

    if (model.countInAnchorPending.exchange (false))
    {
        model.countInAnchor = ppq;
        countInReportRestart = true;
    }

    const double rel = ppq - model.countInAnchor.load();
    // Quarter notes per sample: at 120 bpm and 48000 Hz this is 1 / 24000, so a block of 512
    // samples spans about 0.021.
    const double perSample = model.bpm.load() / (model.sampleRate.load() * 60.0);
    const double beatLength = transport.getBeatLength();
    const double end = rel + numSamples * perSample;
    const int beatsPerBar = juce::jmax (1, model.numerator.load());

    // The small tolerance keeps a beat at the block's start from being skipped when rounding puts
    // rel just past it. A beat exactly at end is left to the next block.
    for (double b = std::ceil (rel / beatLength - 1e-9) * beatLength; b < end; b += beatLength)
    {
        const auto beat = (long long) std::llrint (b / beatLength);
        // Adding beatsPerBar before the second remainder keeps the result in range for beats ahead
        // of the anchor: beat -1 in 4/4 becomes 3, not -1.
        const auto inBar = (int) (((beat % beatsPerBar) + beatsPerBar) % beatsPerBar);

        // The last counted beat sets countInDone, and the take waits for the next bar line. With 4
        // beats to count in 4/4, beats 0 to 3 bring the counter to 0 and beat 4 begins the take.
        if (model.countInDone.load())
        {
            if (inBar == 0)
            {
                model.countInDone = false;
                model.beginTake();
            }
        }
        else if (model.countInRemaining.load() > 0)
        {
            if (--model.countInRemaining == 0)
                model.countInDone = true;
        }

        if (model.state.load() != JamState::countingIn)
        {
            // Turns the beat into a sample of this block: with b = 4, rel = 3.99 and 24000 samples
            // per quarter note, the take starts at sample 240.
            inputOffset = juce::jlimit (0, numSamples, (int) std::llrint ((b - rel) / perSample));
            return;
        }
    }
}

// Looks for the first sample at which either channel reaches the threshold. A block without one
// leaves the state alone, so the search goes on in the next block.
void JamBlockProcessor::waitForSignal (const float* inL, const float* inR, int numSamples)
{
    for (int k = 0; k < numSamples; ++k)
    {
        if (juce::jmax (std::abs (inL[k]), std::abs (inR[k])) >= JamBlockProcessor::signalThreshold)
        {
            model.beginTake();

            // A dub starts with the block, so its first hit is kept whole.
            if (model.state.load() == JamState::recording)
                inputOffset = k;

            return;
        }
    }
}

// Copies the input into the take in pieces that end at the take's length, the capacity or the end
// of the block. It starts at switchOffset when a queued take began inside this block, otherwise at
// inputOffset.
void JamBlockProcessor::writeTake (const float* inL, const float* inR, int numSamples)
{
    int i = juce::jmax (0, switchOffset >= 0 ? switchOffset : inputOffset);

    // A queued take waits for the playing loop to end. With a loop of 96000 samples at position
    // 95800 and a block of 512, e is 200 and input sample 200 becomes the take's first. The
    // exchange starts it just if the flag is still set, so a request withdrawn meanwhile records
    // nothing.
    if (model.recordNext.load())
    {
        const int playing = model.playingPart.load();
        const int e = model.loopLengthOf (playing) - model.playPos.load();
        bool expected = true;

        if (e < 0 || e >= numSamples || model.followingPart (playing) != model.recPart.load()
            || ! model.recordNext.compare_exchange_strong (expected, false))
            return;

        switchOffset = e;
        model.takePos = 0;
        model.takeLength = model.takeLengthFor (model.recPart.load());
        i = e;
    }

    const int cap = model.capacity.load();

    while (i < numSamples && model.state.load() == JamState::recording)
    {
        const int length = model.takeLength.load();
        const int position = model.takePos.load();

        // Nothing is consumed on this path, so advanceTake() must either leave the recording state
        // or set a positive takeLength; otherwise the loop would not move on.
        if (length <= 0)
        {
            model.advanceTake();
            if (model.state.load() != JamState::recording)
                inputOffset = i;
            continue;
        }

        // A full buffer ends the take early, whatever length was still to come.
        if (cap - position <= 0)
        {
            model.takeLength = 0;
            model.advanceTake();
            inputOffset = i;
            return;
        }

        const int part = model.recPart.load();
        auto& p = model.store.part (part);
        const int n = juce::jmin (length, numSamples - i, cap - position);
        std::copy (inL + i, inL + i + n, p.left.get() + position);
        std::copy (inR + i, inR + i + n, p.right.get() + position);

        if (model.looperMode.load())
            model.store.mirrorIntoUndo (part, position, inL + i, inR + i, n);

        int fadeFrom = 0;
        // The seam says how many samples at the start of this piece lie in a fade and where in the
        // fade they begin. They were copied at full level above and are now written again with the
        // gain, in the undo copy as well, so that the two stay equal.
        const int fading = seam.write (part, false, position, i, n, p.loopLength.load(), fadeFrom);

        for (int k = 0; k < fading; ++k)
        {
            const float g = seam.gain (fadeFrom + k);
            p.left[position + k] = inL[i + k] * g;
            p.right[position + k] = inR[i + k] * g;

            if (float* undo = model.looperMode.load() ? model.store.getUndoWritePointer (part, 0) : nullptr)
            {
                undo[position + k] = inL[i + k] * g;
                model.store.getUndoWritePointer (part, 1)[position + k] = inR[i + k] * g;
            }
        }

        model.overview.update (part, position, inL + i, inR + i, n,
                        model.looperMode.load() ? juce::jmax (cap, 1) : model.barsToSamples (p.bars.load()));
        // Stored ahead of advanceTake(), which then finds takePos at the end of the take and
        // takeLength at 0.
        model.takePos = position + n;
        model.takeLength = length - n;
        i += n;

        if (length - n == 0)
        {
            model.advanceTake();

            if (model.state.load() != JamState::recording)
            {
                // The sample at which the take ended. An overdub that follows sums from here, and
                // renderLoops() starts playing from here, so a take that ends at 300 of 512 is
                // followed by 212 samples of loop.
                inputOffset = i;
                return;
            }
        }
    }
}

// Adds the input to the parts of the pass and keeps what was there in the scratch. Part, position,
// remaining and index are walked in local copies and not stored: renderLoops() begins at the same
// values, takes the same steps and stores the result. A change to the order of parts or to the
// wrapping has to be made in both.
void JamBlockProcessor::sumOverdub (const float* inL, const float* inR, int numSamples)
{
    const bool looper = model.looperMode.load();
    int part = model.activePart.load();
    int position = model.playPos.load();
    int remaining = model.dubRemaining.load();
    int index = model.dubIndex.load();
    int i = inputOffset;
    scratchFrom = i;

    while (i < numSamples && model.isValidPart (part))
    {
        auto& p = model.store.part (part);
        const int loop = p.loopLength.load();

        if (loop <= 0 || p.left == nullptr)
            break;

        // In looper mode the pass wraps to the loop's start and goes on; otherwise the loop's end
        // stops the summing.
        if (position >= loop)
        {
            if (! looper)
                break;
            position = 0;
        }

        // With position 47900 in a loop of 48000 and a block of 512, the first piece is 100
        // samples long and the rest is summed from position 0 on.
        const int n = juce::jmin (numSamples - i, loop - position, remaining);
        const int recorded = p.recordedLength.load();
        float* left = p.left.get();
        float* right = p.right.get();
        int fadeFrom = 0;
        const int fading = seam.write (part, true, position, i, n, loop, fadeFrom);

        for (int k = 0; k < n; ++k)
        {
            const int s = position + k;
            const int idx = i + k;

            // In a block longer than the scratch, the samples beyond it are still summed, but
            // renderLoops() then plays them from the part with the new input in them.
            if (idx < scratchSize)
            {
                dubScratchLeft[idx] = left[s];
                dubScratchRight[idx] = right[s];
            }

            const float g = k < fading ? seam.gain (fadeFrom + k) : 1.0f;
            // Samples from recordedLength on count as silence, so whatever the buffer holds there
            // stays out of the sum.
            const float oldL = s < recorded ? left[s] : 0.0f;
            const float oldR = s < recorded ? right[s] : 0.0f;
            left[s] = juce::jlimit (-dubLimit, dubLimit, inL[idx] * g + oldL);
            right[s] = juce::jlimit (-dubLimit, dubLimit, inR[idx] * g + oldR);
        }

        model.overview.update (part, position, inL + i, inR + i, n, loop);
        i += n;
        position += n;
        remaining -= n;
        dubScratchCount = juce::jmin (i, scratchSize);

        if (remaining > 0)
            continue;

        // A pass covers at most two parts, and the second is entered at its start. An invalid
        // entry leaves remaining at 0 and ends the outer loop.
        if (index + 1 < juce::jmin (2, model.dubCount.load()))
        {
            part = model.dubList[(size_t) ++index].load();
            position = 0;
            remaining = model.isValidPart (part) ? juce::jmax (1, model.store.part (part).loopLength.load()) : 0;
            continue;
        }

        // The pass ends at sample i. A queued REC NEXT take starts right
        // there; the renderer plays the pass up to it from the snapshot.
        if (startQueuedRecordAt (i))
            writeTake (inL, inR, numSamples);

        break;
    }
}

// Starts a queued take in the middle of a block. The three playback values are read first and put
// back afterwards, because renderLoops() needs them to play the pass up to offset; it then moves
// them to the recorded part itself.
bool JamBlockProcessor::startQueuedRecordAt (int offset) noexcept
{
    const int playing = model.playingPart.load();
    const int position = model.playPos.load();
    const int active = model.activePart.load();

    if (! model.startQueuedRecord())
        return false;

    // The renderer still plays the pass until the switch.
    model.playingPart = playing;
    model.playPos = position;
    model.activePart = active;
    switchOffset = offset;
    // The state is recording by now, so this flag tells renderLoops() to go on reading the old
    // samples from the scratch up to the switch.
    scratchBeforeSwitch = true;
    model.takePos = 0;
    model.takeLength = model.takeLengthFor (model.recPart.load());
    return true;
}

// render() starts the pending pass when it reaches the loop end, which is after this block's input
// has been handled. Summing the input here keeps the first samples of the pass; if the pass does
// not start after all, revertPresum() undoes it.
void JamBlockProcessor::presumPendingDub (const float* inL, const float* inR, int numSamples)
{
    const int playing = model.playingPart.load();
    const int e = model.loopLengthOf (playing) - model.playPos.load();
    const int target = model.pendingDubPart.load();

    if (e < 0 || e >= numSamples || ! model.isValidPart (target) || model.nextPartAfter (playing, model.looping.load()) != target
        || ! model.partHasLoop (target) || model.store.part (target).left == nullptr)
        return;

    // The pass starts at the loop end inside this block: the input from
    // there on belongs to it already.
    auto& p = model.store.part (target);
    // Here n also stops at the end of the scratch, since a sample changed without a saved copy
    // could not be put back. With e = 400 in a block of 512, up to 112 samples are summed.
    const int n = juce::jmin (numSamples - e, p.loopLength.load(), juce::jmax (0, scratchSize - e));
    const int recorded = p.recordedLength.load();
    float* left = p.left.get();
    float* right = p.right.get();
    int fadeFrom = 0;
    const int fading = seam.write (target, true, 0, e, n, p.loopLength.load(), fadeFrom);

    for (int k = 0; k < n; ++k)
    {
        const float g = k < fading ? seam.gain (fadeFrom + k) : 1.0f;
        dubScratchLeft[e + k] = left[k];
        dubScratchRight[e + k] = right[k];
        left[k] = juce::jlimit (-dubLimit, dubLimit, inL[e + k] * g + (k < recorded ? left[k] : 0.0f));
        right[k] = juce::jlimit (-dubLimit, dubLimit, inR[e + k] * g + (k < recorded ? right[k] : 0.0f));
    }

    model.overview.update (target, 0, inL + e, inR + e, n, p.loopLength.load());
    // Samples before e are outside the saved range, so renderLoops() plays them from the part that
    // is still running.
    scratchFrom = e;
    dubScratchCount = e + n;
    dubStartOffset = e;
    presumPart = target;
}

//==============================================================================
// The audio thread: output
void JamBlockProcessor::render (float* const* channels, int numOutputChannels, int numSamples, Transport* transport)
{
    JamCommandHandover::Pass pass (commands);

    if (! pass)
        return;

    // The exchange clears the flag as it reads it, so one request resets the clock once.
    if (model.drumClockReset.exchange (false))
        drums.resetClock();

    if (transport != nullptr)
    {
        model.bpm = transport->getBpm();
        model.quarterBeatsPerBar = transport->getQuarterNotesPerBar();
        model.numerator = transport->getNumerator();
        model.denominator = transport->getDenominator();
    }

    const double ppq = transport != nullptr ? transport->getPpqPosition() : 0.0;
    const int beatsPerBar = juce::jmax (1, model.quarterBeatsPerBar.load());

    // A resumed drums-only play continues where it paused, for the drums too.
    if (model.drumsOnly.load() && model.state.load() == JamState::playing && model.drumsOnlyAnchored.load() && model.resumeAnchor.exchange (false))
        model.drumsOnlyAnchor = ppq - (model.barIndex.load() + model.barFraction.load()) * beatsPerBar;

    // Drums and loops are both mixed into the buffers that begin() returns, so that end() handles
    // them together.
    auto* const out = outputRamp.begin (channels, numOutputChannels, numSamples);

    if (transport != nullptr && numSamples > 0)
        drums.render (model, inputOffset, ppq, out, numOutputChannels, numSamples);

    renderLoops (out, numOutputChannels, numSamples);
    outputRamp.end (channels, numOutputChannels, numSamples);

    // Whether the pending pass really began is known after renderLoops(). The part keeps the input
    // summed ahead if it is now being overdubbed; otherwise its old samples come back.
    if (! (model.state.load() == JamState::overdubbing && model.activePart.load() == presumPart))
        revertPresum();

    dubScratchCount = 0;
    switchOffset = -1;
    // Back at -1, this also tells the next processInput() that the block was rendered.
    dubStartOffset = -1;
    scratchBeforeSwitch = false;

    if (JamState::isAnyOf (model.state.load(), { JamState::countingIn, JamState::recording, JamState::playing, JamState::paused, JamState::overdubbing }))
        publishPosition (ppq, beatsPerBar);
}

// Adds the loops to the output and moves playback on. The block is cut into runs that end at a
// loop end, the end of a dub pass or the end of the block, and the part, position or state may
// change between two runs.
void JamBlockProcessor::renderLoops (float* const* channels, int numOutputChannels, int numSamples)
{
    if (model.drumsOnly.load() || channels == nullptr || numOutputChannels <= 0 || channels[0] == nullptr)
        return;

    const int st = model.state.load();
    const bool switchHere = switchOffset >= 0;
    // While a take is queued the old part keeps sounding although the state is recording.
    // switchHere covers the block in which the input half has already made the switch and cleared
    // recordNext.
    const bool recNextWaiting = (st == JamState::recording && model.recordNext.load()) || switchHere;

    if (! (st == JamState::playing || st == JamState::overdubbing || recNextWaiting))
        return;

    JamCommandHandover::Pass pass (commands);

    if (! pass)
        return;

    bool dubbing = st == JamState::overdubbing;
    int part = dubbing ? model.activePart.load() : model.playingPart.load();

    if (! model.isValidPart (part))
        part = model.isValidPart (model.activePart.load()) ? model.activePart.load() : 0;

    if (dubbing && (! model.partHasLoop (part) || model.store.part (part).left == nullptr))
        return;

    int length = dubbing ? model.store.part (part).loopLength.load() : model.loopLengthOf (part);
    // Up to the switch the old loop plays; from there on the take is being recorded and no loop is
    // added.
    const int end = switchHere ? switchOffset : numSamples;
    int position = model.playPos.load();
    int remaining = dubbing ? model.dubRemaining.load() : 0;
    bool takeStarted = switchHere, paused = false;
    const float gain = model.loopGain.load();
    const bool mono = model.numChannels.load() == 1;
    float* outL = channels[0];
    float* outR = numOutputChannels > 1 ? channels[1] : nullptr;
    int i = inputOffset;

    while (i < end)
    {
        if (position >= length)
        {
            if (recNextWaiting && ! switchHere)
            {
                // Reached when the input half has not made the switch. If another part comes
                // before the one to record, that part is played first and the request stays
                // queued.
                const int next = model.followingPart (part);

                if (next == model.recPart.load() && model.recordNext.load())
                {
                    model.recordNext = false;
                    model.takePos = 0;
                    model.takeLength = model.takeLengthFor (next);
                    takeStarted = true;
                    break;
                }

                part = next;
                position = 0;
                length = model.loopLengthOf (part);
            }
            else if (dubbing)
            {
                // A dub pass ends when remaining runs out, not at the loop's end, so here it just
                // wraps.
                position = 0;
            }
            else
            {
                // A negative result means that playback ends here. The paused flag then keeps the
                // store after the loop from overwriting the position of 0.
                const int next = model.nextPartAfter (part, model.looping.load());

                if (next < 0)
                {
                    model.dubPending = false;
                    model.state = JamState::paused;
                    model.playPos = 0;
                    paused = true;
                    break;
                }

                part = next;
                position = 0;
                length = model.loopLengthOf (part);

                if (model.dubPending.load() && next == model.pendingDubPart.load() && model.partHasLoop (next) && model.store.part (next).left != nullptr)
                {
                    // The conditions match those in presumPendingDub(), so the pass begins at the
                    // sample from which the input was summed ahead.
                    model.startDubPass (next);
                    dubbing = true;
                    remaining = model.dubRemaining.load();
                    length = model.store.part (next).loopLength.load();
                }
            }
        }

        int run = juce::jmin (end - i, length - position);
        if (dubbing && remaining > 0)
            run = juce::jmin (run, remaining);

        const auto& p = model.store.part (part);
        const float* left = p.left.get();
        const float* right = mono ? left : p.right.get();
        // Outside a dub, samples past recordedLength stay silent, yet the position still moves
        // through them by the full run: a loop of 96000 with 90000 recorded keeps its length and
        // rests for the last 6000.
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

                // The part already contains this block's input, so playing from it would add the
                // live input to the output. The scratch has the part as it was before.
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
        model.dubRemaining = 0;
        // Set at the end of the pass and not earlier, because sumOverdub() relies on the old value
        // to treat the unrecorded rest as silence. After the pass the whole loop holds valid
        // samples.
        model.store.part (part).recordedLength = model.store.part (part).loopLength.load();

        const int index = model.dubIndex.load();

        if (index + 1 < juce::jmin (2, model.dubCount.load()))
        {
            model.dubIndex = index + 1;
            part = model.dubList[(size_t) index + 1].load();
            model.startDubPass (part);
            model.store.bumpGeneration (1);
            position = 0;
            remaining = model.dubRemaining.load();
            length = model.store.part (part).loopLength.load();
            continue;
        }

        if (model.startQueuedRecord())
        {
            takeStarted = true;
            break;
        }

        // The rest of the block plays on from the same position as an ordinary loop, so the length
        // comes from loopLengthOf() again.
        model.finishDub();
        dubbing = false;
        length = model.loopLengthOf (part);
    }

    if (takeStarted)
    {
        // Playback now belongs to the recorded part, from its start.
        model.playPos = 0;
        model.playingPart = model.recPart.load();
        model.activePart = model.recPart.load();
    }
    else if (! paused)
    {
        // The walk is stored once, at its end; the next processInput() and render() both start
        // from these values.
        model.playPos = position;
        model.playingPart = part;

        if (dubbing)
            model.dubRemaining = remaining;
    }
}

// Turns the position in samples into a bar index and a fraction of that bar. While a take is
// queued these describe the part still playing; during a count-in or a take they describe the part
// being recorded.
void JamBlockProcessor::publishPosition (double ppq, int beatsPerBar) noexcept
{
    if (model.drumsOnly.load())
    {
        if (model.state.load() == JamState::playing)
            updateDrumsOnlyPosition (ppq, beatsPerBar);
        return;
    }

    const int st = model.state.load();
    int part, length, position;

    if (st == JamState::recording && model.recordNext.load())
    {
        part = model.playingPart.load();
        length = model.loopLengthOf (part);
        position = model.playPos.load();
    }
    else if (st == JamState::countingIn || st == JamState::recording)
    {
        part = model.recPart.load();
        length = juce::jmax (1, model.barsToSamples (model.barsOf (part)));
        position = st == JamState::countingIn ? 0 : model.takePos.load();
    }
    else
    {
        part = model.playingPart.load();
        length = model.loopLengthOf (part);
        position = model.playPos.load();
    }

    const int bars = juce::jmax (1, model.barsOf (part));
    // At sample 120000 of a 4-bar loop of 384000 samples, e is 1.25: bar index 1, fraction 0.25.
    // The cap of 0.999 keeps the fraction below a full bar.
    const double e = (double) position * bars / juce::jmax (1, length);
    const int index = juce::jlimit (0, bars - 1, (int) std::floor (e));
    model.barIndex = index;
    model.barFraction = (float) juce::jlimit (0.0, 0.999, e - index);
}

// Without a loop to count samples in, the position is the transport's distance from an anchor, the
// point at which bar 0 began. At the end of a song that does not loop, it also pauses playback.
void JamBlockProcessor::updateDrumsOnlyPosition (double ppq, int beatsPerBar) noexcept
{
    if (model.resumeAnchor.exchange (false) && model.drumsOnlyAnchored.load())
    {
        // Places the anchor so that the paused position comes out again: at bar index 2, fraction
        // 0.5 and 4 beats per bar it lies 10 quarter notes back.
        model.drumsOnlyAnchor = ppq - (model.barIndex.load() + model.barFraction.load()) * beatsPerBar;
    }
    else if (! model.drumsOnlyAnchored.load())
    {
        model.drumsOnlyAnchor = ppq;
        model.drumsOnlyAnchored = true;
    }

    // A transport that jumped back to before the anchor starts the song again at bar 0.
    if (ppq < model.drumsOnlyAnchor.load() - 1e-6)
        model.drumsOnlyAnchor = ppq;

    const bool two = model.twoParts.load();
    const int mode = two ? model.playMode.load() : 0;
    const int barsA = juce::jmax (1, model.store.part (0).bars.load());
    const int barsB = juce::jmax (1, model.store.part (1).bars.load());
    // Mode 0 plays the first part, mode 1 the second, mode 2 one after the other. With 4 and 2
    // bars the song has 6, so bar 11 is bar 5 of the song, which is bar index 1 of the second
    // part.
    const int song = mode == 0 ? barsA : mode == 1 ? barsB : barsA + barsB;
    const double beats = (ppq - model.drumsOnlyAnchor.load()) / beatsPerBar;
    // The tolerance counts a position just short of a bar line as the new bar; the fraction is
    // then slightly negative, and the limit brings it to 0.
    const auto bar = (long long) std::floor (beats + 1e-9);
    const auto fraction = (float) juce::jlimit (0.0, 0.999, beats - (double) bar);

    if (model.looping.load() || bar < song)
    {
        const int inSong = (int) (bar % song);

        if (mode == 1)
        {
            model.playingPart = 1;
            model.barIndex = inSong;
        }
        else if (mode == 2 && inSong >= barsA)
        {
            model.playingPart = 1;
            model.barIndex = inSong - barsA;
        }
        else
        {
            model.playingPart = 0;
            model.barIndex = inSong;
        }

        model.barFraction = fraction;
        return;
    }

    // The song is over: the position stays at the very end of the last part's final bar.
    const int last = mode >= 1 ? 1 : 0;
    model.playingPart = last;
    model.barIndex = juce::jmax (1, model.store.part (last).bars.load()) - 1;
    model.barFraction = 0.999f;
    model.state = JamState::paused;
}
