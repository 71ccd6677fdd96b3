#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>

// The chrome of the program's top-level windows on the X11 desktop. Every
// window draws its own dark title bar (the look-and-feel's title bar and
// TitleBarButtons) instead of the window manager's; this class gives those
// windows the behaviour of a native frame:
//
// - a drag on the title bar moves the window, and a drag on the edge of a
//   resizable one sizes it, both performed by the window manager (by the
//   window itself when there is none);
// - a window with a maximise handler runs it instead of maximising, once per
//   fast series of clicks;
// - the always-on-top state survives hiding and recreating the native window;
// - programmatic resizes are bracketed so their last frame paints at once.
//
// Callers call styleTopLevelWindow whenever the native window may have been
// (re)created: after construction, when shown, on a parent-hierarchy change.
// Message thread only.
class WindowChrome
{
public:
    // The height of our title bar.
    static constexpr int titleBarHeight = 32;

    static void styleTopLevelWindow (juce::Component& window);

    // The function that runs instead of maximising the window; nothing
    // happens for a window without a native window.
    static void setMaximiseHandler (juce::Component& window, std::function<void()> handler);

    // A maximise request (button, title-bar double-click): runs the window's
    // handler asynchronously, unless a request of any window was accepted
    // within the double-click time. True when accepted.
    static bool requestMaximise (juce::Component& window);

    // Bracket a size change made by the program; calls may nest.
    static void beginWindowResize (juce::Component& window);
    static void endWindowResize (juce::Component& window);
    static int getResizeDepth() noexcept;

    // Shows, restores from minimised and brings the window to the front with the focus.
    static void bringWindowToFront (juce::Component& window);

    // Our title bar: the title in capitals, the product name in two colours.
    static void drawTitleBar (juce::Graphics& g, juce::DocumentWindow& window, int width, int height, const juce::Image* icon);
};
