/*
 * Ties a star menu item to the plug-in manager's favourites through a weak reference: once the
 * manager is deleted, the item reads as not a favourite and a toggle changes nothing.
 */
#include "ui/PluginStarMenuItem.h"
#include "audio/PluginManager.h"

PluginStarMenuItem::PluginStarMenuItem (PluginManager& pluginManager, const juce::PluginDescription& d,
                                        std::function<void()> onToggled)
    : StarMenuItem (d.name, false, std::move (onToggled)), manager (&pluginManager), description (d)
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

bool PluginStarMenuItem::isFavourite() const   { return manager != nullptr && manager->isFavourite (description); }

void PluginStarMenuItem::toggleFavourite()
{
    if (manager != nullptr)
        manager->toggleFavourite (description);
}
