/*
 * Opens the modal dialogs for adding a jam and for a refused name, and returns at once. The answer
 * to the first arrives later through the callback it was given, so the caller must make sure that
 * whatever the callback captures is still alive then.
 */
#include "jam/JamManagerDialogs.h"

#include "app/AlertLayout.h"
#include "ui/DialogFieldFocus.h"
#include "ui/DialogHelpers.h"

namespace JamManagerDialogs
{
    void showAddJam (juce::Component* owner, const juce::String& proposedName, const juce::StringArray& groups,
                     const juce::String& group, std::function<void (const juce::String&, const juce::String&)> chosen)
    {
        // "Ungrouped" takes index 0, so the first group sits at index 1.
        juce::StringArray items { "Ungrouped" };
        items.addArray (groups);

        int preselected = 0;

        // Stops at the first match. With groups Rock and Blues and the group "blues", index 2 is
        // chosen; an empty or unknown group leaves 0, "Ungrouped".
        for (int i = 1; i < items.size() && group.isNotEmpty() && preselected == 0; ++i)
            if (items[i].equalsIgnoreCase (group))
                preselected = i;

        auto* alert = new juce::AlertWindow ("Add Jam", "Name for this jam:", juce::MessageBoxIconType::NoIcon, owner);
        alert->addTextEditor ("name", proposedName);
        alert->addComboBox ("group", items, "Group");

        auto* box = alert->getComboBoxComponent ("group");
        box->getProperties().set ("nameDropdown", true);
        box->setSelectedItemIndex (preselected, juce::dontSendNotification);

        alert->addButton ("OK", 1, juce::KeyPress (juce::KeyPress::returnKey));
        alert->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));
        layoutDialogFields (*alert, 320);
        keepAlertAbovePinnedWindows (*alert);

        juce::Component::SafePointer<juce::AlertWindow> dialog (alert);

        // The list is captured by copy, so the chosen index still points at the name the user saw,
        // even if the groups have changed meanwhile.
        alert->enterModalState (true, juce::ModalCallbackFunction::create ([dialog, items, chosen] (int result)
        {
            if (result != 1 || dialog == nullptr || chosen == nullptr)
                return;

            // Index 0 and -1 (no selection) both give an empty group. The name is not checked
            // here, so an empty one reaches the callback as well.
            const int index = dialog->getComboBoxComponent ("group")->getSelectedItemIndex();
            chosen (dialog->getTextEditorContents ("name").trim(), index > 0 ? items[index] : juce::String());
        }), true);

        if (auto* editor = alert->getTextEditor ("name"))
            focusDialogField (*alert, *editor);
    }

    void showRenameFailed (juce::Component* owner, const juce::String& name)
    {
        showOkAlert (juce::MessageBoxIconType::NoIcon, "Rename failed",
                     "A jam named \"" + name + "\" already exists, or the name can't be used.", owner, nullptr);
    }
}
