/*
 * Carries out the slot edits of a chain view: copying, renaming, replacing, reloading and
 * disabling plug-ins. A command reads what it needs from the chain, runs the chain operation with
 * the view's optional hooks around it, and closes a completed edit with finishEdit(). Slot indices
 * hold only for the moment, so a command that waits for a dialog takes a ref first and looks the
 * index up again when the answer comes. The chain reports a failed load as a non-empty error
 * string, which ends up in an alert.
 */
#include "ui/PluginSlotCommands.h"
#include "app/AlertLayout.h"
#include "app/Diagnostics.h"
#include "audio/PluginChain.h"
#include "audio/PluginManager.h"
#include "ui/DialogFieldFocus.h"
#include "ui/DialogHelpers.h"
#include "ui/PluginActivityNote.h"
#include "ui/PluginChainComponent.h"

PluginSlotCommands::PluginSlotCommands (PluginChainComponent& owner, ViewSteps& viewSteps)
    : view (owner), steps (viewSteps)
{
}

void PluginSlotCommands::finishEdit()
{
    // The rows come first, so a listener of onChainChanged finds the view already matching the
    // chain.
    view.rebuildRows();

    if (view.onChainChanged != nullptr)
        view.onChainChanged();
}

//==============================================================================
void PluginSlotCommands::duplicatePlugin (int slot)
{
    auto& chain = view.getChain();
    auto* instance = chain.getInstance (slot);

    if (instance == nullptr || (view.isKeysChain() && slot == 0))
        return;

    // insertPlugin() takes only the state and the bypass flag. The name, icon and MIDI routing are
    // read here and set on the copy once it exists.
    juce::MemoryBlock state;
    chain.getSlotState (slot, state);
    const auto description = instance->getPluginDescription();
    const auto displayName = chain.getSlotDisplayName (slot);
    const auto icon = chain.getSlotIcon (slot);
    const auto bypassed = chain.isSlotBypassed (slot);
    const auto routed = chain.isSlotMidiRouted (slot);

    if (view.onBeforeDuplicate != nullptr)
        view.onBeforeDuplicate (slot);

    // Inserting after the original leaves its index unchanged, so slot still names it in the calls
    // below.
    const auto error = chain.insertPlugin (description, view.getPluginManager().getFormatManager(), state, bypassed, slot + 1);

    if (error.isNotEmpty())
    {
        steps.showChainError ("Could not duplicate plugin", error);
        return;
    }

    const auto copy = slot + 1;
    chain.setSlotDisplayName (copy, displayName);
    chain.setSlotIcon (copy, icon);
    chain.setSlotMidiRouted (copy, routed);

    if (view.onSlotDuplicated != nullptr)
        view.onSlotDuplicated (slot, copy);

    // An undo step pairs the added instance with the record of what it displaced. A duplicate
    // displaces nothing, hence the null.
    view.pushUndoStep ({ chain.getInstanceUnchecked (copy), nullptr });
    finishEdit();
}

void PluginSlotCommands::renamePlugin (int slot)
{
    auto& chain = view.getChain();

    if (chain.getInstance (slot) == nullptr)
        return;

    // A raw pointer is enough, because the last argument of enterModalState() makes JUCE delete
    // the window once it is dismissed.
    auto* alert = new juce::AlertWindow ("Rename Plugin", "Enter a name for this plugin instance.",
                                         juce::MessageBoxIconType::NoIcon);
    alert->addTextEditor ("name", chain.getSlotTitle (slot), "NAME", false);
    alert->addButton ("Rename", 1, juce::KeyPress (juce::KeyPress::returnKey));
    alert->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));
    steps.keepAlertWithWindow (*alert);
    layoutDialogFields (*alert, 320);

    const auto ref = view.refForSlot (slot);
    juce::Component::SafePointer<PluginChainComponent> self (&view);
    juce::Component::SafePointer<juce::AlertWindow> dialog (alert);

    // The dialog still exists while its answer is handled.
    alert->enterModalState (true, juce::ModalCallbackFunction::create ([self, ref, dialog] (int result)
    {
        if (self == nullptr || dialog == nullptr || result != 1)
            return;

        const auto name = dialog->getTextEditorContents ("name").trim();
        const auto index = self->findSlot (ref);

        if (index < 0 || name.isEmpty())
            return;

        self->getChain().setSlotDisplayName (index, name);
        self->renameEditorsOf (ref.instance, name);

        self->getSlotCommands().finishEdit();
    }), true);

    if (auto* editor = alert->getTextEditor ("name"))
    {
        editor->selectAll();
        focusDialogField (*alert, *editor);
    }
}

void PluginSlotCommands::setSlotIcon (int slot, const juce::String& iconId)
{
    auto& chain = view.getChain();

    // Choosing the icon already set ends here, so it does not report a change of the chain. Only
    // the index is checked, so a slot without a live plug-in is accepted too.
    if (! juce::isPositiveAndBelow (slot, chain.getNumSlots()) || chain.getSlotIcon (slot) == iconId)
        return;

    chain.setSlotIcon (slot, iconId);
    finishEdit();
}

//==============================================================================
void PluginSlotCommands::replacePlugin (int slot, const juce::PluginDescription& description)
{
    auto& chain = view.getChain();

    if (! juce::isPositiveAndBelow (slot, chain.getNumSlots()))
        return;

    if (view.getPluginManager().isDisabled (description))
    {
        const auto ref = view.refForSlot (slot);
        juce::Component::SafePointer<PluginChainComponent> self (&view);
        showConfirmation (juce::MessageBoxIconType::QuestionIcon, "Enable plugin",
                          description.name + " is disabled, so Tonmarr does not load it. Enable it and use it here?",
                          &view, [self, ref, description] (int result)
        {
            if (self == nullptr || result != 1)
                return;

            const auto index = self->findSlot (ref);

            if (index < 0)
                return;

            // Enabling comes first, so that the repeated call gets past the isDisabled() test
            // instead of asking again.
            self->getPluginManager().setDisabled (description, false);
            self->getSlotCommands().replacePlugin (index, description);
        });
        return;
    }

    // These are read before the removal, after which the index no longer stands for the old slot.
    const auto icon = chain.getSlotIcon (slot);
    const auto bypassed = chain.isSlotBypassed (slot);
    const auto routed = chain.isSlotMidiRouted (slot);
    const auto status = chain.getSlotStatus (slot);

    // A slot without a live plug-in leaves no undo record: what it was comes back from here on a failure.
    juce::PluginDescription fallbackDescription;
    juce::MemoryBlock fallbackState;
    juce::String fallbackName;
    PluginChainComponent::SlotScenes fallbackScenes;

    if (chain.getInstance (slot) == nullptr)
    {
        chain.getSlotDescription (slot, fallbackDescription);
        chain.getSlotState (slot, fallbackState);
        fallbackName = chain.getSlotDisplayName (slot);

        if (view.captureSlotScenes != nullptr)
            fallbackScenes = view.captureSlotScenes (slot);
    }

    // The record is returned and not pushed, so that removal and insertion become a single undo
    // step, and only once the insertion has worked.
    const auto oldRecord = steps.takeOutPlugin (slot, true, false);

    if (view.onBeforeSlotRestored != nullptr)
        view.onBeforeSlotRestored (slot);

    PluginActivityNote::set (PluginActivityNote::loading (description));
    // The empty state means that no settings of the old plug-in reach the new one; only the bypass
    // flag is passed along.
    const auto error = chain.insertPlugin (description, view.getPluginManager().getFormatManager(), {}, bypassed, slot);

    if (error.isNotEmpty())
    {
        if (oldRecord != nullptr)
        {
            view.restoreRemovedPlugin (*oldRecord);
        }
        else
        {
            chain.addUnavailableSlot (fallbackDescription, fallbackState, bypassed,
                                      status.isNotEmpty() ? status : juce::String ("Not installed"), slot);
            chain.setSlotDisplayName (slot, fallbackName);
            chain.setSlotIcon (slot, icon);
            chain.setSlotMidiRouted (slot, routed);

            if (view.onRestoreSlotScenes != nullptr)
                view.onRestoreSlotScenes (slot, fallbackScenes);

            finishEdit();
        }

        steps.showChainError ("Could not load plugin", error);
    }
    else
    {
        // The new plug-in keeps its own name; the keys chain put an instrument first.
        const auto instrument = view.isKeysChain() && description.isInstrument;
        // Replacing slot 2 of the keys chain with an instrument gives at = 0, so the icon,
        // routing, scenes and undo step below must use at and not slot.
        const auto at = instrument ? 0 : slot;
        chain.setSlotIcon (at, icon);
        // An instrument in the keys chain gets MIDI in any case; other plug-ins inherit the
        // routing of the slot.
        chain.setSlotMidiRouted (at, instrument || routed);

        // The empty scenes keep the old plug-in's scene settings from being applied to its
        // successor.
        if (view.onRestoreSlotScenes != nullptr)
            view.onRestoreSlotScenes (at, {});

        Diagnostics::log ("Replaced plugin with: " + description.name);
        view.getPluginManager().addRecent (description);

        if (oldRecord != nullptr)
            view.pushUndoStep ({ chain.getInstanceUnchecked (at), oldRecord });

        finishEdit();
    }

    // Both outcomes pass through here, so the loading note is cleared after a failure as well.
    PluginActivityNote::set ({});
}

// Works only on a placeholder whose description is known and not disabled. Success reports the
// slot through onSlotReloaded; a failure keeps the placeholder and gives it a new status.
void PluginSlotCommands::retryPlugin (int slot)
{
    auto& chain = view.getChain();
    juce::PluginDescription description;

    if (! chain.isSlotUnavailable (slot) || ! chain.getSlotDescription (slot, description)
        || view.getPluginManager().isDisabled (description))
        return;

    // The chain creates plug-ins only from the scanned list, never from the path the rig names.
    PluginActivityNote::set (PluginActivityNote::loading (description));
    const auto error = chain.retrySlot (slot, view.getPluginManager().getFormatManager());

    if (error.isNotEmpty())
    {
        const auto status = getUnavailableStatus (description, error);
        // Only these two statuses are stored as they are. Any other failure is stored as "Could
        // not load", and its error text appears in the alert alone.
        const auto kept = status == "Not installed" || status == "Mac only" ? status : juce::String ("Could not load");
        chain.makeSlotUnavailable (slot, kept);

        const auto message = status == "Mac only"
                               ? describeUnavailablePlugin (description, status, error)
                               : description.name + ": "
                                     + (status == "Not installed" ? "not installed (" + description.fileOrIdentifier + ")"
                                                                  : error);
        showOkAlert (juce::MessageBoxIconType::WarningIcon, "Could not load plugin", message, &view, nullptr);
    }
    else if (view.onSlotReloaded != nullptr)
    {
        view.onSlotReloaded (slot);
    }

    // Needed after a failure too, since the status of the slot may have changed.
    finishEdit();
    PluginActivityNote::set ({});
}

// Stores the preference for the plug-in in this slot and then brings the slot into line with it:
// enabling goes on to retryPlugin(), disabling turns the slot into a placeholder.
void PluginSlotCommands::setPluginDisabled (int slot, bool disabled)
{
    auto& chain = view.getChain();
    view.detachEditorsOfCrashedSlots();
    juce::PluginDescription description;

    if (! chain.getSlotDescription (slot, description))
        return;

    // The preference has to change before retryPlugin() is called, which returns at once for a
    // plug-in that is still disabled.
    view.getPluginManager().setDisabled (description, disabled);
    Diagnostics::log ((disabled ? "Disabled plugin: " : "Enabled plugin: ") + description.name);

    if (! disabled)
    {
        retryPlugin (slot);
        return;
    }

    // The open editor and the undo steps that added this instance go first, because the slot gives
    // the instance up below.
    if (auto* instance = chain.getInstance (slot))
    {
        view.closeEditorsOf (instance);
        steps.dropUndoStepsAdding (instance);
    }

    if (view.onBeforeSlotRemoved != nullptr)
        view.onBeforeSlotRemoved (slot);

    chain.makeSlotUnavailable (slot, "Disabled");

    // The same hook as after a successful retry: the content of the slot has changed while its
    // index has not.
    if (view.onSlotReloaded != nullptr)
        view.onSlotReloaded (slot);

    finishEdit();
}
