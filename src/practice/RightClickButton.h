/*
 * Routes a popup-menu press to a callback and keeps both that press and its release from the
 * wrapped button class.
 */
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>
#include "platform/Hook.h"

// A button that reports right-clicks to onRightClick instead of clicking.
template <typename ButtonType>
class RightClickButton : public ButtonType
{
public:
    using ButtonType::ButtonType;

    Hook<void (const juce::MouseEvent&)> onRightClick;

    void mouseDown (const juce::MouseEvent& e) override
    {
        if (e.mods.isPopupMenu())
        {
            if (onRightClick != nullptr)
                onRightClick (e);

            return;
        }

        ButtonType::mouseDown (e);
    }

    // Filtered like the press, since the base class was not told of that press.
    void mouseUp (const juce::MouseEvent& e) override
    {
        if (! e.mods.isPopupMenu())
            ButtonType::mouseUp (e);
    }
};
