/*
 * Loads a whole audio file on a background thread and plays it from memory in the audio callback.
 * load cancels the job in flight, publishes an empty track and starts runJob, which leaves its
 * result in a shared JobState and then sets done. pollLoad has to be called regularly: it joins
 * the finished thread and puts the track in pendingTrack. render takes it from there and gives
 * back the one it replaces through retiredTrack, for the message thread to free. Resamplers travel
 * the same way, while seek, loop and gain cross the threads as atomics.
 */
#include "sources/PracticePlayer.h"
#include "audio/ExtraAudioFormats.h"
#include "audio/DecodedSamples.h"
#include "sources/TakeFile.h"
#include "sources/TrackRenderer.h"
#include <cmath>

namespace
{
const char* const unreadableText = "Could not read this audio file. Relink a WAV or another supported audio file.";
const char* const tooLongText = "This file is too long. Import a track under 20 minutes (64 million samples).";
const char* const undecodableText = "The audio file could not be decoded.";
const char* const noMemoryText = "Not enough memory to load this track.";
const char* const cannotStartText = "Could not start loading this track. Close other programs and try again.";

constexpr juce::int64 maxTrackSamples = 64000000;
// Seconds a compressed file may end before its stated length without
// counting as cut off (its last frame, the encoder's padding).
constexpr double cutTolerance = 0.05;
constexpr double maxTrackSeconds = 20.0 * 60.0;

// Holds a reservation of the memory budget for the lifetime of a job's buffers.
class BudgetReservation
{
public:
    BudgetReservation (PracticePlayer::MemoryBudget& b, juce::int64 bytesToReserve)
        : budget (b), bytes (bytesToReserve), held (budget.tryReserve (bytes)) {}

    ~BudgetReservation()
    {
        // A refused reservation added nothing, so releasing it would take away bytes that other
        // jobs still hold.
        if (held)
            budget.release (bytes);
    }

    bool isHeld() const { return held; }

private:
    // The order of these members matters: held is initialised last, by a call that uses the two
    // before it.
    PracticePlayer::MemoryBudget& budget;
    const juce::int64 bytes;
    const bool held;
};

juce::String cutOffNotice (double heldSeconds)
{
    // Rounds down so as not to claim more than was read, though less than a second shows as 0:01.
    // 125.9 s becomes 125 and reads 2:05.
    const auto seconds = juce::jmax (1, (int) std::floor (heldSeconds));
    return "This file is cut off: only the first " + juce::String (seconds / 60) + ":"
           + juce::String (seconds % 60).paddedLeft ('0', 2) + " of it could be read.";
}
}

//==============================================================================
PracticePlayer::MemoryBudget::MemoryBudget (juce::int64 limitBytes) : limit (limitBytes) {}

bool PracticePlayer::MemoryBudget::tryReserve (juce::int64 bytes)
{
    auto current = reserved.load();

    for (;;)
    {
        if (bytes < 0 || current + bytes > limit)
            return false;

        // A failed exchange reloads current with the value now stored, so the limit is checked
        // again before the next try.
        if (reserved.compare_exchange_weak (current, current + bytes))
            return true;
    }
}

void PracticePlayer::MemoryBudget::release (juce::int64 bytes)
{
    reserved.fetch_sub (bytes);
}

juce::int64 PracticePlayer::MemoryBudget::defaultLimit()
{
    // Widened before multiplying, since the byte count of 2048 MB no longer fits an int.
    const auto ram = (juce::int64) juce::SystemStats::getMemorySizeInMegabytes() * 1024 * 1024;
    const juce::int64 cap = (juce::int64) 3 * 1024 * 1024 * 1024;
    return ram > 0 ? juce::jmin (ram / 4, cap) : cap;
}

//==============================================================================
PracticePlayer::PracticePlayer (ReaderFactory factory, juce::int64 memoryBudgetBytes)
    : readerFactory (factory ? std::move (factory)
                             : makeReaderFactory (registerAudioFormats)),
      memoryBudget (std::make_shared<MemoryBudget> (memoryBudgetBytes > 0 ? memoryBudgetBytes
                                                                           : MemoryBudget::defaultLimit()))
{
}

PracticePlayer::~PracticePlayer()
{
    // A cancelled job stops within one chunk of work; retiredJobs waits for it
    // (bounded) as it goes. The job holds its own shares of everything it touches.
    cancelLoad();
    // The mailboxes and current pointers own what they point to. render must no longer be running
    // here, as currentTrack and currentResampler are deleted without any hand-over.
    delete pendingTrack.exchange (nullptr);
    delete retiredTrack.exchange (nullptr);
    delete currentTrack;
    currentTrack = nullptr;
    delete pendingResampler.exchange (nullptr);
    delete retiredResampler.exchange (nullptr);
    delete currentResampler;
    currentResampler = nullptr;
}

PracticePlayer::ReaderFactory PracticePlayer::makeReaderFactory (std::function<void (juce::AudioFormatManager&)> registerFormats)
{
    // Captures the function by copy, so the factory can be passed to threads that outlive the
    // caller.
    return [registerFormats] (const juce::File& file) -> std::unique_ptr<juce::AudioFormatReader>
    {
        // A manager per call: loader threads never share one.
        juce::AudioFormatManager manager;

        if (registerFormats)
            registerFormats (manager);

        return std::unique_ptr<juce::AudioFormatReader> (manager.createReaderFor (file));
    };
}

//==============================================================================
void PracticePlayer::load (const juce::File& file, double tempoRatio, int keySemitones)
{
    playing.store (false);
    cancelLoad();
    retiredJobs.reap();

    lastError = {};
    loadNotice = {};
    duration.store (0.0);
    position.store (0.0);
    // Left pending on purpose: render takes no seek while its track is empty, so isSeekPending
    // stays true until the new track is in place. A seek made during loading simply replaces this
    // one.
    seekRequest.store (0.0);

    // Also makes the audio thread give up the old track, so its samples can be freed while the new
    // file is still loading.
    publishEmptyTrack();
    loading = true;

    LoadRequest request { file, tempoRatio, keySemitones };

    // A retired thread may still hold its buffers. With three of them waiting, the request is
    // parked for pollLoad to start later, and another load replaces it through cancelLoad.
    if (retiredJobs.size() < maxRetiredJobs)
    {
        if (! startJob (request))
        {
            loading = false;
            lastError = cannotStartText;
        }
    }
    else
    {
        pendingRequest = std::make_unique<LoadRequest> (std::move (request));
    }
}

// Returns true once when a load ends, whether it succeeded or failed, and false otherwise.
bool PracticePlayer::pollLoad()
{
    // Runs even when nothing is loading, because render may give objects back and the device rate
    // may change at any time.
    freeRetiredTrack();
    retiredJobs.reap();
    updateResampler();

    if (! loading)
        return false;

    if (pendingRequest != nullptr && retiredJobs.size() < maxRetiredJobs)
    {
        auto request = std::move (pendingRequest);

        if (! startJob (*request))
        {
            loading = false;
            lastError = cannotStartText;
            return true;
        }
    }

    if (currentJob == nullptr || ! currentJob->state->done.load())
        return false;

    // The thread has nothing left to do after setting done, so this wait is short. Destroying a
    // std::thread that is still joinable would end the program.
    if (currentJob->thread.joinable())
        currentJob->thread.join();

    auto result = std::move (currentJob->state->result);
    loading = false;
    currentJob.reset();

    if (result == nullptr)
        return true;

    lastError = result->error;
    loadNotice = result->cutOff ? cutOffNotice (result->durationSeconds) : juce::String();
    duration.store (result->durationSeconds);

    // The resampler goes first, so the track plays from its first block.
    if (result->audio.getNumSamples() > 0)
    {
        publishedRate = result->sampleRate;
        updateResampler();
    }

    // The exchange returns a track the audio thread has not collected, often the empty one from
    // load, which is still ours to delete. An error track is published too and plays as silence.
    delete pendingTrack.exchange (result.release());
    return true;
}

void PracticePlayer::updateResampler()
{
    delete retiredResampler.exchange (nullptr);

    if (publishedRate <= 0.0)
        return;

    // Source samples per device sample: a 44100 Hz track on a 48000 Hz device gives 0.91875.
    const double step = publishedRate / sharedDeviceRate.load();

    // Equal rates need no resampler, and a device rate of zero gives a step that is not finite.
    // resamplerStep survives a spell at equal rates, as does the audio thread's resampler, so
    // returning to the earlier rate builds nothing.
    if (step == 1.0 || step == resamplerStep || ! std::isfinite (step))
        return;

    delete pendingResampler.exchange (new BandLimitedResampler (step));
    resamplerStep = step;
}

void PracticePlayer::unload()
{
    playing.store (false);
    cancelLoad();
    retiredJobs.reap();
    loading = false;
    lastError = {};
    loadNotice = {};
    duration.store (0.0);
    position.store (0.0);
    seekRequest.store (0.0);
    publishEmptyTrack();
    // render accepts no new track while retiredTrack is occupied, so emptying it lets the empty
    // track through.
    freeRetiredTrack();
}

void PracticePlayer::cancelLoad()
{
    pendingRequest.reset();

    if (currentJob != nullptr)
    {
        auto job = std::move (currentJob);
        job->state->cancel.store (true);
        // This pointer refers to done but shares ownership of the whole JobState, so the flag
        // stays valid for as long as the retired thread is watched.
        retiredJobs.add (std::move (job->thread), std::shared_ptr<const std::atomic<bool>> (job->state, &job->state->done));
    }
}

bool PracticePlayer::startJob (const LoadRequest& request)
{
    try
    {
        auto job = std::make_unique<Job>();
        job->state = std::make_shared<JobState>();
        // The thread gets copies and shared pointers, and no pointer to the player, so a job that
        // is slow to stop can outlive it.
        job->thread = std::thread (&PracticePlayer::runJob, job->state, request, readerFactory, memoryBudget);
        currentJob = std::move (job);
        return true;
    }
    catch (...)
    {
        return false;
    }
}

void PracticePlayer::publishEmptyTrack()
{
    // Goes through the mailbox because currentTrack belongs to the audio thread. Without samples,
    // render returns before touching the output.
    delete pendingTrack.exchange (new DecodedTrack());
}

void PracticePlayer::freeRetiredTrack()
{
    delete retiredTrack.exchange (nullptr);
}

void PracticePlayer::runJob (std::shared_ptr<JobState> state, LoadRequest request, ReaderFactory factory,
                             std::shared_ptr<MemoryBudget> budget)
{
    // An exception that leaves a thread function ends the program, so each one is turned into an
    // error track, or a null result if building that fails as well.
    try
    {
        state->result = decodeAndRender (request.file, request.tempoRatio, request.keySemitones,
                                         state->cancel, factory, *budget);
    }
    catch (...)
    {
        try
        {
            auto track = std::make_unique<DecodedTrack>();
            track->error = noMemoryText;
            state->result = std::move (track);
        }
        catch (...)
        {
            state->result.reset();
        }
    }

    // Must come last on every path: pollLoad reads result as soon as it sees done, without a lock.
    state->done.store (true);
}

// The checks run before the large allocation and the decoding, so a refused file costs little.
// Samples are moved into the track only at the very end, so a track with an error text has none.
std::unique_ptr<DecodedTrack> PracticePlayer::decodeAndRender (const juce::File& file, double tempoRatio, int keySemitones,
                                                               const std::atomic<bool>& cancel,
                                                               const ReaderFactory& factory,
                                                               MemoryBudget& budget)
{
    auto track = std::make_unique<DecodedTrack>();
    auto reader = factory ? factory (file) : nullptr;

    // The formats refuse the layouts their readers cannot read safely.
    if (reader == nullptr || reader->lengthInSamples < 1 || reader->sampleRate <= 0.0 || reader->numChannels < 1)
    {
        track->error = unreadableText;
        return track;
    }

    // A WAV or AIFF file is as long as its bytes hold, whatever its header says.
    const auto stated = reader->lengthInSamples;
    auto n = juce::jmax ((juce::int64) 0, juce::jmin (stated, TakeFile::readableLength (*reader)));

    if (n < 1)
    {
        track->error = unreadableText;
        return track;
    }

    // At 48 kHz the time limit is reached first, at 57.6 million samples; above about 53.3 kHz the
    // sample limit is. Either way n fits the int casts below.
    if ((double) n > reader->sampleRate * maxTrackSeconds || n > maxTrackSamples)
    {
        track->error = tooLongText;
        return track;
    }

    // Declared before audio, so that on an early return the buffer is freed before its bytes are
    // given back. The reservation covers the job, not the finished track.
    BudgetReservation reservation (budget, TrackRenderer::peakBytes (n, tempoRatio, keySemitones));

    if (! reservation.isHeld())
    {
        track->error = noMemoryText;
        return track;
    }

    juce::AudioBuffer<float> audio (2, (int) n);

    // Works in chunks so that a cancel is noticed between them. With n = 40000 they are 16384,
    // 16384 and 7232 samples.
    for (juce::int64 start = 0; start < n; start += readChunkSamples)
    {
        if (cancel.load())
            return nullptr;

        const auto count = (int) juce::jmin ((juce::int64) readChunkSamples, n - start);

        if (! reader->read (&audio, (int) start, count, start, true, true))
        {
            track->error = undecodableText;
            return track;
        }

        DecodedSamples::cleanFrames (audio.getWritePointer (0, (int) start), audio.getWritePointer (1, (int) start), count);
    }

    // A compressed file is as long as its frames reached.
    auto held = n;
    auto statedLength = stated;

    // Readers without a DecodeReport give null here, and n stands as it is.
    if (const auto* report = dynamic_cast<const DecodeReport*> (reader.get()))
    {
        statedLength = juce::jmax (stated, report->getStatedLength());
        track->cutOff = report->endsCutShort();

        const auto delivered = report->getDeliveredEnd();

        // Refused only when nothing of it decodes.
        if (delivered <= 0)
        {
            track->error = unreadableText;
            return track;
        }

        // A last frame a little short of the stated length is no cut.
        if (delivered < n - (juce::int64) (reader->sampleRate * cutTolerance))
            held = juce::jmin (held, delivered);
    }

    if (held < n)
    {
        n = held;
        // Keeps the decoded samples and the existing allocation, so trimming needs no second large
        // buffer.
        audio.setSize (2, (int) n, true, false, true);
    }

    // The tolerance applies only when the report states more than the reader did. A shortfall
    // against the reader's own length counts from the first sample.
    if (n < statedLength - (statedLength > stated ? (juce::int64) (reader->sampleRate * cutTolerance) : 0))
        track->cutSeconds = (double) (statedLength - n) / reader->sampleRate;

    track->cutOff = track->cutOff || track->cutSeconds > 0.0;

    track->sampleRate = reader->sampleRate;
    // Measured before render stretches the audio, so it is the length of the source file.
    track->durationSeconds = (double) n / reader->sampleRate;
    track->tempoRatio = TrackRenderer::clampTempoRatio (tempoRatio);
    reader.reset();

    if (! TrackRenderer::render (audio, track->sampleRate, track->tempoRatio, keySemitones, cancel))
        return nullptr;

    track->audio = std::move (audio);
    return track;
}

//==============================================================================
void PracticePlayer::setLoop (double startSeconds, double endSeconds, bool enabled)
{
    loopEnabled.store (false);
    // A comparison rather than jmax, so that NaN becomes 0 along with the negative values.
    const auto start = startSeconds > 0.0 ? startSeconds : 0.0;
    const auto end = endSeconds > 0.0 ? endSeconds : 0.0;
    loopStart.store (start);
    loopEnd.store (end);
    loopEnabled.store (enabled && start < end);
}

void PracticePlayer::prepare (double sampleRate, int blockSize, int numChannels)
{
    deviceRate = sampleRate;
    // A second copy for updateResampler on the message thread; a changed rate gets its resampler
    // at the next pollLoad.
    sharedDeviceRate.store (sampleRate);
    const int channels = juce::jlimit (1, 2, numChannels);
    const int length = juce::jmax (1, blockSize);

    if (tap.getNumChannels() != channels || tap.getNumSamples() != length)
        tap.setSize (channels, length);

    tap.clear();
    tapClear = true;
    tapFilled.store (false);
}

void PracticePlayer::render (float* const* channels, int numChannels, int numSamples, Transport*)
{
    // Reset before the early returns, so that a block without playback is not taken for a filled
    // one.
    tapFilled.store (false);

    if (! tapClear)
    {
        tap.clear();
        tapClear = true;
    }

    // Hand-over: a new track is taken only once the message thread has freed
    // the one retired before; the audio thread never allocates or frees.
    if (retiredTrack.load() == nullptr)
    {
        if (auto* next = pendingTrack.exchange (nullptr))
        {
            // Only this thread fills retiredTrack and it was just seen empty, so the store cannot
            // lose a track.
            retiredTrack.store (currentTrack);
            currentTrack = next;
            playPosition = 0.0;
        }
    }

    if (retiredResampler.load() == nullptr)
    {
        if (auto* next = pendingResampler.exchange (nullptr))
        {
            retiredResampler.store (currentResampler);
            currentResampler = next;
        }
    }

    if (currentTrack == nullptr || currentTrack->audio.getNumSamples() == 0 || channels == nullptr)
        return;

    const auto& track = *currentTrack;
    const double rate = track.sampleRate;
    const double ratio = track.tempoRatio;
    const int len = track.audio.getNumSamples();
    // Converts source seconds to a sample of the stretched audio: at 44100 Hz and ratio 0.5,
    // second 10 is sample 882000.
    const auto toRendered = [rate, ratio] (double seconds) { return seconds * rate / ratio; };

    // Takes and clears the request in one step, so a seek arriving at the same moment is not lost.
    // Negative means none.
    const auto seekTo = seekRequest.exchange (-1.0);

    if (seekTo >= 0.0)
        playPosition = toRendered (juce::jmin (track.durationSeconds, seekTo));

    // Both ends are held within the audio, so a loop wholly past the end shrinks to a == b and is
    // ignored.
    const double a = juce::jlimit (0.0, (double) len, toRendered (loopStart.load()));
    const double b = juce::jlimit (0.0, (double) len, toRendered (loopEnd.load()));
    const bool loopActive = loopEnabled.load() && a < b;

    if (playing.load())
    {
        const double step = rate / deviceRate;
        const float level = gain.load();
        const float* left = track.audio.getReadPointer (0);
        const float* right = track.audio.getReadPointer (track.audio.getNumChannels() > 1 ? 1 : 0);
        const int tapChannels = tap.getNumChannels();
        const int tapLength = tap.getNumSamples();
        bool filled = false;
        // At another rate than the device's the track is read through the
        // resampler made for the two; until the message thread has made one
        // for a new device rate, the block stays silent.
        const bool sameRate = step == 1.0;
        // Exact comparison works because updateResampler divides the same two rates.
        const auto* resampler = currentResampler != nullptr && currentResampler->getStep() == step ? currentResampler
                                                                                                 : nullptr;

        for (int i = 0; i < numSamples; ++i)
        {
            // Keeps the overshoot, so the loop does not drift: with a = 1000 and b = 1500,
            // position 1500.5 becomes 1000.5. A position before a jumps to a.
            if (loopActive && (playPosition >= b || playPosition < a))
                playPosition = a + std::fmod (juce::jmax (playPosition - a, 0.0), b - a);

            if (playPosition >= len)
            {
                playing.store (false);
                break;
            }

            float frame[2] = { 0.0f, 0.0f };

            if (sameRate)
            {
                // A seek may land between two samples.
                const int idx = (int) playPosition;
                // The last sample is blended with itself, so nothing past the buffer is read.
                const int next = juce::jmin (idx + 1, len - 1);
                const auto f = (float) (playPosition - idx);
                frame[0] = left[idx] + (left[next] - left[idx]) * f;
                frame[1] = right[idx] + (right[next] - right[idx]) * f;
            }
            else if (resampler != nullptr)
            {
                resampler->readAt (left, right, len, playPosition, frame[0], frame[1]);
            }

            for (int j = 0; j < numChannels; ++j)
            {
                if (channels[j] == nullptr)
                    continue;

                // Nothing beyond full scale joins the mix or the recorder's take.
                const float value = juce::jlimit (-1.0f, 1.0f, frame[j == 0 ? 0 : 1] * level);
                channels[j][i] += value;

                if (j < tapChannels && i < tapLength)
                {
                    tap.setSample (j, i, value);
                    tapClear = false;
                }
            }

            filled = true;
            // Advances through silence too, so a late resampler does not delay the track.
            playPosition += step;
        }

        tapFilled.store (filled);
    }

    // The inverse of toRendered, updated while paused as well, so a seek shows at once. The last
    // step may pass the end, hence the limit.
    position.store (juce::jmin (ratio * playPosition / rate, track.durationSeconds));
}

PracticePlayer::Tap PracticePlayer::getTap() const
{
    // Points into the live tap, so the contents last only until the next render or prepare.
    return { tap.getArrayOfReadPointers(), tap.getNumChannels(), tap.getNumSamples(), tapFilled.load() };
}
