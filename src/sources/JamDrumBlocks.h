#pragma once

#include "sources/BeatProject.h"
#include "sources/JamDrumSequencer.h"
#include <array>
#include <memory>

class JamLooperModel;

// The jam looper's drums as its audio pass plays them: each part's JSON beat
// (none: the part's built-in style plays) and the drum sequencer, handed once
// a block the looper's state as a JamDrumSequencer::Block.
//
// Threads: prepare runs at device start with no block running; render and
// resetClock on the audio thread, never allocating, locking or logging. A
// beat is swapped only inside one of the looper's commands, and the old one
// leaves on the message thread.
class JamDrumBlocks
{
public:
    JamDrumBlocks() = default;

    void prepare (double sampleRate);
    void waitForKits() const                                 { drums.waitForKits(); }
    void resetClock() noexcept                               { drums.resetClock(); }

    // Adds the drums of one block; inputOffset is where this block's take or
    // dub started.
    void render (const JamLooperModel& model, int inputOffset, double ppq, float* const* channels,
                 int numChannels, int numSamples) noexcept;

    // The part's beat (nullptr for its built-in style).
    const BeatProject* getBeat (int part) const noexcept     { return drumBeats[(size_t) (part != 0 ? 1 : 0)].get(); }
    // The given beat becomes the part's; the old one leaves in it.
    void swapBeat (int part, std::unique_ptr<const BeatProject>& beat) noexcept
    {
        drumBeats[(size_t) (part != 0 ? 1 : 0)].swap (beat);
    }

private:
    void fill (JamDrumSequencer::Block& block, const JamLooperModel& model, int inputOffset, double ppq) const noexcept;

    std::array<std::unique_ptr<const BeatProject>, 2> drumBeats;
    JamDrumSequencer drums;

    JUCE_DECLARE_NON_COPYABLE (JamDrumBlocks)
};
