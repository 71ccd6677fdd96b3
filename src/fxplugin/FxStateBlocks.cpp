/*
 * Holds three blocks under one lock and uses generation numbers to decide when a restored block
 * may go. Each setPending raises the number, beginRestore notes it, and endRestore clears the
 * block only if the number has not moved. Begin and end belong together, because the noted number
 * also shields the pending block from the drop calls in between.
 */
#include "fxplugin/FxStateBlocks.h"

juce::MemoryBlock FxStateBlocks::serve() const
{
    const juce::ScopedLock sl (lock);
    return ! pending.isEmpty() ? pending : cached;
}

juce::MemoryBlock FxStateBlocks::getPending() const
{
    const juce::ScopedLock sl (lock);
    return pending;
}

bool FxStateBlocks::hasPending() const
{
    const juce::ScopedLock sl (lock);
    return ! pending.isEmpty();
}

void FxStateBlocks::setPending (juce::MemoryBlock block)
{
    const juce::ScopedLock sl (lock);
    pending = std::move (block);
    ++pendingGeneration;
}

juce::MemoryBlock FxStateBlocks::beginRestore()
{
    const juce::ScopedLock sl (lock);
    restoringGeneration = pendingGeneration;
    return pending;
}

void FxStateBlocks::endRestore()
{
    const juce::ScopedLock sl (lock);

    // If 4 was noted at the start and a setPending made it 5, the newer block stays for the next
    // restore.
    if (pendingGeneration == restoringGeneration)
        pending.reset();

    restoringGeneration = -1;
}

juce::MemoryBlock FxStateBlocks::getKept() const
{
    const juce::ScopedLock sl (lock);
    return kept;
}

void FxStateBlocks::setKept (juce::MemoryBlock block)
{
    const juce::ScopedLock sl (lock);
    kept = std::move (block);
}

void FxStateBlocks::setCached (juce::MemoryBlock block)
{
    const juce::ScopedLock sl (lock);
    cached = std::move (block);
}

// Takes no lock itself; both callers already hold it.
void FxStateBlocks::dropPendingUnlessRestoring()
{
    if (restoringGeneration < 0)
        pending.reset();
}

void FxStateBlocks::dropPendingAndKept()
{
    const juce::ScopedLock sl (lock);
    kept.reset();
    dropPendingUnlessRestoring();
}

void FxStateBlocks::keepUnreadable (const juce::MemoryBlock& block)
{
    const juce::ScopedLock sl (lock);
    kept = block;
    cached = block;
    dropPendingUnlessRestoring();
}
