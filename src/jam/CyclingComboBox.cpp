/*
 * Adds hover state and arrow presses to a combo box. The listener hears the box and its children
 * and keeps cycleHovered in the component properties, repainting on a change. mouseDown turns a
 * press on an arrow into cycle(); other presses go on to ComboBox.
 */
#include "jam/CyclingComboBox.h"
#include "ui/WidgetStyles.h"

CyclingComboBox::CyclingComboBox()
{
    auto& props = getProperties();
    props.set ("hoverCycle", true);
    props.set ("nameDropdown", true);
    props.set ("centred", true);
    setWantsKeyboardFocus (false);
    addMouseListener (&hoverListener, true);
}

CyclingComboBox::~CyclingComboBox()
{
    removeMouseListener (&hoverListener);
}

void CyclingComboBox::HoverListener::mouseEnter (const juce::MouseEvent&)
{
    box.setCycleHovered (true);
}

void CyclingComboBox::HoverListener::mouseExit (const juce::MouseEvent& e)
{
    // Onto the box's own label counts as still over the box.
    box.setCycleHovered (box.getLocalBounds().contains (e.getEventRelativeTo (&box).getPosition()));
}

bool CyclingComboBox::isCycleHovered() const
{
    return (bool) getProperties().getWithDefault ("cycleHovered", false);
}

void CyclingComboBox::setCycleHovered (bool hovered)
{
    // ComboBox::setTooltip also hands the text to its label, so a tip that getTooltip() computes
    // is refreshed there on entry.
    if (hovered)
        setTooltip (getTooltip());

    if (isCycleHovered() == hovered)
        return;

    getProperties().set ("cycleHovered", hovered);
    repaint();
}

void CyclingComboBox::mouseDown (const juce::MouseEvent& e)
{
    if (isEnabled() && ! e.mods.isRightButtonDown())
    {
        const auto at = e.getEventRelativeTo (this).position;

        for (auto direction : { -1, 1 })
            if (getCycleArrowArea (*this, direction).contains (at))
            {
                cycle (direction);
                return;
            }
    }

    juce::ComboBox::mouseDown (e);
}

void CyclingComboBox::cycle (int direction)
{
    if (! isEnabled() || direction == 0 || getNumItems() == 0)
        return;

    // With 5 items, index 4 stepping forward gives 5, clamped back to 4; no selection (-1) lands
    // on 0 either way.
    const auto target = juce::jlimit (0, getNumItems() - 1, getSelectedItemIndex() + (direction < 0 ? -1 : 1));

    // A disabled neighbour stops the step; it is not skipped.
    if (isItemEnabled (getItemId (target)))
        setSelectedItemIndex (target, juce::sendNotificationSync);
}
