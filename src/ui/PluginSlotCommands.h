#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

class PluginChainComponent;

// The commands of a chain view's slot menu: duplicate, rename, assign an icon,
// replace, try loading again, enable and disable. Each edits the view's chain
// through the chain's own operations, keeps the plug-in preferences, tells the
// view's owner through the view's hooks in the view's fixed order (before-hook,
// chain operation, after-hook, rows rebuilt, onChainChanged last) and reports
// a failure of the chain in an alert titled after the action. Duplicates and
// replacements of a loaded plug-in are recorded as undo steps of the view.
// Dialog answers find their slot again by identity and do nothing once the
// view or the slot is gone. Owned by the view. Message thread only.
class PluginSlotCommands
{
public:
    explicit PluginSlotCommands (PluginChainComponent& view);

    // Inserts a copy of a loaded slot after it (never of the keys instrument).
    void duplicatePlugin (int slot);
    // Asks for a new name of a loaded slot; blanks keep the old one.
    void renamePlugin (int slot);
    void setSlotIcon (int slot, const juce::String& iconId);
    // Puts another plug-in into the slot; a failure brings back what was there.
    void replacePlugin (int slot, const juce::PluginDescription& description);
    // Loads a placeholder's plug-in again, from the scanned list only.
    void retryPlugin (int slot);
    void setPluginDisabled (int slot, bool disabled);

private:
    // The rows again, then onChainChanged: the last steps of every command.
    void finishEdit();

    PluginChainComponent& view;

    JUCE_DECLARE_NON_COPYABLE (PluginSlotCommands)
};
