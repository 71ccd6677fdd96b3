#include "audio/ChainPublication.h"

ChainPublication::ChainPublication() : current (new Lists())
{
}

ChainPublication::~ChainPublication()
{
    delete current.load();
}

void ChainPublication::publish (const juce::OwnedArray<ChainSlot>& slots, const juce::OwnedArray<ChainSlot>& tail,
                                juce::uint32 crossfade, bool crossfadeRuns)
{
    auto next = std::make_unique<Lists>();
    next->slots.addArray (slots.begin(), slots.size());
    next->tail.addArray (tail.begin(), tail.size());
    next->crossfade = crossfade;
    next->crossfadeRuns = crossfadeRuns;

    auto* const newest = next.get();
    std::unique_ptr<Lists> replaced (current.exchange (next.release()));

    // A block in progress may still read the replaced lists until it ends;
    // one that began after the exchange reads the new ones.
    for (int spins = 0; inBlock.load() && reading.load() != newest; ++spins)
    {
        if (spins < 64)
            continue;

        if (spins < 1000)
            juce::Thread::yield();
        else
            juce::Thread::sleep (1);
    }
}
