#pragma once

#include "rig/PresetLibrary.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <functional>
#include <memory>

// Tonmarr FX's read-only view of the application's plug-in scan results
// (plugin_list.xml) and plug-in preferences (plugin_prefs.xml: the disabled
// plug-ins and the format preference) in the active profile. One object per
// DAW process, shared by every instance through getShared(). refresh() reads
// a file again only when its path or modification time (to the nanosecond),
// size or inode changed; a file that
// disappears empties its part, and files above the application's size limits
// are not read.
//
// Tonmarr FX creates plug-ins only from entries of this list (findKnown), so
// a path named in a project or a foreign library alone never loads. Every
// call takes the object's lock. Any thread, in practice the message thread.
class PluginInventory
{
public:
    static std::shared_ptr<PluginInventory> getShared();

    PluginInventory();

    void refresh();

    juce::Array<juce::PluginDescription> getKnownPlugins() const;
    int getKnownPluginCount() const;
    // 0 VST3, 1 Audio Unit, 2 both.
    int getFormatPreference() const;
    bool isDisabled (const juce::PluginDescription& description) const;

    // A saved description whose file has gone: the installed copy of the
    // same plug-in elsewhere (same format, unique id and name), if any; else
    // the saved description itself.
    juce::PluginDescription resolve (const juce::PluginDescription& saved) const;

    // The scanned entry a chain may create for the wanted description: the
    // same identifier, or the same format, unique id and name.
    bool findKnown (const juce::PluginDescription& wanted, juce::PluginDescription& known) const;

    // The effects a player may add: known, not instruments, not disabled, not
    // refused, of a format these formats load, after the format preference,
    // sorted by manufacturer and name (ignoring case).
    juce::Array<juce::PluginDescription> getAvailableEffects (juce::AudioPluginFormatManager& formats,
                                                              const std::function<bool (const juce::PluginDescription&)>& refused) const;

private:
    mutable juce::CriticalSection lock;
    juce::Array<juce::PluginDescription> knownPlugins;
    juce::StringArray disabledIds;
    int formatPreference = 0;
    // The files as last read; a missing file never read stays "missing".
    juce::File listFile, prefsFile;
    PresetLibrary::Snapshot listSnapshot, prefsSnapshot;

    JUCE_DECLARE_NON_COPYABLE (PluginInventory)
};
