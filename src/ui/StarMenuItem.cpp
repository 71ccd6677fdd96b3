/*
 * Paints one menu row and splits its mouse input: a press on the star acts at once in mouseDown,
 * while the row's item is triggered only on release in mouseUp, which reads the starPressed flag
 * that mouseDown left.
 */
#include "ui/StarMenuItem.h"
#include "ui/MenuPainters.h"
#include "look/Palette.h"
#include "ui/PresetBrowserMenu.h"

// The false stops the menu from triggering the row by itself, so a star press can leave it open.
StarMenuItem::StarMenuItem (const juce::String& rowTitle, bool isCurrentRow, std::function<void()> onToggled)
    : juce::PopupMenu::CustomComponent (false),
      title (rowTitle), current (isCurrentRow), onFavouriteToggled (std::move (onToggled))
{
}

void StarMenuItem::getIdealSize (int& idealWidth, int& idealHeight)
{
    idealWidth = 280;
    idealHeight = 30;
}

void StarMenuItem::paint (juce::Graphics& g)
{
    drawMenuRow (g, getLocalBounds(), title, {}, hovered || isItemHighlighted(), current, {}, false, true, {}, false);

    const auto star = PresetBrowserMenu::createStarPath (getLocalBounds().toFloat());

    if (isFavourite())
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

void StarMenuItem::mouseDown (const juce::MouseEvent& e)
{
    starPressed = PresetBrowserMenu::isOnStar ((float) e.x);

    if (! starPressed)
        return;

    toggleFavourite();

    if (onFavouriteToggled != nullptr)
        onFavouriteToggled();
    else
        repaint();
}

void StarMenuItem::mouseUp (const juce::MouseEvent& e)
{
    // The flag is read, then cleared, so a press that began on the star does not trigger the item
    // even when released elsewhere on the row.
    const auto wasOnStar = starPressed;
    starPressed = false;

    if (! wasOnStar && e.mouseWasClicked() && ! PresetBrowserMenu::isOnStar ((float) e.x))
        triggerMenuItem();
}

void StarMenuItem::mouseEnter (const juce::MouseEvent&)
{
    hovered = true;
    repaint();
}

void StarMenuItem::mouseExit (const juce::MouseEvent&)
{
    starPressed = hovered = false;
    repaint();
}
