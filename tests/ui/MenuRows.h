#pragma once

// The custom rows of popup menus on screen, found and pressed as a player would.

#include "ui/PresetStarMenuItem.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>

// A left-button event at x, 15 px down a row.
inline juce::MouseEvent mouseAt (juce::Component& c, float x, bool dragged = false)
{
    const juce::Point<float> p (x, 15.0f);
    const auto now = juce::Time::getCurrentTime();
    return { juce::Desktop::getInstance().getMainMouseSource(), p, juce::ModifierKeys::leftButtonModifier,
             juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, now, p, now, 1, dragged };
}

// The item of a menu (not its sub-menus) with this text, or null.
inline const juce::PopupMenu::Item* findMenuItem (const juce::PopupMenu& menu, const juce::String& text)
{
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        if (it.getItem().text == text)
            return &it.getItem();
    return nullptr;
}

// The star rows of the popup windows on screen.
inline juce::Array<PresetStarMenuItem*> findStarRows()
{
    juce::Array<PresetStarMenuItem*> rows;
    std::function<void (juce::Component&)> visit = [&] (juce::Component& c)
    {
        if (auto* row = dynamic_cast<PresetStarMenuItem*> (&c))
            rows.add (row);
        for (auto* child : c.getChildren())
            visit (*child);
    };

    for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
        visit (*juce::Desktop::getInstance().getComponent (i));
    return rows;
}
