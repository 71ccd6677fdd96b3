/*
 * Builds the popup menu of one plug-in slot and carries out the item chosen from it. The
 * constructor picks the items from the state of the slot at that moment, and keeps that state, a
 * ref to the slot and the replacement candidates. perform() runs later, when the asynchronous menu
 * answers, and reads the result against those kept values. Edits go to the view's slot commands,
 * while removal goes to the view, which asks for confirmation.
 */
#include "ui/PluginSlotMenu.h"
#include "audio/PluginCategory.h"
#include "audio/PluginChain.h"
#include "audio/PluginManager.h"
#include "look/Palette.h"

PluginSlotMenu::PluginSlotMenu (PluginChainComponent& owner, int slot)
    : view (&owner), ref (owner.refForSlot (slot))
{
    auto& chain = owner.getChain();
    // Kept for perform(), which accepts only the results that belong to the branch built here.
    loaded = chain.getInstance (slot) != nullptr;

    if (loaded)
    {
        menu.addItem (renameId, "Rename plugin...");
        addReplaceSubmenu (slot);
        addIconSubmenu (slot);
        menu.addItem (duplicateId, "Duplicate plugin", ! (owner.isKeysChain() && slot == 0));
    }
    else
    {
        juce::PluginDescription description;
        const auto known = chain.getSlotDescription (slot, description);

        // The crash test comes first, so a crashed slot offers disabling and not a retry, whatever
        // its stored preference.
        if (chain.isSlotCrashed (slot))
            menu.addItem (disableId, "Disable plugin");
        else if (known && owner.getPluginManager().isDisabled (description))
            menu.addItem (enableId, "Enable plugin");
        else
            menu.addItem (retryId, "Try loading again");

        addReplaceSubmenu (slot);
    }

    menu.addSeparator();
    menu.addItem (removeId, "Remove plugin...");
}

void PluginSlotMenu::addReplaceSubmenu (int slot)
{
    auto& owner = *view;
    juce::PluginDescription current;
    const auto known = owner.getChain().getSlotDescription (slot, current);
    // An instrument in the keys chain can be swapped only for another instrument. In other cases,
    // an unknown description included, only plug-ins that are not instruments fit.
    const auto wantInstrument = owner.isKeysChain() && known && current.isInstrument;

    auto fits = [wantInstrument] (const juce::PluginDescription& d) { return d.isInstrument == wantInstrument; };
    juce::Array<juce::PluginDescription> candidates;

    // The plug-in already in the slot is left out of its own replacements.
    for (const auto& d : owner.getPluginManager().getKnownPluginList().getTypes())
        if (fits (d) && ! (known && d.isDuplicateOf (current)))
            candidates.add (d);

    candidates = owner.getPluginManager().filterByFormatPreference (candidates);

    // Without candidates the submenu is left out altogether.
    if (candidates.isEmpty())
        return;

    // A star here only toggles the favourite.
    juce::PopupMenu sub;
    // Ids count up from firstReplaceId along replaceItems, so firstReplaceId + 3 is its fourth
    // entry when perform() turns the result back into a plug-in.
    owner.buildPluginMenu (sub, candidates, replaceItems, firstReplaceId, fits, nullptr);
    menu.addSubMenu ("Replace with", sub, true);
}

void PluginSlotMenu::addIconSubmenu (int slot)
{
    const auto current = view->getChain().getSlotIcon (slot);
    const auto& categories = getPluginCategories();
    juce::PopupMenu sub;
    // "None" carries the tick while the slot has no icon; otherwise the matching category does.
    sub.addItem (noIconId, "None", true, current.isEmpty());

    for (size_t i = 0; i < categories.size(); ++i)
    {
        const auto& category = categories[i];
        // An image that failed to render shows no icon.
        sub.addItem (firstIconId + (int) i, category.label, true, category.id == current,
                     renderPluginCategoryIcon (category.id, Palette::textPrimary, 36));
    }

    menu.addSubMenu ("Assign icon", sub, true);
}

void PluginSlotMenu::perform (int result) const
{
    // JUCE answers 0 when the menu is closed without a choice.
    if (view == nullptr || result == 0)
        return;

    // The slot may have moved or gone while the menu was open, so the index given to the
    // constructor is not reused.
    const auto slot = view->findSlot (ref);

    if (slot < 0)
        return;

    auto& commands = view->getSlotCommands();

    // Replacement ids have no upper limit and are handled first. The other ids must therefore stay
    // below firstReplaceId, or they would end up here.
    if (result >= firstReplaceId)
    {
        if (juce::isPositiveAndBelow (result - firstReplaceId, replaceItems.size()))
            commands.replacePlugin (slot, replaceItems.getReference (result - firstReplaceId));

        return;
    }

    if (result == removeId)
    {
        view->confirmRemovePlugin (slot);
        return;
    }

    const auto& categories = getPluginCategories();

    // This is the state from when the menu was built, in keeping with the items shown.
    // duplicatePlugin() and renamePlugin() check for themselves that the slot still has a live
    // plug-in.
    if (loaded)
    {
        if (result == duplicateId)
            commands.duplicatePlugin (slot);
        else if (result == renameId)
            commands.renamePlugin (slot);
        else if (result == noIconId)
            commands.setSlotIcon (slot, {});
        else if (juce::isPositiveAndBelow (result - firstIconId, (int) categories.size()))
            commands.setSlotIcon (slot, categories[(size_t) (result - firstIconId)].id);
    }
    else
    {
        if (result == enableId)
            commands.setPluginDisabled (slot, false);
        else if (result == retryId)
            commands.retryPlugin (slot);
        else if (result == disableId)
            commands.setPluginDisabled (slot, true);
    }
}

void PluginSlotMenu::show (PluginChainComponent& owner, int slot)
{
    if (! juce::isPositiveAndBelow (slot, owner.getChain().getNumSlots()))
        return;

    // The callback holds a shared pointer, which keeps the menu object and its candidates alive
    // after this function returns and until the answer has been handled.
    auto shown = std::make_shared<PluginSlotMenu> (owner, slot);
    auto options = juce::PopupMenu::Options().withMousePosition();

    // withTargetComponent() moves the target area to the bounds of the row, so withMousePosition()
    // is applied once more to open the menu at the pointer.
    if (auto* row = owner.getRow (slot))
        options = options.withTargetComponent (row).withMousePosition();

    shown->menu.showMenuAsync (options, [shown] (int result) { shown->perform (result); });
}
