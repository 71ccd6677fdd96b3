#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <vector>

// The registry of the popup-menu windows the look-and-feel prepares, so that
// code which closes one menu and opens another can keep the new one on top
// and dismiss the old ones: take getOpenPopupMenuWindows(), open the new menu,
// then dismissPopupMenuWindowsLater (the list taken before) and
// raiseLatestPopupMenuSoon(). Message thread only; the delayed steps hold
// weak references, so a window deleted meanwhile is skipped.
using PopupMenuWindowList = std::vector<juce::Component::SafePointer<juce::Component>>;

// Called by the look-and-feel for every popup-menu window it prepares: the
// window stays on top and comes to the front without the focus.
void registerPopupMenuWindow (juce::Component& window);

// The registered windows that still exist and are showing.
PopupMenuWindowList getOpenPopupMenuWindows();

// 80 ms later, each listed window that still exists and is modal leaves its
// modal state with result 0, as if dismissed.
void dismissPopupMenuWindowsLater (const PopupMenuWindowList& windows);

// 30 ms and again 120 ms later, the most recently prepared window, if it still
// shows, comes to the front without taking the focus.
void raiseLatestPopupMenuSoon();
