#pragma once

#include "audio/ChainSlot.h"
#include <juce_core/juce_core.h>
#include <atomic>

// What a chain's audio thread plays: its slots in order and the tail still
// ringing, published by the chain's edits as one unit. The audio thread picks
// up the newest lists at the start of a block and keeps them to the block's
// end: it never waits and never leaves a block unprocessed. publish()
// returns once the audio thread can no longer read the lists it replaced (at
// most the rest of one block), so slots that left them may then be released
// and deleted on the editing thread.
class ChainPublication
{
public:
    struct Lists
    {
        juce::Array<ChainSlot*> slots, tail;
        // A new serial starts the crossfade to these slots (runs) or ends it
        // at the block that picks the lists up.
        juce::uint32 crossfade = 0;
        bool crossfadeRuns = false;
    };

    ChainPublication();
    ~ChainPublication();

    // Editing side, one thread at a time (the chain serialises its edits).
    void publish (const juce::OwnedArray<ChainSlot>& slots, const juce::OwnedArray<ChainSlot>& tail,
                  juce::uint32 crossfade, bool crossfadeRuns);
    const Lists& latest() const noexcept        { return *current.load(); }

    // Audio thread: one block between begin and end.
    const Lists& beginBlock() noexcept
    {
        inBlock.store (true);
        auto* lists = current.load();
        reading.store (lists);
        return *lists;
    }

    void endBlock() noexcept                    { inBlock.store (false); }

    struct ScopedBlock
    {
        explicit ScopedBlock (ChainPublication& p) noexcept : publication (p), lists (p.beginBlock()) {}
        ~ScopedBlock()                                          { publication.endBlock(); }
        ChainPublication& publication;
        const Lists& lists;
        JUCE_DECLARE_NON_COPYABLE (ScopedBlock)
    };

private:
    // Sequentially consistent throughout: an editor that sees no block in
    // progress after its exchange knows the next block reads the new lists.
    std::atomic<Lists*> current;
    std::atomic<Lists*> reading { nullptr };
    std::atomic<bool> inBlock { false };

    JUCE_DECLARE_NON_COPYABLE (ChainPublication)
};
