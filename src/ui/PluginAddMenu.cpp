/*
 * Fills a popup menu from the manager's favourites, recent plug-ins and the fitting candidates,
 * and hands the chosen description to the view. Item ids are positions: an entry gets the first id
 * plus its index in a shared array, and the result is turned back into a description by the
 * reverse subtraction. A click on a star opens a newly built menu before the old one is dismissed.
 * The callbacks can run after the view is gone, so they test a SafePointer to it before they touch
 * anything else.
 */
#include "ui/PluginAddMenu.h"
#include "audio/PluginChain.h"
#include "audio/PluginManager.h"
#include "ui/PluginChainComponent.h"
#include "ui/PluginStarMenuItem.h"
#include "ui/PopupMenuWindows.h"

namespace
{
    constexpr int scanItemId = 100000;
}

PluginAddMenu::PluginAddMenu (PluginChainComponent& owner, PluginChain& chainToShow, PluginManager& pluginManager)
    : view (owner), chain (chainToShow), manager (pluginManager)
{
}

juce::Array<juce::PluginDescription> PluginAddMenu::getAddCandidates() const
{
    const auto keys = view.isKeysChain();
    // A keys chain offers only instruments until it has one and only effects afterwards; other
    // chains are never offered instruments.
    const auto wantInstrument = keys && ! chain.hasInstrument();
    juce::Array<juce::PluginDescription> candidates;

    for (const auto& d : manager.getKnownPluginList().getTypes())
        if (keys ? d.isInstrument == wantInstrument : ! d.isInstrument)
            candidates.add (d);

    return manager.filterByFormatPreference (candidates);
}

void PluginAddMenu::showAddMenu()
{
    const auto keys = view.isKeysChain();
    const auto wantInstrument = keys && ! chain.hasInstrument();
    const auto candidates = getAddCandidates();
    // Shared because showMenuAsync returns at once: the array must outlive this call for the
    // result callback to look up the chosen entry.
    auto items = std::make_shared<juce::Array<juce::PluginDescription>>();
    juce::PopupMenu menu;

    if (! candidates.isEmpty())
    {
        // The candidates are already filtered, but favourites and recents come from the manager
        // unfiltered, so buildPluginMenu needs the same test for them.
        auto fits = [keys, wantInstrument] (const juce::PluginDescription& d)
        {
            return keys ? d.isInstrument == wantInstrument : ! d.isInstrument;
        };

        juce::Component::SafePointer<PluginChainComponent> self (&view);
        buildPluginMenu (menu, candidates, *items, 1, fits, [self, this]
        {
            if (self != nullptr)
                reopenAddMenuSoon();
        });
    }
    else
    {
        // The message is disabled and cannot be chosen, so its id 1 never stands for a plug-in
        // here.
        menu.addItem (1, keys ? (wantInstrument ? "No instruments found - scan plugins first"
                                                : "No audio effects found - scan plugins first")
                              : "No plugins scanned yet",
                      false);

        if (view.onScanRequested != nullptr)
            menu.addItem (scanItemId, "Scan for plugins...");
    }

    juce::Component::SafePointer<PluginChainComponent> self (&view);
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&view.getAddButton()), [self, items] (int result)
    {
        if (self == nullptr || result == 0)
            return;

        if (result == scanItemId)
        {
            if (self->onScanRequested != nullptr)
                self->onScanRequested();
        }
        else if (result >= 1 && result <= items->size())
        {
            // Ids start at 1 because 0 means the menu was closed without a choice; result 1 is
            // therefore items[0].
            self->addPlugin (items->getReference (result - 1));
        }
    });
}

void PluginAddMenu::reopenAddMenuSoon()
{
    // The star changed the favourites: a fresh menu replaces the open one.
    // The menu lives as long as its view.
    juce::Component::SafePointer<PluginChainComponent> self (&view);
    // The star sits inside the menu that is to be replaced, so the rebuild waits until the click
    // has been handled.
    juce::MessageManager::callAsync ([self, this]
    {
        if (self == nullptr)
            return;

        // The old menu goes only once the new one shows, so the list never blinks away.
        const auto open = getOpenPopupMenuWindows();
        // The open windows are collected before this call; afterwards the new menu would be among
        // them and be dismissed too.
        showAddMenu();
        dismissPopupMenuWindowsLater (open);
        raiseLatestPopupMenuSoon();
    });
}

void PluginAddMenu::addPluginMenuItem (juce::PopupMenu& menu, const juce::PluginDescription& description,
                                              int id, const std::function<void()>& onFavouriteToggled)
{
    auto item = std::make_unique<PluginStarMenuItem> (manager, description, onFavouriteToggled);
    menu.addCustomItem (id, std::move (item), nullptr, description.name);
}

// Appends to items in the order the entries are created, so the array must stay as it is while the
// menu is open. The filter applies to favourites and recents only; candidates are listed as given.
// A plug-in may appear as a favourite, as a recent one and under its maker, each time with an id
// of its own.
void PluginAddMenu::buildPluginMenu (juce::PopupMenu& menu, const juce::Array<juce::PluginDescription>& candidates,
                                            juce::Array<juce::PluginDescription>& items, int firstId,
                                            const std::function<bool (const juce::PluginDescription&)>& filter,
                                            const std::function<void()>& onFavouriteToggled)
{
    auto addEntry = [&] (juce::PopupMenu& target, const juce::PluginDescription& d)
    {
        // Taken before the add: with firstId 1 and three items already stored, the id is 4 and the
        // description lands at index 3.
        const auto id = firstId + items.size();
        items.add (d);
        addPluginMenuItem (target, d, id, onFavouriteToggled);
    };

    auto passing = [&] (const juce::Array<juce::PluginDescription>& list)
    {
        juce::Array<juce::PluginDescription> out;

        for (const auto& d : list)
            if (filter == nullptr || filter (d))
                out.add (d);

        return out;
    };

    const auto favourites = passing (manager.getFavourites());
    const auto recents = passing (manager.getRecents());

    if (! favourites.isEmpty())
    {
        menu.addSectionHeader ("FAVORITES");

        for (const auto& d : favourites)
            addEntry (menu, d);
    }

    if (! recents.isEmpty())
    {
        menu.addSectionHeader ("RECENT");

        for (const auto& d : recents)
            addEntry (menu, d);
    }

    if (! favourites.isEmpty() || ! recents.isEmpty())
        menu.addSeparator();

    auto groupOf = [] (const juce::PluginDescription& d)
    {
        // Used both to collect the groups and to pick their members, so a plug-in without a maker
        // still finds its submenu. Both comparisons are case-sensitive: two spellings of a maker
        // give two submenus.
        return d.manufacturerName.isEmpty() ? juce::String ("Other") : d.manufacturerName;
    };

    juce::StringArray groups;

    for (const auto& d : candidates)
        groups.addIfNotAlreadyThere (groupOf (d));

    groups.sortNatural();

    for (const auto& group : groups)
    {
        juce::Array<juce::PluginDescription> members;

        for (const auto& d : candidates)
            if (groupOf (d) == group)
                members.add (d);

        // Stable, so plug-ins with the same name, such as one plug-in in two formats, keep their
        // order from candidates.
        std::stable_sort (members.begin(), members.end(), [] (const auto& a, const auto& b)
        {
            return a.name.compareIgnoreCase (b.name) < 0;
        });

        juce::PopupMenu sub;

        for (const auto& d : members)
            addEntry (sub, d);

        menu.addSubMenu (group, sub, true);
    }
}
