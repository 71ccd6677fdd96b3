#pragma once

#include <juce_core/juce_core.h>

// The three project-state blocks of a Tonmarr FX instance and their hand-over
// between the DAW's threads and the message thread, under a short lock of
// their own (never held while plug-ins load):
//   - pending: a block the DAW set off the message thread, until the message
//     thread has restored it (a newer one replaces it);
//   - kept: a block that could not be restored, given back unchanged;
//   - cached: the last block built on the message thread, for requests
//     from other threads.
// Any thread.
class FxStateBlocks
{
public:
    // What a request off the message thread gets: pending, else cached.
    juce::MemoryBlock serve() const;
    // The pending block, empty when there is none.
    juce::MemoryBlock getPending() const;
    bool hasPending() const;
    void setPending (juce::MemoryBlock block);

    // The message thread restores the pending block: begin takes a copy and
    // marks it as being restored (it stays pending and is served meanwhile);
    // end lets it go, unless a newer one arrived meanwhile.
    juce::MemoryBlock beginRestore();
    void endRestore();

    juce::MemoryBlock getKept() const;
    void setKept (juce::MemoryBlock block);
    void setCached (juce::MemoryBlock block);

    // A new rig stands: no kept block, and no pending one unless it is the
    // one being restored.
    void dropPendingAndKept();
    // A block that could not be restored: kept, and served until a rig is built.
    void keepUnreadable (const juce::MemoryBlock& block);

private:
    void dropPendingUnlessRestoring();

    juce::CriticalSection lock;
    juce::MemoryBlock pending, kept, cached;
    int pendingGeneration = 0;
    int restoringGeneration = -1;
};
