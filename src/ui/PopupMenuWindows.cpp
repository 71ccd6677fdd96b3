/*
 * Keeps popup-menu windows findable through two function-local statics, a list and the latest
 * window, both made of weak references. Registering a window fills both; the delayed steps resolve
 * their references only when the timer fires, so a window deleted in between reads as null.
 */
#include "ui/PopupMenuWindows.h"
#include "platform/WindowManager.h"

namespace
{
    PopupMenuWindowList& registered()
    {
        static PopupMenuWindowList windows;
        return windows;
    }

    juce::Component::SafePointer<juce::Component>& latest()
    {
        static juce::Component::SafePointer<juce::Component> window;
        return window;
    }

    void raiseLatest()
    {
        if (auto* window = latest().getComponent())
            if (window->isShowing())
                window->toFront (false);
    }
}

void registerPopupMenuWindow (juce::Component& window)
{
    WindowManager::setAlwaysOnTop (window, true);
    window.toFront (false);
    latest() = &window;

    auto& windows = registered();
    // Entries of deleted windows leave the list only here, at the next registration. A hidden
    // window that still exists stays listed, and getOpenPopupMenuWindows() filters it out.
    windows.erase (std::remove_if (windows.begin(), windows.end(), [] (auto& w) { return w == nullptr; }), windows.end());
    windows.emplace_back (&window);
}

PopupMenuWindowList getOpenPopupMenuWindows()
{
    PopupMenuWindowList open;
    for (auto& w : registered())
        if (w != nullptr && w->isShowing())
            open.push_back (w);
    return open;
}

void dismissPopupMenuWindowsLater (const PopupMenuWindowList& windows)
{
    juce::Timer::callAfterDelay (80, [windows]
    {
        for (auto& w : windows)
            if (auto* window = w.getComponent())
                if (window->isCurrentlyModal (false))
                    window->exitModalState (0);
    });
}

void raiseLatestPopupMenuSoon()
{
    juce::Timer::callAfterDelay (30, raiseLatest);
    juce::Timer::callAfterDelay (120, raiseLatest);
}
