#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>

#include "ui/ChainUndoStep.h"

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
    // The view's own steps the commands take part in, beyond its public
    // operations; the view implements them.
    class ViewSteps
    {
    public:
        // The view's removal of a slot; the undo record is returned instead
        // of pushed when pushStep is false.
        virtual std::shared_ptr<RemovedChainPlugin> takeOutPlugin (int slot, bool recordUndo, bool pushStep) = 0;
        virtual void dropUndoStepsAdding (const juce::AudioPluginInstance* instance) = 0;
        // Alerts stay above the main window while it is pinned.
        virtual void keepAlertWithWindow (juce::AlertWindow& alert) = 0;
        virtual void showChainError (const juce::String& title, const juce::String& error) = 0;

    protected:
        ~ViewSteps() = default;
    };

    PluginSlotCommands (PluginChainComponent& view, ViewSteps& steps);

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
    ViewSteps& steps;

    JUCE_DECLARE_NON_COPYABLE (PluginSlotCommands)
};
