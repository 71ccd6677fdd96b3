/*
 * Records one take, layers one dub over it and plays the result, sharing the work between the
 * audio and message threads. A state atomic moves from idle through an optional count-in or wait
 * for signal to recording or dubbing, and back to idle. Recorded samples go into the record
 * buffers first; finaliseTake copies them to the take buffers, which leaves the record buffers
 * free to hold a dub layer. In a block, beginBlock sets the start offset, captureOutput stores the
 * input, render plays from that same offset, and capturePracticeTap fills the span that
 * captureOutput noted. Message-thread edits hold an EditScope, which keeps the audio calls out
 * meanwhile.
 */
#include "sources/AudioRecorder.h"
#include "app/ProfileStore.h"
#include "audio/Transport.h"
#include "platform/ChildPath.h"
#include "sources/LevelDb.h"
#include "sources/BandLimitedResampler.h"
#include "sources/RecorderBuffers.h"
#include "sources/RecorderTakeFiles.h"

#include <cmath>
#include <utility>

namespace
{
    // Keeps the buffer length within an int at any rate a device reports.
    constexpr double minDeviceRate = 8000.0;
    // At this rate 300 seconds make 230,400,000 samples, well below the int limit of
    // 2,147,483,647.
    constexpr double maxDeviceRate = 768000.0;
    // Bounds the sum of take and layer before the level gain is applied, so a sum of 2.0 at a gain
    // of 0.5 plays as 0.75, not 1.0.
    constexpr float playbackLimit = 1.5f;

    using Resampler = BandLimitedResampler;
}

//==============================================================================
AudioRecorder::AudioRecorder()
    : level (LevelDb::toGain (defaultLevelDb))
{
}

AudioRecorder::~AudioRecorder()
{
    // The conversion thread uses this object and its buffers, so it has to end before the members
    // are destroyed. Destroying a std::thread that is still joinable would also terminate the
    // program.
    if (conversion.joinable())
        conversion.join();
}

bool AudioRecorder::hasBuffers() const noexcept
{
    return ! noBuffers && buffers != nullptr;
}

//==============================================================================
void AudioRecorder::prepare (double sampleRate, int, int numChannels)
{
    // A conversion still running for the rate before ends first.
    if (conversion.joinable())
        conversion.join();

    // Waits without a limit, so the scope is not tested here: the buffers must be sized for the
    // device before prepare returns.
    EditScope scope (*this, true);

    // Stopping comes before the lengths are read below, because finalising a running recording is
    // what sets takeLength. Before the first successful prepare the capacity is 0 and there is
    // nothing to stop.
    if (capacity.load() > 0)
        stopRecordingLocked();

    const int takeSamples = takeLength.load();
    // A kept layer spans the whole take, with silence after the point where the dub was stopped,
    // while recorded counts only the samples captured. A layer stopped at 1,000 samples over a
    // take of 5,000 is therefore carried over as 5,000.
    const int recordSamples = dubLayerKept.load() ? takeSamples : recorded.load();

    channels.store (numChannels <= 0 ? 1 : juce::jlimit (1, 2, numChannels));

    const double oldRate = deviceRate.load();
    // A rate that is NaN or infinite becomes 0 and is then raised to the minimum of 8000, which
    // gives a capacity of 2,400,000 samples.
    const double newRate = juce::jlimit (minDeviceRate, maxDeviceRate, std::isfinite (sampleRate) ? sampleRate : 0.0);
    const int newCapacity = (int) (newRate * maxTakeSeconds);

    // An earlier allocation failure also leads here, so that a restart at the same rate tries
    // again.
    if (newRate != oldRate || newCapacity != capacity.load() || noBuffers || buffers == nullptr)
    {
        auto fresh = std::make_unique<RecorderBuffers>();

        if (! fresh->allocate (newCapacity))
        {
            // The old buffers, rate and capacity are left as they were. A later prepare can then
            // still convert the held take from the rate it was stored at.
            noBuffers = true;
            state.store (idle);
            return;
        }

        if (buffers != nullptr && juce::jmax (recordSamples, takeSamples) > 0)
        {
            // The audio thread passes the recorder by until the take is converted.
            std::shared_ptr<RecorderBuffers> from (std::move (buffers));
            auto* into = fresh.get();
            // Raised before the thread starts and before the scope ends, so the audio thread
            // cannot play the new buffers while they are still being filled.
            converting.store (true);
            // Assigning to a joinable std::thread terminates the program, which is why prepare
            // joins first. The lambda keeps the old buffers alive through its shared pointer. The
            // new ones are reached by a raw pointer, which stays valid because both prepare and
            // the destructor join before releasing them.
            conversion = std::thread ([this, from, into, recordSamples, takeSamples, oldRate, newRate, newCapacity]
            {
                into->resampleFrom (*from, recordSamples, takeSamples, oldRate, newRate, newCapacity);
                converting.store (false);
            });
        }

        buffers = std::move (fresh);
    }
    else
    {
        buffers->clearBeyond (recordSamples, takeSamples);
    }

    buffers->recordExtent = juce::jmax (Resampler::resampledLength (recordSamples, oldRate, newRate, newCapacity),
                                        Resampler::resampledLength (takeSamples, oldRate, newRate, newCapacity));
    buffers->takeExtent = Resampler::resampledLength (takeSamples, oldRate, newRate, newCapacity);

    noBuffers = false;
    deviceRate.store (newRate);
    capacity.store (newCapacity);
    // The lengths change to the new rate at once, although the conversion may still be writing the
    // samples. Until it clears the converting flag, the audio calls return early and a tested
    // EditScope declines.
    recorded.store (Resampler::resampledLength (recordSamples, oldRate, newRate, newCapacity));
    playPosition.store (0);
    takeLength.store (Resampler::resampledLength (takeSamples, oldRate, newRate, newCapacity));
    captureSpan.count = 0;
    state.store (idle);
    takeRate.store (newRate);
    ++generation;
}

//==============================================================================
// Audio thread

void AudioRecorder::beginBlock (Transport* transport, int numSamples) noexcept
{
    const AudioSuspension::Pass pass (edits.getSuspension());

    if (! pass || converting.load())
        return;

    blockStart = 0;
    // Tells captureOutput that blockStart belongs to this block, and render that the count-in has
    // already advanced. Without it the same quarter notes would be counted twice.
    countedThisBlock = true;

    if (state.load() == countingIn)
        tickCountIn (transport, numSamples);
}

// Counts the quarter notes that fall in this block and begins the capture on the one that finds a
// single beat remaining. Returns true only when that happened, with blockStart set to the sample
// of that quarter note.
bool AudioRecorder::tickCountIn (Transport* transport, int numSamples) noexcept
{
    if (state.load() != countingIn || numSamples <= 0 || transport == nullptr)
        return false;

    const double rate = deviceRate.load() > 0.0 ? deviceRate.load() : 48000.0;
    const double q = transport->getBpm() / (rate * 60.0);   // quarter notes per sample

    // Written as a negated comparison so that a NaN tempo is refused along with zero and negative
    // ones; q is a divisor below.
    if (! (q > 0.0))
        return false;

    // A quarter note falls on the sample nearest to it; the block covers
    // [p - q/2, p + n q - q/2), as the metronome's clicks do, so a count
    // lands on its click and each quarter note in exactly one block.
    const double p = transport->getPpqPosition();
    // At 120 BPM and 48000 Hz q is 1/24000. A block of 512 samples from position 3.99 ends near
    // 4.0113, so quarter note 4 falls inside it, and blockStart becomes 0.01 * 24000 = 240.
    const double end = p + numSamples * q - q * 0.5;

    for (double quarter = std::ceil (p - q * 0.5); quarter < end; quarter += 1.0)
    {
        const int before = countInRemaining.load();
        countInRemaining.store (juce::jmax (0, before - 1));

        if (before <= 1)
        {
            beginCapture();
            blockStart = juce::jlimit (0, numSamples - 1, (int) std::floor ((quarter - p) / q + 0.5));
            return true;
        }
    }

    return false;
}

// Turns a finished count-in or wait into a recording, or into a dub when startDub left dubPending
// set. The exchange uses the flag up, so it cannot turn a later recording into a dub.
void AudioRecorder::beginCapture() noexcept
{
    recorded.store (0);

    if (! dubPending.exchange (false))
    {
        state.store (recording);
        return;
    }

    if (takeLength.load() > 0)
    {
        playPosition.store (0);
        dubLimit = takeLength.load();
        state.store (dubbing);
    }
    else
    {
        state.store (idle);
    }
}

// Keeps the record buffers as the take's layer. It runs on the audio thread when the layer reaches
// the take's end, and under the editing lock when the dub is stopped by hand. Samples after an
// early stop are silent, because startDub cleared the buffers over the take's length.
void AudioRecorder::commitDub() noexcept
{
    if (dubLimit > 0)
    {
        recorded.store (juce::jmin (recorded.load(), dubLimit));
        dubLayerKept.store (true);
        takePresent.store (true);
        unsaved.store (true);
        ++dubCount;
    }

    state.store (idle);
}

void AudioRecorder::captureOutput (const float* const* input, int numChannels, int n) noexcept
{
    const AudioSuspension::Pass pass (edits.getSuspension());

    if (! pass || converting.load())
        return;

    if (! countedThisBlock)
        blockStart = 0;

    // Cleared before any early return, so that capturePracticeTap cannot write to the span of an
    // earlier block.
    captureSpan.count = 0;
    int s = state.load();

    if ((s != recording && s != dubbing && s != waitingForSignal)
        || input == nullptr || numChannels <= 0 || n <= 0 || input[0] == nullptr || buffers == nullptr)
        return;

    const float* left = input[0];
    // A mono input is stored on both sides, so the record buffers always hold a usable right
    // channel.
    const float* right = numChannels > 1 && input[1] != nullptr ? input[1] : left;
    int start = 0;

    if (countedThisBlock && (s == recording || s == dubbing))
        start = juce::jmin (n, blockStart);

    if (s == waitingForSignal)
    {
        // Looks for the first sample loud enough on either channel. If that is sample 100 of 512,
        // the capture begins there and keeps the remaining 412 samples of this block.
        while (start < n && juce::jmax (std::abs (left[start]), std::abs (right[start])) < signalThreshold)
            ++start;

        if (start == n)
            return;

        beginCapture();
        // render reads this offset, so in a dub the take starts playing at the same sample as the
        // layer.
        blockStart = start;
        // Read again because beginCapture decides between recording, dubbing and, when there is no
        // take to dub over, idle.
        s = state.load();
    }

    auto copy = [&] (int position, int count)
    {
        juce::FloatVectorOperations::copy (buffers->record[0] + position, left + start, count);
        juce::FloatVectorOperations::copy (buffers->record[1] + position, right + start, count);
        // The count is published after the samples are in place. The generation changes too, which
        // marks the content as different from what it was before this block.
        recorded.store (position + count);
        buffers->recordExtent = juce::jmax (buffers->recordExtent, position + count);
        ++generation;
    };

    const int position = recorded.load();

    if (s == dubbing)
    {
        // With a take of 1,000 samples and 900 already recorded, a full block of 512 adds only
        // 100, and the dub is then committed.
        const int room = dubLimit - position;

        if (room > 0)
            copy (position, juce::jmin (room, n - start));

        if (recorded.load() >= dubLimit)
        {
            commitDub();
            // commitDub has already set the state to idle, so render needs this flag to play the
            // last stretch of the take in the same block.
            dubEndedInBlock = true;
        }
    }
    else if (s == recording)
    {
        const int cap = capacity.load();
        const int room = cap - position;

        if (room > 0)
        {
            const int count = juce::jmin (room, n - start);
            copy (position, count);
            captureSpan = { position, start, count };
        }

        if (recorded.load() >= cap)
        {
            state.store (idle);
            // Copying up to five minutes of audio into the take is left to the message thread,
            // which picks this flag up in finishPendingTake or stopRecordingLocked. The span set
            // above stays valid, so the backing track for these last samples is still captured.
            takeEnded.store (true);
        }
    }
}

void AudioRecorder::render (float* const* out, int numChannels, int n, Transport* transport)
{
    const AudioSuspension::Pass pass (edits.getSuspension());

    if (! pass || converting.load())
        return;

    // Without beginBlock the count-in advances here; a capture that begins
    // now begins with the next block, whose capture has not run yet.
    const bool beganHere = ! countedThisBlock && tickCountIn (transport, n);
    // Taken before the early return below, so the flag never survives into a later block.
    const bool dubEnded = std::exchange (dubEndedInBlock, false);
    countedThisBlock = false;

    if (out == nullptr || numChannels <= 0 || n <= 0)
        return;

    const int s = state.load();

    if (s == playing)
    {
        playTake (out, numChannels, 0, n, dubLayerKept.load(), loopPlayback.load());
    }
    else if ((s == dubbing && ! beganHere) || dubEnded)
    {
        // The player hears the take while adding a layer, from where the layer
        // begins; in the block where the layer reaches the end of the take, up
        // to that end.
        const int start = juce::jmin (n, blockStart);
        playTake (out, numChannels, start, n - start, false, s == dubbing);
    }
}

// Mixes into the output instead of replacing it. The end of the take is tested before a sample is
// read, so a take that ends exactly with a block wraps or stops at the start of the next one.
void AudioRecorder::playTake (float* const* out, int numChannels, int offset, int count,
                              bool layered, bool wrap) noexcept
{
    const int length = takeLength.load();

    if (buffers == nullptr || length <= 0 || count <= 0)
        return;

    const bool stereo = channels.load() == 2;
    const float gain = level.load();

    const float* takeLeft = buffers->take[0];
    const float* takeRight = stereo ? buffers->take[1].get() : takeLeft;
    const float* layerLeft = buffers->record[0];
    const float* layerRight = stereo ? buffers->record[1].get() : layerLeft;
    float* outLeft = out[0] != nullptr ? out[0] + offset : nullptr;
    float* outRight = numChannels >= 2 && out[1] != nullptr ? out[1] + offset : nullptr;

    int position = playPosition.load();

    for (int i = 0; i < count; ++i)
    {
        if (position >= length)
        {
            if (! wrap)
            {
                // A dub that ended in this block also plays without wrapping, and its state must
                // not be touched here.
                if (state.load() == playing)
                    state.store (idle);

                break;
            }

            position = 0;
        }

        float l = takeLeft[position], r = takeRight[position];

        if (layered)
        {
            l += layerLeft[position];
            r += layerRight[position];
        }

        if (outLeft != nullptr)
            outLeft[i] += juce::jlimit (-playbackLimit, playbackLimit, l) * gain;

        if (outRight != nullptr)
            outRight[i] += juce::jlimit (-playbackLimit, playbackLimit, r) * gain;

        ++position;
    }

    playPosition.store (position);
}

void AudioRecorder::capturePracticeTap (const float* const* tap, int tapChannels, int n, bool tapFilled) noexcept
{
    const AudioSuspension::Pass pass (edits.getSuspension());

    if (! pass || converting.load())
        return;

    const auto span = captureSpan;
    captureSpan.count = 0;

    // The tap must cover the captured span: an offset of 240 with 272 samples needs a block of at
    // least 512.
    if (span.count <= 0 || buffers == nullptr || n < span.offset + span.count)
        return;

    float* mixLeft = buffers->mix[0] + span.position;
    float* mixRight = buffers->mix[1] + span.position;

    if (tapFilled && tap != nullptr && tapChannels > 0 && tap[0] != nullptr)
    {
        const float* right = tapChannels > 1 && tap[1] != nullptr ? tap[1] : tap[0];
        juce::FloatVectorOperations::copy (mixLeft, tap[0] + span.offset, span.count);
        juce::FloatVectorOperations::copy (mixRight, right + span.offset, span.count);
        practiceMixCaptured.store (true);
        ++generation;
    }
    else
    {
        // Writes silence where no backing track played; otherwise samples of an earlier take would
        // remain in the mix at this place.
        juce::FloatVectorOperations::clear (mixLeft, span.count);
        juce::FloatVectorOperations::clear (mixRight, span.count);
    }
}

//==============================================================================
// Message thread: recording

bool AudioRecorder::startRecording (int countInBeats, bool waitForSignal, const juce::String& song)
{
    if (! hasBuffers())
        return false;

    // Named first: it lists the recordings folders, which the audio thread
    // should not wait for.
    const auto name = nextTakeName (song);
    const EditScope scope (*this);

    // Checked again under the lock, since the first check ran without it and only avoids using up
    // a take number for nothing.
    if (! scope || ! hasBuffers())
        return false;

    const int s = state.load();

    if (s != idle && s != playing)
        return false;

    takeEnded.store (false);
    ++generation;
    playPosition.store (0);
    recorded.store (0);
    // The earlier take stops counting as present here, before any new sample arrives. Cancelling
    // the count-in therefore leaves no take.
    takePresent.store (false);
    dubLayerKept.store (false);
    practiceMixCaptured.store (false);
    dubPending.store (false);
    dubLimit = 0;
    dubCount.store (0);

    {
        const juce::ScopedLock sl (nameLock);
        songName = song;
        takeName = name;
    }

    countInRemaining.store (juce::jmax (0, countInBeats));
    state.store (countInBeats > 0 ? countingIn : (waitForSignal ? waitingForSignal : recording));
    return true;
}

bool AudioRecorder::startDub (int countInBeats, bool waitForSignal)
{
    const EditScope scope (*this);

    if (! scope || ! hasBuffers() || ! hasTake())
        return false;

    const int s = state.load();

    if (s != idle && s != playing)
        return false;

    state.store (idle);
    playPosition.store (0);
    // Frees the record buffers for the new layer. From here on the earlier layer is part of the
    // take and can no longer be undone.
    mergeDubLayer();

    unsavedBeforeDub = unsaved.load();
    ++generation;
    // The new layer may stop early, yet playback reads it over the whole take, so everything after
    // its end has to be silent.
    clearRecordBuffers (juce::jmin (capacity.load(), takeLength.load()));
    dubLimit = takeLength.load();
    dubPending.store (true);
    countInRemaining.store (juce::jmax (0, countInBeats));

    if (countInBeats > 0)
    {
        state.store (countingIn);
    }
    else if (waitForSignal)
    {
        state.store (waitingForSignal);
    }
    else
    {
        // No count-in or wait will call beginCapture, so its steps for a dub are done here.
        recorded.store (0);
        dubPending.store (false);
        state.store (dubbing);
    }

    return true;
}

// Callers must hold the editing lock and have checked hasBuffers, as the buffers are used here
// without a test.
void AudioRecorder::mergeDubLayer() noexcept
{
    if (! dubLayerKept.load())
        return;

    const int n = juce::jmin (capacity.load(), takeLength.load());
    buffers->mergeRecordIntoTake (n, playbackLimit);
    clearRecordBuffers (n);
    dubLayerKept.store (false);
    ++generation;
}

void AudioRecorder::clearRecordBuffers (int numSamples) noexcept
{
    if (buffers != nullptr)
        buffers->clearRecord (numSamples);
}

bool AudioRecorder::stopRecording()
{
    const EditScope scope (*this);

    if (! scope)
        return false;

    stopRecordingLocked();
    return true;
}

void AudioRecorder::stopRecordingLocked()
{
    // A take that reached the limit is already idle, so the state test below would pass it over.
    if (takeEnded.exchange (false))
    {
        finaliseTake();
        return;
    }

    const int s = state.load();

    if (s != countingIn && s != waitingForSignal && s != recording && s != dubbing)
        return;

    countInRemaining.store (0);

    if (s == recording || s == dubbing || ! dubPending.load())
    {
        dubPending.store (false);

        if (s == dubbing)
        {
            commitDub();
        }
        else
        {
            state.store (idle);
            // After a count-in or wait that captured nothing, recorded is 0 and this clears the
            // take.
            finaliseTake();
        }
    }
    else
    {
        // A dub that had not begun: the take stays as it was.
        dubPending.store (false);
        state.store (idle);
    }
}

void AudioRecorder::finaliseTake() noexcept
{
    ++generation;
    const int k = juce::jmin (capacity.load(), recorded.load());

    if (k > 0 && buffers != nullptr)
    {
        buffers->copyRecordToTake (k, channels.load() == 2);
        takeLength.store (k);
        playPosition.store (0);
        takePresent.store (true);
        unsaved.store (true);
        // The record buffers still hold the same samples as the take; marking them as a layer
        // would play them twice.
        dubLayerKept.store (false);
        dubCount.store (0);
    }
    else
    {
        clearTake();
    }
}

// Resets only lengths and flags. The samples stay in the buffers but are out of reach, since
// hasTake is now false.
void AudioRecorder::clearTake() noexcept
{
    takeLength.store (0);
    playPosition.store (0);
    takePresent.store (false);
    unsaved.store (false);
    dubLayerKept.store (false);
    practiceMixCaptured.store (false);
    dubCount.store (0);
}

bool AudioRecorder::finishPendingTake()
{
    // A plain read first, so that polling does not hold up the audio thread while nothing is
    // pending.
    if (! takeEnded.load())
        return false;

    const EditScope scope (*this);

    if (! scope)
        return false;

    if (takeEnded.exchange (false))
        finaliseTake();

    return hasTake();
}

bool AudioRecorder::restartTake()
{
    // The next name is found before the audio thread is held up.
    const int before = state.load();
    const bool takeRunning = before == recording
                          || ((before == countingIn || before == waitingForSignal) && ! dubPending.load());
    // A dropped dub keeps the take's name, so no number is used up for it.
    const auto name = takeRunning ? nextTakeName (getSongName()) : juce::String();

    const EditScope scope (*this);

    if (! scope)
        return false;

    takeEnded.store (false);
    // Read again under the lock, because the audio thread may have moved from counting in to
    // capturing since the first read.
    const int s = state.load();
    const bool waiting = s == countingIn || s == waitingForSignal;

    if (s == dubbing || (waiting && dubPending.load()))
    {
        dubPending.store (false);
        dubLimit = 0;
        countInRemaining.store (0);
        recorded.store (0);
        state.store (idle);
        ++generation;
        clearRecordBuffers (juce::jmin (capacity.load(), takeLength.load()));
    }
    else if (s == recording || waiting)
    {
        recorded.store (0);
        takePresent.store (false);
        dubLayerKept.store (false);
        practiceMixCaptured.store (false);
        dubCount.store (0);
        countInRemaining.store (0);
        dubPending.store (false);
        // A count-in is not repeated.
        state.store (s == waitingForSignal ? waitingForSignal : recording);

        const auto newName = name.isNotEmpty() ? name : nextTakeName (getSongName());
        const juce::ScopedLock sl (nameLock);
        takeName = newName;
    }

    return true;
}

bool AudioRecorder::undoDub()
{
    const EditScope scope (*this);

    if (! scope || ! canUndoDub())
        return false;

    ++generation;
    dubLayerKept.store (false);
    clearRecordBuffers (juce::jmin (capacity.load(), takeLength.load()));
    // Returns to the value startDub saved, so a take that was saved before the dub counts as saved
    // again.
    unsaved.store (unsavedBeforeDub);
    dubCount.store (juce::jmax (0, dubCount.load() - 1));
    return true;
}

bool AudioRecorder::discardTake()
{
    const EditScope scope (*this);

    if (! scope)
        return false;

    takeEnded.store (false);
    const int s = state.load();

    if (s == playing)
        state.store (idle);

    if (s == countingIn || s == waitingForSignal || s == recording || s == dubbing)
    {
        countInRemaining.store (0);
        dubPending.store (false);
        dubLimit = 0;
        state.store (idle);
        recorded.store (0);
    }

    ++generation;
    clearTake();
    return true;
}

//==============================================================================
// Message thread: playback

bool AudioRecorder::play()
{
    const EditScope scope (*this);

    if (! scope || ! hasBuffers())
        return false;

    const int s = state.load();

    if (s == countingIn || s == waitingForSignal || ! hasTake())
        return false;

    // A running dub is committed first, so its layer is heard in the playback.
    if (s == recording || s == dubbing)
        stopRecordingLocked();

    playPosition.store (0);
    state.store (playing);
    return true;
}

bool AudioRecorder::stopPlayback()
{
    const EditScope scope (*this);

    if (! scope)
        return false;

    const int s = state.load();

    // A running dub keeps its place in the take.
    if (s == playing)
        state.store (idle);

    if (s == playing || s == idle)
        playPosition.store (0);

    return true;
}

void AudioRecorder::setLevelDb (float dB)
{
    level.store (LevelDb::toGain (dB));
}

float AudioRecorder::getLevelDb() const
{
    const float g = level.load();
    // The logarithm of a zero gain is minus infinity, so silence reports the minimum. A gain of
    // 0.5 gives about -6.02 dB.
    return g > 0.0f ? juce::jmax (LevelDb::minDb, 20.0f * std::log10 (g)) : LevelDb::minDb;
}

//==============================================================================
// Reads

double AudioRecorder::getPlaySeconds() const
{
    const double rate = takeRate.load();
    return state.load() == playing && rate > 0.0 ? playPosition.load() / rate : 0.0;
}

double AudioRecorder::getRecordSeconds() const
{
    const int s = state.load();
    const double rate = takeRate.load();
    return (s == recording || s == dubbing) && rate > 0.0 ? recorded.load() / rate : 0.0;
}

double AudioRecorder::getTakeSeconds() const
{
    const double rate = takeRate.load();
    return rate > 0.0 ? takeLength.load() / rate : 0.0;
}

bool AudioRecorder::hasTake() const noexcept
{
    return takePresent.load() && takeLength.load() > 0;
}

bool AudioRecorder::hasDubLayer() const noexcept        { return hasTake() && dubLayerKept.load(); }
bool AudioRecorder::hasPracticeMix() const noexcept     { return hasTake() && practiceMixCaptured.load(); }
bool AudioRecorder::hasUnsavedChanges() const noexcept  { return hasTake() && unsaved.load(); }

bool AudioRecorder::canUndoDub() const noexcept
{
    const int s = state.load();
    return hasDubLayer() && (s == idle || s == playing);
}

void AudioRecorder::setTakeName (const juce::String& name)
{
    const juce::ScopedLock sl (nameLock);
    takeName = name;
}

juce::String AudioRecorder::getTakeName() const
{
    const juce::ScopedLock sl (nameLock);
    return takeName;
}

juce::String AudioRecorder::getSongName() const
{
    const juce::ScopedLock sl (nameLock);
    return songName;
}

//==============================================================================
// Message thread: take files

bool AudioRecorder::loadTake (const juce::File& file, juce::AudioFormatManager* formats)
{
    return RecorderTakeFiles::loadTake (*this, file, formats);
}

juce::Result AudioRecorder::writeTakeWav (const juce::File& file, int kind)
{
    return RecorderTakeFiles::writeTakeWav (*this, file, kind);
}

juce::String AudioRecorder::nextTakeName (const juce::String& song)
{
    // The folder is looked up before the name lock is taken, which keeps that work outside the
    // lock.
    const auto folder = recordingsFolder();
    const juce::ScopedLock sl (nameLock);
    return takeNames.next (song, folder);
}

juce::File AudioRecorder::recordingsFolder()
{
    return mediaSubfolder ("Recordings");
}

juce::File AudioRecorder::songRecordingsFolder (const juce::String& song)
{
    const auto safe = TakeNames::safeSongName (song);
    const auto folder = safe.isEmpty() ? juce::File() : ChildPath::make (recordingsFolder(), safe);
    // Also covers ChildPath::make returning an empty File, so callers get the Recordings folder
    // instead of an empty path.
    return folder != juce::File() ? folder : recordingsFolder();
}

juce::File AudioRecorder::stillCurrentTakeFile (const juce::File& current)
{
    return current.existsAsFile() ? current : juce::File();
}
