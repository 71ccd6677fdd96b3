#pragma once

#include "look/Palette.h"
#include "ui/WindowChrome.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>
#include "platform/Hook.h"

// A secondary window: window-colour background, our dark title bar with only
// a close button (moved by the window manager like any window), not
// resizable, Escape closes. Closing only hides it, so its content keeps its
// state.
class UtilityWindow : public juce::DialogWindow
{
public:
    explicit UtilityWindow (const juce::String& title)
        : juce::DialogWindow (title, Palette::window, true, true, 1.0f)
    {
        // Our own title bar, as on the main window: the frame looks the same
        // under every window manager.
        setUsingNativeTitleBar (false);
        setTitleBarHeight (WindowChrome::titleBarHeight);
        setResizable (false, false);
        WindowChrome::styleTopLevelWindow (*this);
    }

    ~UtilityWindow() override   { onClose = nullptr; }

    void visibilityChanged() override
    {
        juce::DialogWindow::visibilityChanged();
        WindowChrome::styleTopLevelWindow (*this);
    }

    void parentHierarchyChanged() override
    {
        juce::DialogWindow::parentHierarchyChanged();
        WindowChrome::styleTopLevelWindow (*this);
    }

    // The window's own focus goes on to a content that takes the keys itself.
    void focusGained (FocusChangeType) override
    {
        if (auto* content = getContentComponent(); content != nullptr && content->getWantsKeyboardFocus() && content->isShowing())
            content->grabKeyboardFocus();
    }

    void closeButtonPressed() override
    {
        setVisible (false);

        if (onClose != nullptr)
            onClose();
    }

    // Runs after the window was hidden by its close button or Escape.
    Hook<void()> onClose;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UtilityWindow)
};
