#pragma once

#include "ui/PluginChainComponent.h"

// The menu a right click on a chain row opens. A loaded slot offers rename,
// "Replace with", "Assign icon", duplicate and remove; a placeholder offers
// enable (when its plug-in is disabled) or "Try loading again", a crashed
// slot "Disable plugin", both then "Replace with" and remove. The chosen item
// runs the view's slot command on the slot found again by its plug-in, or,
// for a slot without one, only while the view's rows are the same; a menu
// outlived by its view or its slot does nothing. Message thread only.
class PluginSlotMenu
{
public:
    enum ItemId
    {
        duplicateId = 1, renameId = 2, removeId = 3, enableId = 4, retryId = 5, disableId = 6,
        noIconId = 99, firstIconId = 100, firstReplaceId = 1000
    };

    // Builds the menu of the slot, which must be in the chain.
    PluginSlotMenu (PluginChainComponent& view, int slot);

    const juce::PopupMenu& getMenu() const noexcept                  { return menu; }
    const juce::Array<juce::PluginDescription>& getReplaceItems() const noexcept   { return replaceItems; }

    // Carries out the chosen item; 0 (dismissed) does nothing.
    void perform (int result) const;

    // Shows the slot's menu at the mouse; nothing for a slot that is not there.
    static void show (PluginChainComponent& view, int slot);

private:
    void addReplaceSubmenu (int slot);
    void addIconSubmenu (int slot);

    juce::Component::SafePointer<PluginChainComponent> view;
    PluginChainComponent::SlotRef ref;
    bool loaded = false;
    juce::Array<juce::PluginDescription> replaceItems;
    juce::PopupMenu menu;

    JUCE_DECLARE_NON_COPYABLE (PluginSlotMenu)
};
