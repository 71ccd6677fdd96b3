#pragma once

#include "rig/Preset.h"
#include <atomic>
#include <map>
#include <vector>

// Finished single-line "PRESET" texts per preset name, handed out again while
// the preset's settings and state bytes are unchanged, so that a library save
// only re-encodes the presets that changed. Shared by a library and its
// clones; every method may be called from any thread.
class PresetTextCache
{
public:
    PresetTextCache() = default;
    ~PresetTextCache();

    // The preset's "PRESET" element as one line without header; empty when
    // the element does not read back.
    juce::String getText (const Preset& preset);

    void store (const juce::String& name, const juce::String& skeleton,
                const std::vector<juce::MemoryBlock>& blocks, const juce::String& text);

    // Drops every entry whose name is not in the list.
    void prune (const juce::StringArray& names);

    // Stops a running prefill (waiting for it), then fills the cache with
    // these presets on a low-priority thread.
    void startPrefill (juce::Array<Preset> presets);

    int getNumEntries() const;

    // How many texts were computed anew since construction (for tests and
    // the benchmark: a hit costs no encoding).
    int getNumEncodes() const noexcept { return numEncodes.load(); }

    class Prefill : public juce::Thread
    {
    public:
        Prefill (PresetTextCache& owner, juce::Array<Preset> presets);
        ~Prefill() override;
        void run() override;

    private:
        PresetTextCache& owner;
        juce::Array<Preset> presets;
    };

private:
    struct Entry
    {
        juce::String skeleton;
        std::vector<juce::MemoryBlock> blocks;
        juce::String text;
    };

    void stopPrefill();

    juce::CriticalSection lock;
    std::map<juce::String, Entry> entries;
    std::atomic<int> numEncodes { 0 };

    juce::CriticalSection prefillLock;
    std::unique_ptr<Prefill> prefill;

    JUCE_DECLARE_NON_COPYABLE (PresetTextCache)
};

// The preset's element written for real inside a scratch "PRESETS" root and
// read back; its single-line text, or empty when it does not read back.
juce::String serialisePresetText (const Preset& preset);

// The preset's element with every state replaced by "#<n>" and the states
// collected in writing order, as one line.
juce::String buildPresetSkeleton (const Preset& preset, std::vector<juce::MemoryBlock>& blocks);
