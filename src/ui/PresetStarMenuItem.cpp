#include "ui/PresetStarMenuItem.h"
#include "rig/PresetLibrary.h"
#include "ui/MenuPainters.h"
#include "ui/Palette.h"
#include "ui/PresetBrowserMenu.h"

PresetStarMenuItem::PresetStarMenuItem (PresetLibrary& l, int index, bool isCurrentPreset, std::function<void()> onToggled)
    : CustomComponent (false), library (l), presetIndex (index), name (l.getPresetName (index)),
      current (isCurrentPreset), onFavouriteToggled (std::move (onToggled))
{
}

int PresetStarMenuItem::findPreset() const
{
    if (name.isEmpty())
        return -1;

    return library.getPresetName (presetIndex) == name ? presetIndex : library.indexOfPreset (name);
}

void PresetStarMenuItem::getIdealSize (int& idealWidth, int& idealHeight)
{
    idealWidth = 280;
    idealHeight = 30;
}

void PresetStarMenuItem::paint (juce::Graphics& g)
{
    drawMenuRow (g, getLocalBounds(), name, {}, hovered || isItemHighlighted(), current, {}, false, true, {}, false);

    const auto star = PresetBrowserMenu::createStarPath (getLocalBounds().toFloat());
    const auto index = findPreset();

    if (index >= 0 && library.isFavourite (index))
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

void PresetStarMenuItem::mouseDown (const juce::MouseEvent& e)
{
    starPressed = PresetBrowserMenu::isOnStar ((float) e.x);

    if (! starPressed)
        return;

    // A preset that is gone since the menu opened is left alone.
    if (const auto index = findPreset(); index >= 0)
        library.toggleFavourite (index);

    if (onFavouriteToggled)
        onFavouriteToggled();
    else
        repaint();
}

void PresetStarMenuItem::mouseUp (const juce::MouseEvent& e)
{
    const auto wasOnStar = starPressed;
    starPressed = false;

    if (! wasOnStar && e.mouseWasClicked() && ! PresetBrowserMenu::isOnStar ((float) e.x))
        triggerMenuItem();
}

void PresetStarMenuItem::mouseEnter (const juce::MouseEvent&)
{
    hovered = true;
    repaint();
}

void PresetStarMenuItem::mouseExit (const juce::MouseEvent&)
{
    starPressed = false;
    hovered = false;
    repaint();
}
