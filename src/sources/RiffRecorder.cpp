/*
 * Fronts a two-part audio looper: audio blocks go straight to the processor, while user actions
 * become changes to one shared model, run through the command hand-over. Most commands reach the
 * hand-over by runCommand, either directly or through a wrapper that refuses while busy or one
 * that reports a started part afterwards. Getters read the model without taking the hand-over.
 * prepare has to come before activate, which allocates from the device settings stored there. When
 * loops are held across a change of sample rate, a separate thread converts them. Files, edits and
 * the mix bounce are left to helpers that receive the model and the hand-over.
 */
#include "sources/RiffRecorder.h"
#include "audio/Transport.h"
#include "sources/JamMixBounce.h"
#include "sources/JamPartEdits.h"
#include "sources/JamPartFiles.h"
#include "sources/LevelDb.h"
#include <cmath>

// setPartBeat returns this when the hand-over did not run its change, as opposed to its own text
// for a refusal during recording.
const char* const RiffRecorder::busyMessage = "Jam is busy. Stop playback and try again.";

//==============================================================================
RiffRecorder::AudioPass::AudioPass (RiffRecorder& r) noexcept
    : pass (r.commands)
{
}

RiffRecorder::RiffRecorder() = default;

RiffRecorder::~RiffRecorder()
{
    // The conversion thread captures this, so it has to end before the members go. Destroying a
    // std::thread that is still joinable would also terminate the program.
    finishConversion();
}

// Blocks until the conversion thread ends. With no thread started, or one already joined, joinable
// is false and the call returns at once.
void RiffRecorder::finishConversion()
{
    if (conversion.joinable())
        conversion.join();
}

// Gives the processor up to 100 sleeps of 1 ms, about a tenth of a second, to finish closing a
// loop before the audio is read out. The wait ends early when the audio thread is not running.
// After the last try the caller carries on either way, so this is a grace period and not a
// guarantee.
void RiffRecorder::awaitClosedLoop() const
{
    for (int tries = 0; tries < 100 && processor.isClosingLoop() && commands.isAudioThreadRunning(); ++tries)
        juce::Thread::sleep (1);
}

// Called after a command has returned, so the callback runs outside the hand-over. Callers start
// from -1 and pass it on when no part started; the part check drops it.
void RiffRecorder::callPartStart (int part)
{
    if (isValidPart (part) && partStartCallback != nullptr)
        partStartCallback (part);
}

int RiffRecorder::barsToSamples (int bars) const noexcept         { return model.barsToSamples (bars); }
int RiffRecorder::samplesToBars (int samples) const noexcept      { return model.samplesToBars (samples); }
int RiffRecorder::loopLengthOf (int part) const noexcept          { return model.loopLengthOf (part); }
int RiffRecorder::takeLengthFor (int part) const noexcept         { return model.takeLengthFor (part); }
bool RiffRecorder::partHasLoop (int part) const noexcept          { return model.partHasLoop (part); }
int RiffRecorder::firstPlayablePart() const noexcept              { return model.firstPlayablePart(); }
int RiffRecorder::nextPartAfter (int part, bool loop) const noexcept { return model.nextPartAfter (part, loop); }
int RiffRecorder::followingPart (int part) const noexcept         { return model.followingPart (part); }

//==============================================================================
// Device start and the audio thread
void RiffRecorder::prepare (double rate, int blockSize, int channels)
{
    // Stored ahead of the early return below, because activate later allocates from these three
    // values.
    preparedRate = rate;
    preparedBlockSize = blockSize;
    preparedChannels = channels;

    // Nobody has jammed yet: the buffers and the kits wait for the first use.
    if (allocateOnDemand && ! activated)
    {
        JamCommandHandover::Suspension suspension (commands, true);
        // Marks an allocation that is still owed. activate clears it and does the work on first
        // use.
        dormant = true;
        commands.setUnavailable (true);
        return;
    }

    allocate (rate, blockSize, channels);
}

bool RiffRecorder::activate()
{
    // Set even when nothing is dormant, so that a later prepare allocates directly. The result
    // tells whether the looper can be used: it is false when the allocation failed.
    activated = true;

    if (dormant)
    {
        dormant = false;
        allocate (preparedRate, preparedBlockSize, preparedChannels);
    }

    return ! commands.isUnavailable();
}

void RiffRecorder::allocate (double rate, int blockSize, int channels)
{
    // A conversion still running for the rate before ends first.
    finishConversion();

    JamCommandHandover::Suspension suspension (commands, true);
    const JamCommandHandover::ScopedCommand command (commands);

    // Capacity is stored further down, only after the processor and the store have both succeeded.
    // A failed first attempt therefore still counts as the first one next time, and the default
    // arming and styles are still applied.
    const bool firstPrepare = model.capacity.load() <= 0;

    if (! firstPrepare)
        model.stopLocked();

    // Rates below 8000 are raised to it, so the buffers cannot end up empty. Capacity is sixty
    // seconds of samples: 48000 gives 2,880,000, and a rate of 0 gives 480,000.
    const double newRate = juce::jmax (rate, 8000.0);
    const int newCapacity = (int) (newRate * 60.0);
    const double oldRate = model.sampleRate.load();
    const int oldCapacity = model.capacity.load();

    // If the processor fails, the store is not reallocated at all. Either failure leaves
    // sampleRate and capacity at their earlier values and marks the looper unavailable.
    if (! processor.prepare (blockSize, newRate) || ! model.store.reallocate (oldRate, newRate, oldCapacity, newCapacity))
    {
        commands.setUnavailable (true);
        model.state = JamState::idle;
        return;
    }

    // The output ramp gets at least two channels even on a mono device, while the model's own
    // count below is held to one or two.
    processor.prepareOutputRamp (juce::jmax (2, channels), blockSize, newRate);

    model.sampleRate = newRate;
    model.numChannels = juce::jlimit (1, 2, channels);
    model.capacity = newCapacity;
    model.overview.clearAll();

    // Only the first allocation sets these, so a device restart keeps the arming and styles chosen
    // since.
    if (firstPrepare)
    {
        model.store.part (0).armed = true;
        model.store.part (0).style = 0;
        model.store.part (1).armed = false;
        model.store.part (1).style = 1;
    }

    drumBlocks.prepare (newRate);

    model.state = JamState::idle;
    model.takePos = 0;
    model.playPos = 0;
    model.dubPending = false;
    model.dubIndex = 0;
    model.drumsOnly = false;
    model.barIndex = 0;
    model.recCount = 0;
    model.takeLength = 0;
    model.takeLeadsToDub = false;
    model.playingPart = model.activePart.load();

    if (firstPrepare)
    {
        model.dubCount = 0;
        model.store.markAllSaved();
    }
    else if (oldRate != newRate)
    {
        model.store.bumpGeneration();
    }

    commands.setUnavailable (false);

    // The loops at the old rate: converted off the device start, while the
    // audio thread and the commands pass the looper by.
    if (model.store.hasHeldAudio())
    {
        // Raised before the thread starts and while the suspension is still in force, so there is
        // no gap in which the looper counts as available with unconverted loops.
        commands.setConverting (true);
        // finishConversion at the top has already joined any earlier thread. Assigning to a
        // std::thread that is still joinable would terminate the program.
        conversion = std::thread ([this]
        {
            model.store.convertHeld();
            // Cleared before the generation moves on: getPartSamples returns null while
            // converting, so a reader reacting to the new generation would otherwise find nothing.
            commands.setConverting (false);
            // What was drawn or read while it converted is read again.
            model.store.bumpGeneration();
        });
    }
}

void RiffRecorder::processInput (const float* const* channels, int numInputChannels, int numSamples, Transport* transport)
{
    processor.processInput (channels, numInputChannels, numSamples, transport);
}

void RiffRecorder::render (float* const* channels, int numOutputChannels, int numSamples, Transport* transport)
{
    processor.render (channels, numOutputChannels, numSamples, transport);
}

void RiffRecorder::setAudioThreadRunning (bool running)
{
    commands.setAudioThreadRunning (running);
}

//==============================================================================
// Commands
//
// Each command's change runs as one unit through the hand-over; bodies call
// other bodies directly, and a command reached from inside a body runs inline.
bool RiffRecorder::runIdleCommand (const std::function<bool()>& body, bool needsAudio, bool fadesFirst)
{
    // Busy is tested twice for different ends. The test inside the body decides, because it runs
    // as one unit with the change; the outer one only avoids a fade for a command about to be
    // refused.
    return runCommand ([&] { return ! isBusyState() && body(); }, needsAudio, fadesFirst && ! isBusyState());
}

bool RiffRecorder::runStartingCommand (const std::function<bool (int&)>& body, bool fadesFirst)
{
    // The body writes the part it started here. It stays -1 when nothing started, and then no
    // callback is made.
    int started = -1;
    const bool done = runCommand ([&] { return body (started); }, true, fadesFirst);
    callPartStart (started);
    return done;
}

bool RiffRecorder::record()
{
    return runStartingCommand ([this] (int& started) { return model.record (started); });
}

bool RiffRecorder::dub()
{
    JamLooperModel::DubPlan plan;

    // Planning and the undo copy happen before the hand-over, so only the switch into the dub runs
    // as a command. A refused plan returns before the undo copy is touched.
    if (! model.planDub (plan))
        return false;

    model.saveDubUndo (plan);
    int started = -1;

    if (! runCommand ([&] { return model.dub (plan, started); }))
    {
        // The undo copy was already taken for a dub that did not begin. Left in place, it could be
        // offered by canUndoDub as if there were something to undo.
        model.dubCount = 0;
        model.store.dropUndo();
        return false;
    }

    callPartStart (started);
    return true;
}

bool RiffRecorder::recordPartWhilePlaying (int part)
{
    // An empty part gets a new take queued during playback; a part that already has a loop gets a
    // dub instead. Part 1 is refused unless two parts are in use.
    if (! isValidPart (part) || (part == 1 && ! model.twoParts.load()))
        return false;

    bool toDub = false;

    const bool done = runCommand ([&]
    {
        if (model.looperMode.load() || model.drumsOnly.load() || model.state.load() != JamState::playing || model.dubPending.load())
            return false;

        // Modes 0 and 1 play that single part and 2 plays both. Queuing part 1 in mode 0, or part
        // 0 in mode 1, widens the mode to 2 so that playback includes the chosen part.
        const int mode = model.playMode.load();

        if ((mode == 1 && part == 0) || (mode == 0 && part == 1))
            model.playMode = 2;

        model.store.part (0).armed = part == 0;
        model.store.part (1).armed = part == 1;

        if (model.partHasLoop (part))
        {
            // Only noted here. dub() is called after this command ends, because it plans and
            // copies undo audio before taking the hand-over itself.
            toDub = true;
            return true;
        }

        model.takeLeadsToDub = false;
        model.queuedRecord = false;
        model.store.dropUndo();
        model.resetPart (part);
        // The take covers one part: a single entry, with -1 marking the unused second slot.
        model.recOrder[0] = part;
        model.recOrder[1] = -1;
        model.recCount = 1;
        model.recIndex = 0;
        model.recPart = part;
        model.takePos = 0;
        model.takeLength = 0;
        model.countInRemaining = 0;
        // Recording together with recordNext means the take is still queued. In this combination
        // getPendingPart names the part and cancelPending can withdraw it.
        model.recordNextFromPlaying = true;
        model.recordNext = true;
        model.state = JamState::recording;
        return true;
    });

    if (! done)
        return false;

    if (toDub)
        dub();

    // The result of dub() is not used; the state is read instead. A dub counts as accepted if it
    // is either waiting for its start or already running.
    return ! toDub || model.dubPending.load() || model.state.load() == JamState::overdubbing;
}

bool RiffRecorder::togglePlay()
{
    int started = -1;
    const int before = model.state.load();
    // Only pausing and resuming ask for a fade. This reading is taken before the command and
    // serves that choice alone; the body loads the state again to decide what to do.
    const bool pausesOrResumes = ! model.dubPending.load() && (before == JamState::playing || before == JamState::paused);

    const bool done = runCommand ([&]
    {
        // Handled ahead of the state switch, so a press that drops a waiting dub does not also
        // pause the playback under it.
        if (model.dubPending.load())
        {
            model.dropPendingDub();
            return true;
        }

        switch (model.state.load())
        {
            case JamState::countingIn:
            case JamState::waitingForSignal:
                model.cancelCountIn();
                return true;

            case JamState::recording:
                // A take that is still queued is simply withdrawn. The early finish below applies
                // only once it is really running.
                if (! model.cancelRecordNextLocked())
                {
                    const int part = model.recPart.load();
                    // Part and length are read before the finishing calls, which may move on the
                    // recording part and position. The length is capped at the buffer capacity.
                    const int taken = juce::jmin (model.capacity.load(), model.takePos.load());
                    model.finishTakeEarly();
                    model.finishTake();

                    // The take was mirrored into the undo copy as it came in.
                    if (model.looperMode.load() && model.recEndsWithDubFlag.load() && model.partHasLoop (part))
                    {
                        // The old undo state goes first, then the mirrored take is given its
                        // length. In the reverse order the drop would discard what was just set.
                        model.store.dropUndo();
                        model.store.setUndoLength (part, taken);
                        model.dubList[0] = part;
                        model.dubList[1] = -1;
                        model.dubCount = 1;
                        model.dubIndex = 0;
                        model.startDubPass (part);
                    }
                }
                return true;

            case JamState::overdubbing:
                model.finishDub();
                return true;

            case JamState::playing:
                model.state = JamState::paused;
                return true;

            case JamState::paused:
                // Set on resume only, so the part-start callback follows a resume but not a pause.
                started = model.playingPart.load();
                if (model.drumsOnly.load())
                    model.resumeAnchor = true;
                model.state = JamState::playing;
                return true;

            default:
                // Idle ends up here: the toggle reports false and starts nothing.
                return false;
        }
    }, true, pausesOrResumes);

    callPartStart (started);
    return done;
}

bool RiffRecorder::play()
{
    return runStartingCommand ([this] (int& started) { return model.play (started); }, ! isBusyState());
}

bool RiffRecorder::stop()
{
    // Runs in busy states too, unlike the commands that go through runIdleCommand. While dormant
    // there are no buffers yet, so it does not ask for audio.
    return runCommand ([this] { model.stopLocked(); return true; }, ! dormant, true);
}

// Takes back whatever is waiting, a pending dub before a queued take. Returns false when neither
// is there.
bool RiffRecorder::cancelPending()
{
    return runCommand ([this]
    {
        if (model.dubPending.load())
        {
            model.dropPendingDub();
            return true;
        }

        return model.state.load() == JamState::recording && model.cancelRecordNextLocked();
    });
}

bool RiffRecorder::cancelRecordNext()
{
    return runCommand ([this] { return model.cancelRecordNextLocked(); }, ! dormant);
}

bool RiffRecorder::clearAll()
{
    return runIdleCommand ([this]
    {
        model.state = JamState::idle;
        model.clearTransport();
        model.resetPart (0);
        model.resetPart (1);
        // Dropped together with the loops, or a later undo could bring back audio from before the
        // clear.
        model.store.dropUndo();
        model.store.bumpGeneration (1);
        model.store.markAllSaved();
        model.refreshPlayingPart();
        model.drumClockReset = true;
        return true;
    });
}

bool RiffRecorder::clearPart (int part)
{
    return runIdleCommand ([this, part]
    {
        if (! isValidPart (part))
            return false;

        model.resetPart (part);
        model.store.dropUndo();
        model.store.bumpGeneration (1);
        model.store.markSaved (part);

        // Transport and state are reset only when no playable part remains. If the other part
        // still has a loop, they stay as they are.
        if (model.firstPlayablePart() < 0)
        {
            model.state = JamState::idle;
            model.clearTransport();
            model.refreshPlayingPart();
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

        // dubList names the parts the last dub covered, at most two; invalid entries such as -1
        // are skipped.
        for (int i = 0; i < juce::jmin (2, model.dubCount.load()); ++i)
            if (isValidPart (model.dubList[(size_t) i].load()))
                model.store.restoreUndoCopy (model.dubList[(size_t) i].load());

        // There is one level of undo: once the copy is restored it is dropped, so a second call
        // fails at canUndoDub.
        model.store.dropUndo();
        model.store.bumpGeneration (1);
        model.markPartsWithLoopsUnsaved();
        return true;
    });
}

bool RiffRecorder::seek (int part, double fraction)
{
    return runIdleCommand ([=]
    {
        if (! isValidPart (part) || (part == 1 && ! model.twoParts.load()) || ! model.partHasLoop (part))
            return false;

        // Seeking into the part that a single-part mode leaves out switches to that part's mode.
        // Mode 2 already covers both and is kept.
        const int mode = model.playMode.load();
        if (mode == 1 && part == 0)
            model.playMode = 0;
        else if (mode == 0 && part == 1)
            model.playMode = 1;

        model.activePart = part;
        model.playingPart = part;
        model.drumsOnly = false;

        const int length = model.store.part (part).loopLength.load();
        // The position stays inside the loop. With 96,000 samples, 0.5 gives 48,000, and 1.0 is
        // first limited to 0.9999 and gives 95,990.
        model.playPos = juce::jlimit (0, length - 1, (int) std::floor (length * juce::jlimit (0.0, 0.9999, fraction)));

        const int bars = juce::jmax (1, model.store.part (part).bars.load());
        // With 4 bars, 0.6 gives 2.4: index 2 and a bar fraction of 0.4. At 1.0 the index is held
        // at 3 and the fraction at 0.999, so the position stays in the last bar.
        const int index = juce::jlimit (0, bars - 1, (int) std::floor (bars * fraction));
        model.barIndex = index;
        model.barFraction = (float) juce::jlimit (0.0, 0.999, bars * fraction - index);

        // A seek from idle ends in paused, so the next togglePlay resumes from the new position.
        // During playback the state is untouched and playback carries on from there.
        const int st = model.state.load();
        if (st == JamState::idle || st == JamState::paused)
            model.state = JamState::paused;

        return true;
    }, true, true);
}

bool RiffRecorder::setActivePart (int part)
{
    return runIdleCommand ([=]
    {
        // With only one part in use, a request for part 1 falls back to part 0. seek refuses the
        // same request.
        const int chosen = part == 1 && ! model.twoParts.load() ? 0 : part;

        if (! isValidPart (chosen))
            return false;

        model.activePart = chosen;
        model.playPos = 0;

        // In mode 2 the choice does not change which part is playing. In a single-part mode the
        // mode and the playing part follow it.
        if (model.playMode.load() != 2)
        {
            model.playMode = chosen;
            model.playingPart = chosen;
        }

        return true;
    }, false);
}

bool RiffRecorder::setPlayMode (int mode)
{
    return runIdleCommand ([=] { model.applyPlayMode (mode); return true; }, false);
}

bool RiffRecorder::setTwoParts (bool on)
{
    return runIdleCommand ([=] { model.applyTwoParts (on); return true; }, false);
}

void RiffRecorder::setPartArmed (int part, bool on)
{
    // Part 1 can be disarmed at any time, but armed only while two parts are in use.
    if (! isValidPart (part) || (part == 1 && on && ! model.twoParts.load()))
        return;

    model.store.part (part).armed = on;
}

bool RiffRecorder::setPartBars (int part, int bars)
{
    if (! isValidPart (part))
        return false;

    return runCommand ([=]
    {
        model.store.part (part).bars = juce::jlimit (1, maxBars, bars);

        // While busy only the bar count changes; the loop length is left alone so that it does not
        // shift under a running take or dub.
        if (! isBusyState())
            model.updateLoopLength (part);

        return true;
    });
}

bool RiffRecorder::setPartStyle (int part, int style)
{
    if (! isValidPart (part))
        return false;

    // An imported beat is removed before the style is set, by passing empty text. If that removal
    // is refused, the style stays as it was.
    if (drumBlocks.getBeat (part) != nullptr && setPartBeat (part, {}).isNotEmpty())
        return false;

    // Any id is kept as given: one outside the catalog plays the plain beat.
    model.store.part (part).style = style;
    return true;
}

// Returns an empty string on success and a message otherwise. The text is parsed before the
// hand-over is taken, so unreadable text leaves the current beat in place. Empty text leaves the
// new beat null, which clears the imported one.
juce::String RiffRecorder::setPartBeat (int part, const juce::String& json)
{
    const juce::String recording ("Stop recording before changing the beat.");

    if (! isValidPart (part))
        return "Invalid Jam part.";

    if (isBusyState() || model.dubPending.load())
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
        // Checked again inside the command, since recording may have begun while the text was
        // being parsed.
        refused = isBusyState() || model.dubPending.load();

        if (! refused)
        {
            drumBlocks.swapBeat (part, beat);
            model.drumClockReset = true;
        }

        // True even when refused, so that done tells only whether the hand-over ran the body. The
        // two cases lead to different messages below.
        return true;
    });

    if (! done)
        return busyMessage;

    return refused ? recording : juce::String();
}

// Levels are kept as linear gain and turned back into decibels by the getters.
void RiffRecorder::setDrumLevelDb (float db)   { model.drumGain = LevelDb::toGain (db); }
void RiffRecorder::setLoopLevelDb (float db)   { model.loopGain = LevelDb::toGain (db); }
float RiffRecorder::getDrumLevelDb() const noexcept   { return LevelDb::fromGain (model.drumGain.load()); }
float RiffRecorder::getLoopLevelDb() const noexcept   { return LevelDb::fromGain (model.loopGain.load()); }

void RiffRecorder::setPartDrums (int part, bool on)
{
    if (isValidPart (part))
        model.drumsOn[(size_t) part] = on;
}

bool RiffRecorder::setLooperMode (bool on, double newBpm)
{
    if (isBusyState() || model.dubPending.load())
        return false;

    // Asking for the mode already set succeeds without doing anything, so newBpm is not applied
    // either.
    if (model.looperMode.load() == on)
        return true;

    return runIdleCommand ([=]
    {
        if (model.dubPending.load())
            return false;

        model.stopLocked();
        model.looperMode = on;

        // Stored before the loop below because the bar conversions take no tempo argument. Zero or
        // a negative value keeps the current tempo.
        if (newBpm > 0.0)
            model.bpm = newBpm;

        for (int part = 0; part < 2; ++part)
        {
            auto& p = model.store.part (part);
            const int recorded = p.recordedLength.load();

            if (recorded <= 0)
                continue;

            p.bars = model.samplesToBars (recorded);
            // Looper mode loops exactly what was recorded; otherwise the loop is whole bars. If a
            // recording of 100,000 samples counts as one bar of 96,000 (4/4 at 120 BPM and 48
            // kHz), the loop is 100,000 with the mode on and 96,000 with it off.
            p.loopLength = on ? recorded : model.barsToSamples (p.bars.load());
        }

        model.store.dropUndo();
        model.store.bumpGeneration (1);
        return true;
    });
}
//==============================================================================
// Part audio files and the mix bounce
std::unique_ptr<JamLooperModel> RiffRecorder::decodePartFile (int part, const juce::File& file, bool setUnsaved) const
{
    // The file is decoded into a model of its own, leaving the live one unchanged. useDecodedPart
    // then swaps the result in.
    return JamPartFiles::decodePartFile (model, part, file, setUnsaved, nullptr);
}

bool RiffRecorder::useDecodedPart (int part, JamLooperModel& decoded, const juce::File& file, bool setUnsaved)
{
    // Loading may be the first use of the looper, so a deferred allocation is done before the swap
    // needs the buffers.
    activate();
    return JamPartFiles::swapInPart (model, commands, part, decoded, file, setUnsaved);
}

bool RiffRecorder::loadPartFromFile (int part, const juce::File& file, bool setUnsaved, juce::AudioFormatManager* formats)
{
    activate();
    return JamPartFiles::loadPartFromFile (model, commands, part, file, setUnsaved, formats);
}

bool RiffRecorder::loadJamAudio (const juce::File& fileA, const juce::File& fileB, bool hasA, bool hasB,
                                 double newBpm, int newNumerator, int newDenominator)
{
    activate();
    return JamPartFiles::loadJamAudio (model, commands, fileA, fileB, hasA, hasB, newBpm, newNumerator, newDenominator);
}

void RiffRecorder::setPartSourceName (int part, const juce::File& file, bool rawTake)
{
    if (! isValidPart (part))
        return;

    // A raw take does not become the part's source file, yet the part is marked as saved in both
    // cases.
    if (! rawTake)
        model.store.setSource (part, file);

    model.store.markSaved (part);
}

juce::File RiffRecorder::getPartSource (int part) const
{
    return isValidPart (part) ? model.store.getSource (part) : juce::File();
}

bool RiffRecorder::writePartWav (int part, const juce::File& file, bool rawTake)
{
    awaitClosedLoop();
    return JamPartFiles::writePartWav (model, commands, part, file, rawTake);
}

bool RiffRecorder::savePartWav (int part, const juce::File& file, bool rawTake)
{
    awaitClosedLoop();
    return JamPartFiles::savePartWav (model, commands, part, file, rawTake);
}

bool RiffRecorder::exportMix (const juce::File& file, double mixBpm, int mixNumerator, int mixDenominator)
{
    awaitClosedLoop();
    return JamMixBounce::exportMix (model, drumBlocks, commands, file, mixBpm, mixNumerator, mixDenominator);
}

//==============================================================================
// FIT and MATCH
bool RiffRecorder::trimSilence (int part)                     { return JamPartEdits::trimSilence (model, commands, part); }
bool RiffRecorder::detectTempo (double& found) const          { return JamPartEdits::detectTempo (model, commands, found); }
bool RiffRecorder::alignPartToBeat (int part, double beatBpm) { return JamPartEdits::alignPartToBeat (model, commands, part, beatBpm); }
bool RiffRecorder::stretchPartToBeats (int part)              { return JamPartEdits::stretchPartToBeats (model, commands, part); }
bool RiffRecorder::fitPart (int part, double& tempo)          { return JamPartEdits::fitPart (model, commands, part, tempo); }

bool RiffRecorder::copyPartAudio (int part, juce::HeapBlock<float>& left, juce::HeapBlock<float>& right,
                                  int& length, int& bars) const
{
    awaitClosedLoop();
    return JamPartEdits::copyPartAudio (model, commands, part, left, right, length, bars);
}

bool RiffRecorder::replacePartAudio (int part, const float* left, const float* right, int length, int bars)
{
    activate();
    return JamPartEdits::replacePartAudio (model, commands, part, left, right, length, bars);
}

bool RiffRecorder::prepareFit (int part, JamPartEdits::FitRequest& request) const
{
    // The request filled here is the one applyFit takes later, which lets the fitting be done
    // between two short steps.
    awaitClosedLoop();
    return JamPartEdits::prepareFit (model, commands, part, request);
}

bool RiffRecorder::applyFit (JamPartEdits::FitRequest& request, double tempo)
{
    return JamPartEdits::applyFit (model, commands, request, tempo);
}

//==============================================================================
// Getters
bool RiffRecorder::isRecording() const noexcept
{
    // Counts as recording from the count-in or the wait for a signal, before any audio has been
    // taken.
    return JamState::isAnyOf (getState(), { JamState::countingIn, JamState::waitingForSignal, JamState::recording });
}

bool RiffRecorder::isPlaying() const noexcept
{
    return JamState::isAnyOf (getState(), { JamState::playing, JamState::overdubbing });
}

bool RiffRecorder::isWaitingToDub() const noexcept
{
    return JamState::isAnyOf (getState(), { JamState::countingIn, JamState::waitingForSignal }) && model.takeLeadsToDub.load();
}

bool RiffRecorder::isRecordNextPending() const noexcept
{
    return model.recordNext.load() && JamState::isAnyOf (getState(), { JamState::countingIn, JamState::recording });
}

bool RiffRecorder::isPartArmed (int part) const noexcept     { return isValidPart (part) && model.store.part (part).armed.load(); }
bool RiffRecorder::isPartDrumsOn (int part) const noexcept   { return isValidPart (part) && model.drumsOn[(size_t) part].load(); }
// Part 1's drum switch is ignored unless two parts are in use, even if it was left on.
bool RiffRecorder::anyDrumsOn() const noexcept               { return model.drumsOn[0].load() || (model.twoParts.load() && model.drumsOn[1].load()); }
int RiffRecorder::getPartBars (int part) const noexcept      { return isValidPart (part) ? model.store.part (part).bars.load() : 1; }
int RiffRecorder::getPartStyle (int part) const noexcept     { return isValidPart (part) ? model.store.part (part).style.load() : 0; }

int RiffRecorder::getPartRecordedLength (int part) const noexcept
{
    return isValidPart (part) ? model.store.part (part).recordedLength.load() : 0;
}

int RiffRecorder::getPartLoopLength (int part) const noexcept
{
    return isValidPart (part) ? model.store.part (part).loopLength.load() : 0;
}

double RiffRecorder::getPartRecordedSeconds (int part) const noexcept
{
    const double rate = model.sampleRate.load();
    return rate > 0.0 ? getPartRecordedLength (part) / rate : 0.0;
}

float RiffRecorder::getPartFillFraction (int part) const noexcept
{
    const int recorded = getPartRecordedLength (part);
    const int loop = getPartLoopLength (part);

    if (recorded == 0 || loop == 0)
        return 1.0f;

    // The share of the loop covered by recorded audio: 72,000 samples in a loop of 96,000 gives
    // 0.75, and a longer recording gives 1. With no recording or no loop the result is 1 as well,
    // which avoids a division by zero.
    return juce::jlimit (0.0f, 1.0f, (float) juce::jmin (recorded, loop) / (float) loop);
}

juce::String RiffRecorder::getPartBeatJson (int part) const
{
    return isValidPart (part) && drumBlocks.getBeat (part) != nullptr ? drumBlocks.getBeat (part)->json : juce::String();
}

juce::String RiffRecorder::getPartBeatTitle (int part) const
{
    if (! isValidPart (part) || drumBlocks.getBeat (part) == nullptr)
        return {};

    const auto& title = drumBlocks.getBeat (part)->title;
    return title.isEmpty() ? juce::String ("Imported beat") : title;
}

int RiffRecorder::getPendingPart() const noexcept
{
    // A waiting dub is reported before a queued take, the same order in which cancelPending drops
    // them. -1 means nothing is pending.
    if (model.dubPending.load())
        return model.pendingDubPart.load();

    if (getState() == JamState::recording && model.recordNext.load())
        return model.recPart.load();

    return -1;
}

int RiffRecorder::getRecordTargetPart() const noexcept
{
    // Before a take that leads into a dub has begun, the target comes from the first entry of the
    // dub list instead of recPart.
    if (isWaitingToDub())
        return model.dubList[0].load();

    return model.recPart.load();
}

bool RiffRecorder::canUndoDub() const noexcept
{
    return model.store.isUndoAvailable() && model.store.hasUndoAudio() && ! isBusyState();
}

bool RiffRecorder::hasUnsavedAudio() const noexcept
{
    // An unsaved mark alone is not enough: at least one part must also hold a loop.
    return (model.partHasLoop (0) || model.partHasLoop (1)) && model.store.anyUnsaved();
}

bool RiffRecorder::hasSomethingToPlay() const noexcept
{
    // Drums are enough on their own, without any recorded loop.
    return model.firstPlayablePart() >= 0 || model.anyDrumsOn();
}

const float* RiffRecorder::getPartSamples (int part, int channel) const noexcept
{
    // Null also covers the time of a rate conversion, so callers must check for it. Otherwise the
    // result points at the store's own buffer and not at a copy, and any channel other than 0
    // gives the right side.
    if (! isValidPart (part) || isConverting())
        return nullptr;

    return channel == 0 ? model.store.part (part).left.get() : model.store.part (part).right.get();
}
