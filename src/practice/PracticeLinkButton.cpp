/*
 * Keeps popup-menu presses and releases away from the text button, so a right-click reaches
 * onRightClick when set and does not click.
 */
#include "practice/PracticeLinkButton.h"

void PracticeComponent::LinkButton::mouseDown (const juce::MouseEvent& e)
{
    if (e.mods.isPopupMenu())
    {
        if (onRightClick != nullptr)
            onRightClick (e);

        return;
    }

    juce::TextButton::mouseDown (e);
}

void PracticeComponent::LinkButton::mouseUp (const juce::MouseEvent& e)
{
    if (! e.mods.isPopupMenu())
        juce::TextButton::mouseUp (e);
}
