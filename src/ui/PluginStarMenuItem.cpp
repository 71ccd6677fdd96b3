#include "ui/PluginStarMenuItem.h"
#include "audio/PluginManager.h"
#include "ui/MenuPainters.h"
#include "ui/Palette.h"
#include "ui/PresetBrowserMenu.h"
#include "ui/StrumhallLookAndFeel.h"

PluginStarMenuItem::PluginStarMenuItem (PluginManager& pluginManager, const juce::PluginDescription& d,
                                        std::function<void()> onToggled)
    : juce::PopupMenu::CustomComponent (false),
      manager (pluginManager), description (d), onFavouriteToggled (std::move (onToggled))
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    setRepaintsOnMouseActivity (true);
}

void PluginStarMenuItem::getIdealSize (int& idealWidth, int& idealHeight)
{
    idealWidth = 280;
    idealHeight = 30;
}

void PluginStarMenuItem::paint (juce::Graphics& g)
{
    drawMenuRow (g, getLocalBounds(), description.name, {}, hovered || isItemHighlighted(), false, {}, false, true, {},
                 false);

    // The same star as the preset rows.
    const auto star = PresetBrowserMenu::createStarPath (getLocalBounds().toFloat());

    if (manager.isFavourite (description))
    {
        g.setColour (Palette::accent);
        g.fillPath (star);
    }
    else
    {
        g.setColour (Palette::textSecondary);
        g.strokePath (star, juce::PathStrokeType (1.2f));
    }
}

void PluginStarMenuItem::mouseEnter (const juce::MouseEvent&)
{
    hovered = true;
    repaint();
}

void PluginStarMenuItem::mouseExit (const juce::MouseEvent&)
{
    hovered = starPressed = false;
    repaint();
}

void PluginStarMenuItem::mouseDown (const juce::MouseEvent& e)
{
    starPressed = PresetBrowserMenu::isOnStar ((float) e.x);

    if (! starPressed)
        return;

    manager.toggleFavourite (description);

    if (onFavouriteToggled != nullptr)
        onFavouriteToggled();
    else
        repaint();
}

void PluginStarMenuItem::mouseUp (const juce::MouseEvent& e)
{
    const auto chosen = ! starPressed && e.mouseWasClicked() && ! PresetBrowserMenu::isOnStar ((float) e.x);
    starPressed = false;

    if (chosen)
        triggerMenuItem();
}
