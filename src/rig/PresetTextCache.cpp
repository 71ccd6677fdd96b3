/*
 * Turns presets into single-line XML and keeps the result per preset name, so an unchanged preset
 * is not encoded again. A lookup builds a skeleton, the XML with numbered placeholders for its
 * binary blocks, and reuses the stored text only if skeleton and blocks both match. A low-priority
 * thread can fill the cache ahead through the same lookup. One lock guards the entries, another
 * the thread's start and stop.
 */
#include "rig/PresetTextCache.h"

namespace
{
    juce::String singleLine (const juce::XmlElement& e)
    {
        return e.toString (juce::XmlElement::TextFormat().singleLine().withoutHeader());
    }
}

juce::String buildPresetSkeleton (const Preset& preset, std::vector<juce::MemoryBlock>& blocks)
{
    blocks.clear();
    juce::XmlElement root ("SKELETON");

    // The callback replaces each block by its index, so the first two become "#0" and "#1" and
    // their bytes are compared directly instead of being encoded.
    writePresetElement (root, preset, [&blocks] (const juce::MemoryBlock& block)
    {
        blocks.push_back (block);
        return "#" + juce::String ((int) blocks.size() - 1);
    });

    auto* element = root.getFirstChildElement();
    return element != nullptr ? singleLine (*element) : juce::String();
}

juce::String serialisePresetText (const Preset& preset)
{
    juce::XmlElement root ("PRESETS");
    writePresetElement (root, preset);

    auto* element = root.getFirstChildElement();

    if (element == nullptr)
        return {};

    // Reading the element back proves the text loadable; on failure the empty result also keeps it
    // out of the cache.
    Preset scratch;

    if (! readPresetElement (*element, scratch))
        return {};

    return singleLine (*element);
}

//==============================================================================
PresetTextCache::~PresetTextCache()
{
    stopPrefill();
}

juce::String PresetTextCache::getText (const Preset& preset)
{
    std::vector<juce::MemoryBlock> blocks;
    const auto skeleton = buildPresetSkeleton (preset, blocks);

    {
        const juce::ScopedLock sl (lock);
        const auto found = entries.find (preset.name);

        if (found != entries.end())
        {
            const auto& entry = found->second;

            if (entry.text.isNotEmpty() && entry.skeleton == skeleton && entry.blocks == blocks)
                return entry.text;
        }
    }

    // Encoding runs outside the lock, so two threads may encode the same preset at once; the later
    // store wins.
    ++numEncodes;
    const auto text = serialisePresetText (preset);

    if (text.isNotEmpty())
        store (preset.name, skeleton, blocks, text);

    return text;
}

void PresetTextCache::store (const juce::String& name, const juce::String& skeleton,
                             const std::vector<juce::MemoryBlock>& blocks, const juce::String& text)
{
    const juce::ScopedLock sl (lock);
    entries[name] = Entry { skeleton, blocks, text };
}

void PresetTextCache::prune (const juce::StringArray& names)
{
    const juce::ScopedLock sl (lock);

    for (auto it = entries.begin(); it != entries.end();)
    {
        if (names.contains (it->first))
            ++it;
        else
            it = entries.erase (it);
    }
}

int PresetTextCache::getNumEntries() const
{
    const juce::ScopedLock sl (lock);
    return (int) entries.size();
}

void PresetTextCache::stopPrefill()
{
    const juce::ScopedLock sl (prefillLock);

    if (prefill != nullptr)
    {
        // Waits without a timeout, at most until the current preset is done. The worker never
        // takes prefillLock, so holding it here cannot deadlock.
        prefill->stopThread (-1);
        prefill.reset();
    }
}

void PresetTextCache::startPrefill (juce::Array<Preset> presets)
{
    const juce::ScopedLock sl (prefillLock);

    if (prefill != nullptr)
    {
        prefill->stopThread (-1);
        prefill.reset();
    }

    if (presets.isEmpty())
        return;

    prefill = std::make_unique<Prefill> (*this, std::move (presets));
    prefill->startThread (juce::Thread::Priority::low);
}

//==============================================================================
PresetTextCache::Prefill::Prefill (PresetTextCache& c, juce::Array<Preset> list)
    : juce::Thread ("Preset text cache"), owner (c), presets (std::move (list))
{
}

PresetTextCache::Prefill::~Prefill()
{
    // The thread must end before the presets it iterates over are destroyed.
    stopThread (-1);
}

void PresetTextCache::Prefill::run()
{
    for (const auto& preset : presets)
    {
        if (threadShouldExit())
            return;

        owner.getText (preset);
    }
}
