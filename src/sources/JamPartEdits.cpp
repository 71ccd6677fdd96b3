/*
 * Edits a part on a private copy and swaps the result into the engine. copyPart fills a Take under
 * the hand-over's read, the steps trim, lineUp and stretchToBeats work on that Take without the
 * engine, and commit puts it in place as a command. FIT splits this into prepareFit, runFit and
 * applyFit, with the request carrying the copies, the grid and the store's generation between
 * them. The other edits go through the sequence in one call, while detectTempo and copyPartAudio
 * only read.
 */
#include "sources/JamPartEdits.h"
#include "app/Diagnostics.h"
#include "sources/LoopStretch.h"
#include "sources/JamCommandHandover.h"
#include "sources/JamLooperModel.h"
#include "sources/TempoDetection.h"
#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
    // On the message thread the stretch keeps the watchdog fed.
    bool feedWatchdog()
    {
        // The result means "carry on", so a stretch using this callback is not cancelled by it.
        Diagnostics::heartbeat();
        return true;
    }
}

//==============================================================================
bool JamPartEdits::Take::allocate (int samples)
{
    // Both stay 0 when the allocation fails, so the Take then reads as empty.
    length = 0;
    capacity = 0;

    if (samples <= 0)
        return false;

    left.calloc ((size_t) samples);
    right.calloc ((size_t) samples);

    if (left == nullptr || right == nullptr)
    {
        left.free();
        right.free();
        return false;
    }

    capacity = samples;
    return true;
}

//==============================================================================
// The steps
JamPartEdits::Trim JamPartEdits::trim (Take& take)
{
    // First and last sample at which either channel reaches the threshold. Judging the channels
    // together cuts both at the same place and keeps them in step.
    int first = -1, last = -1;

    for (int i = 0; i < take.length; ++i)
    {
        if (std::max (std::abs (take.left[i]), std::abs (take.right[i])) >= silenceThreshold)
        {
            if (first < 0)
                first = i;

            last = i;
        }
    }

    if (first < 0)
        return Trim::silent;

    if (first == 0 && last == take.length - 1)
        return Trim::unchanged;

    // With 1000 samples and sound from 100 to 899, 800 are kept and the last 200 become zero.
    const int kept = last - first + 1;

    // The source and target ranges can overlap, hence memmove. The old tail is zeroed because the
    // loop may run past the shortened recording and would otherwise repeat its end.
    for (auto* channel : { take.left.get(), take.right.get() })
    {
        std::memmove (channel, channel + first, sizeof (float) * (size_t) kept);
        std::fill (channel + kept, channel + take.length, 0.0f);
    }

    take.length = kept;
    return Trim::cut;
}

// Moves the detected grid offset to the start of the take by rotating it: what came before goes to
// the end, so no audio is lost and the length stays the same. False leaves the take as it was.
bool JamPartEdits::lineUp (Take& take, const Grid& grid, double bpm)
{
    // Needs half a second of audio, 24000 samples at 48 kHz. The negated comparison also refuses a
    // tempo that is not a number.
    if (take.left == nullptr || take.length < (int) (0.5 * grid.sampleRate) || ! (bpm >= TempoDetection::minBpm))
        return false;

    const auto envelope = TempoDetection::onsetEnvelope (take.left, take.right, take.length, grid.sampleRate);
    const int offset = TempoDetection::beatGridOffset (envelope, bpm, grid.quarterBeatsPerBar);

    if (offset < 0)
        return false;

    // The offset counts envelope hops, so 10 with a hop of 512 is 5120 samples. The cap keeps the
    // rotation point inside the take.
    const int shift = (int) std::min ((long long) offset * envelope.hop, (long long) take.length - 1);

    if (shift > 0)
        for (auto* channel : { take.left.get(), take.right.get() })
            std::rotate (channel, channel + shift, channel + take.length);

    return true;
}

// Stretches or squeezes the take to the nearest whole number of beats at the grid's tempo. The
// take is replaced only after the stretch has succeeded, so a cancelled or failed one leaves it
// untouched.
bool JamPartEdits::stretchToBeats (Take& take, const Grid& grid, const std::function<bool()>& keepGoing)
{
    if (take.left == nullptr || take.length <= 0 || ! (grid.sampleRate > 0.0))
        return false;

    const double beatSeconds = 60.0 / std::max (grid.bpm, 1.0);
    // At 120 BPM and 48 kHz a take of 100000 samples lasts 4.17 beats, which rounds to 4 and gives
    // a target of 96000. Even a very short take gets one beat, and a long one no more than the
    // longest part's worth.
    const auto beats = juce::jlimit (1L, (long) (JamLooperModel::maxBars * std::max (1, grid.quarterBeatsPerBar)),
                                     std::lround (take.length / grid.sampleRate / beatSeconds));
    const int target = juce::jlimit (1, std::max (1, take.capacity), (int) std::lround (beats * beatSeconds * grid.sampleRate));

    if (target == take.length)
        return true;

    Take stretched;

    // Allocated at the take's full capacity, not at the target length, because commit refuses
    // buffers whose capacity differs from the engine's.
    if (! stretched.allocate (take.capacity)
        || ! LoopStretch::timeStretch (take.left, take.right, take.length, stretched.left, stretched.right, target, keepGoing))
        return false;

    stretched.length = target;
    take = std::move (stretched);
    return true;
}

//==============================================================================
// FIT
bool JamPartEdits::prepareFit (const JamLooperModel& engine, const JamCommandHandover& commands, int part,
                               FitRequest& request)
{
    if (! JamLooperModel::isValidPart (part) || ! isStoppedOrPaused (engine))
        return false;

    request.part = part;
    request.grid = gridOf (engine);
    // Read before the audio is copied, so a generation change from here on makes applyFit refuse
    // the result.
    request.generation = engine.store.getGeneration();

    if (! copyPart (engine, commands, part, request.take, request.grid.capacity))
        return false;

    const int other = 1 - part;
    const int otherLength = engine.store.part (other).recordedLength.load();

    // Only worth having from 1.5 seconds up, 72000 samples at 48 kHz. This copy is never
    // committed, so its buffers need just its own length.
    if (otherLength >= (int) (1.5 * request.grid.sampleRate))
        copyPart (engine, commands, other, request.other, otherLength);   // only a fallback: its failure costs nothing

    return true;
}

// Works on the request alone, in a fixed order: trim, find the tempo, line up, stretch. The tempo
// comes from the take, failing that from a longer other part, and failing that from the grid,
// clamped to the detector's range. The caller's tempo stays 0 unless everything succeeds.
bool JamPartEdits::runFit (FitRequest& request, double& tempo, const std::function<bool()>& keepGoing)
{
    tempo = 0.0;
    auto& take = request.take;
    auto& grid = request.grid;

    if (take.left == nullptr || trim (take) == Trim::silent)
        return false;

    double found = 0.0;

    if (! TempoDetection::detectTempoOf (take.left, take.right, take.length, grid.sampleRate, found))
    {
        // The longer of the two parts (A on a tie), which is only news when it is the other one.
        const auto& other = request.other;
        // The take's length is the one left after trimming, so silence cut from it does not count.
        const bool otherIsLonger = request.part == 0 ? other.length > take.length : other.length >= take.length;

        if (! (otherIsLonger && other.left != nullptr
               && TempoDetection::detectTempoOf (other.left, other.right, other.length, grid.sampleRate, found)))
            found = juce::jlimit (TempoDetection::minBpm, TempoDetection::maxBpm, grid.bpm);
    }

    // Set before the stretch, which takes its beat length from the grid.
    grid.bpm = found;
    lineUp (take, grid, found);   // too short to line up is still fitted

    if (! stretchToBeats (take, grid, keepGoing))
        return false;

    tempo = found;
    return true;
}

bool JamPartEdits::applyFit (JamLooperModel& engine, JamCommandHandover& commands, FitRequest& request, double tempo)
{
    const int part = request.part;

    return commit (engine, commands, part, request.take, [&]
    {
        // The tempo goes in first, since samplesToBars is given only a sample count and takes the
        // rest from the engine.
        engine.bpm = tempo;
        engine.store.part (part).bars = engine.samplesToBars (engine.store.part (part).recordedLength.load());
        engine.updateLoopLength (part);

        const int other = 1 - part;

        // The other part's audio is not stretched; only its bars and loop length are counted anew
        // at the new tempo.
        if (engine.partHasLoop (other))
        {
            engine.store.part (other).bars = engine.samplesToBars (engine.store.part (other).recordedLength.load());
            engine.updateLoopLength (other);
        }

        engine.markPartsWithLoopsUnsaved();
        engine.playPos = 0;
    }, request.generation);
}

//==============================================================================
// The engine's edits
bool JamPartEdits::trimSilence (JamLooperModel& engine, JamCommandHandover& commands, int part)
{
    if (! JamLooperModel::isValidPart (part) || ! isStoppedOrPaused (engine))
        return false;

    Take take;

    if (! copyPart (engine, commands, part, take, engine.capacity.load()))
        return false;

    const auto result = trim (take);

    // Nothing to cut is a success without a commit, so the generation does not move; a silent part
    // is a failure and keeps its audio.
    if (result != Trim::cut)
        return result == Trim::unchanged;

    return commit (engine, commands, part, take, [&]
    {
        // The loop keeps its length; what was cut plays as silence.
        if (engine.partHasLoop (part))
            engine.store.markUnsaved (part);
    });
}

// Analyses the longer part, the first on a tie, straight from the engine's buffers. The whole
// detection therefore runs inside the read, and unlike the edits it does not ask for a stopped
// engine.
bool JamPartEdits::detectTempo (const JamLooperModel& engine, const JamCommandHandover& commands, double& bpm)
{
    bpm = 0.0;

    return commands.read ([&]
    {
        const int lengthA = engine.store.part (0).recordedLength.load();
        const int lengthB = engine.store.part (1).recordedLength.load();
        const int part = lengthA >= lengthB ? 0 : 1;
        const auto& source = engine.store.part (part);

        if (source.left == nullptr)
            return false;

        return TempoDetection::detectTempoOf (source.left.get(), engine.partRight (part),
                                              juce::jmin (source.recordedLength.load(), engine.capacity.load()),
                                              engine.sampleRate.load(), bpm);
    });
}

// Lines the part up to a tempo the caller already knows and makes that the engine's tempo. The
// audio is only rotated, so the bars are recounted from an unchanged recorded length.
bool JamPartEdits::alignPartToBeat (JamLooperModel& engine, JamCommandHandover& commands, int part, double bpm)
{
    if (! JamLooperModel::isValidPart (part) || ! isStoppedOrPaused (engine))
        return false;

    Take take;

    if (! copyPart (engine, commands, part, take, engine.capacity.load()) || ! lineUp (take, gridOf (engine), bpm))
        return false;

    return commit (engine, commands, part, take, [&]
    {
        engine.bpm = bpm;
        engine.store.part (part).bars = engine.samplesToBars (engine.store.part (part).recordedLength.load());
        engine.updateLoopLength (part);
        engine.markPartsWithLoopsUnsaved();
        engine.playPos = 0;
    });
}

// Fits the part to the tempo the engine already has; unlike fitPart and alignPartToBeat, the
// closing step sets neither the tempo nor the play position.
bool JamPartEdits::stretchPartToBeats (JamLooperModel& engine, JamCommandHandover& commands, int part)
{
    if (! JamLooperModel::isValidPart (part) || ! isStoppedOrPaused (engine))
        return false;

    Take take;

    if (! copyPart (engine, commands, part, take, engine.capacity.load()) || ! stretchToBeats (take, gridOf (engine), feedWatchdog))
        return false;

    return commit (engine, commands, part, take, [&]
    {
        engine.store.part (part).bars = engine.samplesToBars (engine.store.part (part).recordedLength.load());
        engine.updateLoopLength (part);
        engine.markPartsWithLoopsUnsaved();
    });
}

// Runs the three phases of FIT back to back on the calling thread. The tempo handed back is 0
// unless the result was also applied.
bool JamPartEdits::fitPart (JamLooperModel& engine, JamCommandHandover& commands, int part, double& tempo)
{
    tempo = 0.0;
    FitRequest request;
    double found = 0.0;

    if (! prepareFit (engine, commands, part, request) || ! runFit (request, found, feedWatchdog) || ! applyFit (engine, commands, request, found))
        return false;

    tempo = found;
    return true;
}

// The buffers come back holding exactly the recorded samples, or freed with a length of 0 on
// failure. bars is written once the busy check passes, even if the part then proves empty.
bool JamPartEdits::copyPartAudio (const JamLooperModel& engine, const JamCommandHandover& commands, int part,
                                  juce::HeapBlock<float>& left, juce::HeapBlock<float>& right, int& length, int& bars)
{
    length = 0;
    left.free();
    right.free();

    if (! JamLooperModel::isValidPart (part))
        return false;

    return commands.read ([&]
    {
        if (engine.isBusyState() || engine.dubPending.load())
            return false;

        const auto& source = engine.store.part (part);
        bars = source.bars.load();
        const int recorded = juce::jmin (source.recordedLength.load(), engine.capacity.load());

        if (recorded <= 0 || source.left == nullptr)
            return false;

        left.malloc ((size_t) recorded);
        right.malloc ((size_t) recorded);

        if (left == nullptr || right == nullptr)
        {
            left.free();
            right.free();
            return false;
        }

        std::copy (source.left.get(), source.left.get() + recorded, left.get());
        std::copy (engine.partRight (part), engine.partRight (part) + recorded, right.get());
        length = recorded;
        return true;
    });
}

// Puts outside audio into a part, or empties the part when the length is not positive or there is
// no left channel. Audio longer than the engine's capacity is refused, not shortened.
bool JamPartEdits::replacePartAudio (JamLooperModel& engine, JamCommandHandover& commands, int part,
                                     const float* left, const float* right, int length, int bars)
{
    if (! JamLooperModel::isValidPart (part) || ! isStoppedOrPaused (engine))
        return false;

    if (length <= 0 || left == nullptr)
    {
        return commands.run ([&]
        {
            // Checked again within the command, as the state may have changed since the first
            // look.
            if (! isStoppedOrPaused (engine))
                return false;

            engine.resetPart (part);
            engine.store.bumpGeneration (1);
            return true;
        });
    }

    if (engine.store.part (part).left == nullptr || length > engine.capacity.load())
        return false;

    Take take;

    // Full capacity even for a short recording, because commit swaps whole buffers and the part
    // must be able to record up to the limit again.
    if (! take.allocate (engine.capacity.load()))
        return false;

    std::copy (left, left + length, take.left.get());
    // Without a right channel the left one is used for both sides.
    std::copy (right != nullptr ? right : left, (right != nullptr ? right : left) + length, take.right.get());
    take.length = length;

    return commit (engine, commands, part, take, [&]
    {
        engine.store.part (part).bars = juce::jlimit (1, JamLooperModel::maxBars, bars);
        engine.updateLoopLength (part);
        engine.markPartsWithLoopsUnsaved();
        engine.playPos = 0;
    });
}

//==============================================================================
bool JamPartEdits::isStoppedOrPaused (const JamLooperModel& engine)
{
    const int state = engine.state.load();
    return state == JamState::idle || state == JamState::paused;
}

JamPartEdits::Grid JamPartEdits::gridOf (const JamLooperModel& engine)
{
    Grid grid;
    grid.sampleRate = engine.sampleRate.load();
    grid.capacity = engine.capacity.load();
    grid.bpm = engine.bpm.load();
    grid.quarterBeatsPerBar = engine.quarterBeatsPerBar.load();
    return grid;
}

// Copies at most the given capacity, which also sets the size of the Take's buffers; allocate
// zeroes them, so everything after the recording is silence. An empty part fails.
bool JamPartEdits::copyPart (const JamLooperModel& engine, const JamCommandHandover& commands, int part, Take& take,
                             int capacity)
{
    return commands.read ([&]
    {
        const auto& source = engine.store.part (part);
        const int length = juce::jmin (source.recordedLength.load(), capacity, engine.capacity.load());

        if (length <= 0 || source.left == nullptr || ! take.allocate (capacity))
            return false;

        std::copy (source.left.get(), source.left.get() + length, take.left.get());
        std::copy (engine.partRight (part), engine.partRight (part) + length, take.right.get());
        take.length = length;
        return true;
    });
}

// Swaps the Take into the part, provided the engine is still stopped or paused, its capacity still
// matches and the generation is the expected one; a negative expectation skips that last test. The
// rest callback runs after the swap within the same command, so it sees the new recorded length.
bool JamPartEdits::commit (JamLooperModel& engine, JamCommandHandover& commands, int part, Take& take,
                           const std::function<void()>& rest, int expectedGeneration)
{
    return commands.run ([&]
    {
        if (! isStoppedOrPaused (engine) || engine.capacity.load() != take.capacity
            || (expectedGeneration >= 0 && engine.store.getGeneration() != expectedGeneration))
            return false;

        auto& target = engine.store.part (part);
        // Only pointers change hands, which keeps the command short. The old audio ends up in the
        // Take and is freed along with it by the caller.
        target.left.swapWith (take.left);
        target.right.swapWith (take.right);
        target.recordedLength = take.length;
        engine.overview.clear (part);
        // Makes any FIT request prepared before this edit out of date.
        engine.store.bumpGeneration (1);
        rest();
        return true;
    });
}
