#pragma once

#include "rig/Preset.h"
#include "rig/PresetLibrary.h"
#include <memory>

// Tonmarr FX's read-only view of the application's preset library
// (presets.xml of the active profile). One object per DAW process, shared by
// every instance through getShared(). reloadIfChanged() reads the file only
// when its path, modification time or size changed (or when forced, after
// the plug-in wrote it); a reload replaces the whole contents at once, so a
// reader never sees half a library.
//
// Every query takes the object's lock and returns a copy; the file is parsed
// outside the lock. Names compare exactly; of several presets with one name
// the first answers. Any thread, in practice the message thread.
class RigLibrary
{
public:
    static constexpr int maxPresets = PresetLibrary::maxPresets;
    static constexpr juce::int64 maxFileBytes = PresetLibrary::maxFileBytes;

    struct Entry
    {
        juce::String name, group;
    };

    static std::shared_ptr<RigLibrary> getShared();

    RigLibrary();

    // True when the library was read again.
    bool reloadIfChanged (bool force);

    bool contains (const juce::String& name) const;
    bool getPreset (const juce::String& name, Preset& out) const;
    // The preset's library hash, 0 when there is no such preset.
    juce::int64 getPresetHash (const juce::String& name) const;
    juce::Array<Entry> getPresetList() const;
    juce::StringArray getGroups() const;
    juce::String getUngroupedLabel() const;
    // PRESET elements of the last reload that were not taken.
    int getSkippedCount() const;
    // Empty, or why the last reload found no library.
    juce::String getErrorText() const;
    juce::File getLibraryFile() const;

    // Equal saved XML gives an equal hash; never 0 (0 means "no hash").
    static juce::int64 hashOf (const Preset& preset);

private:
    struct Contents
    {
        juce::Array<Preset> presets;
        juce::Array<juce::int64> hashes;
        juce::StringArray groups;
        juce::String ungroupedLabel { "Ungrouped" };
        int skipped = 0;
        juce::String error;
    };

    static Contents read (const juce::File& file, juce::int64 size);
    int indexOf (const juce::String& name) const;

    mutable juce::CriticalSection lock;
    juce::File file;
    PresetLibrary::Snapshot snapshot;
    Contents contents;

    JUCE_DECLARE_NON_COPYABLE (RigLibrary)
};
