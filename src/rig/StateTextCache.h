#pragma once

#include <juce_core/juce_core.h>
#include <deque>

// Per-thread memory of recently converted plug-in states and their texts, so
// that writing the same large state again costs a comparison, not a
// conversion. First in, first out; at most 32 pairs and 32 MiB per thread.
class StateTextCache
{
public:
    static constexpr int maxPairs = 32;
    static constexpr size_t maxBytes = 33554432;

    // The calling thread's cache, made on first use and freed with the thread.
    static StateTextCache& forThisThread();

    const juce::String* findText (const juce::MemoryBlock& block) const;
    const juce::MemoryBlock* findBlock (const juce::String& text) const;
    void add (const juce::MemoryBlock& block, const juce::String& text);

    int getNumPairs() const noexcept { return (int) pairs.size(); }
    size_t getTotalBytes() const noexcept { return totalBytes; }
    void clear();

private:
    struct Pair
    {
        juce::MemoryBlock block;
        juce::String text;
        size_t bytes;
    };

    std::deque<Pair> pairs;
    size_t totalBytes = 0;
};
