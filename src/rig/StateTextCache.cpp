/*
 * Keeps block and text pairs in a queue and finds them in either direction by comparing whole
 * contents, from the oldest pair on.
 */
#include "rig/StateTextCache.h"

StateTextCache& StateTextCache::forThisThread()
{
    thread_local StateTextCache cache;
    return cache;
}

const juce::String* StateTextCache::findText (const juce::MemoryBlock& block) const
{
    for (const auto& p : pairs)
        if (p.block == block)
            return &p.text;

    return nullptr;
}

const juce::MemoryBlock* StateTextCache::findBlock (const juce::String& text) const
{
    for (const auto& p : pairs)
        if (p.text == text)
            return &p.block;

    return nullptr;
}

void StateTextCache::add (const juce::MemoryBlock& block, const juce::String& text)
{
    const auto bytes = text.getNumBytesAsUTF8() + block.getSize();

    // A pair that is over the limit by itself is turned away first: the loop below would empty the
    // cache and still find no room.
    if (bytes > maxBytes)
        return;

    while (! pairs.empty() && (totalBytes + bytes > maxBytes || (int) pairs.size() >= maxPairs))
    {
        totalBytes -= pairs.front().bytes;
        pairs.pop_front();
    }

    pairs.push_back ({ block, text, bytes });
    totalBytes += bytes;
}

void StateTextCache::clear()
{
    pairs.clear();
    totalBytes = 0;
}
