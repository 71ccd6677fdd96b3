#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// What our top-level windows ask of the X11 window manager (EWMH), which
// JUCE does not offer or does in a way that breaks hosted plug-in editors:
//
// - moves and edge resizes that the window manager performs, so that windows
//   without the native title bar move and size like any other window;
// - always-on-top that keeps the native window: JUCE destroys and recreates
//   the native window to change it, which takes every X window embedded in it
//   (a plug-in's editor) down with it.
//
// Without a window manager (or one that cannot do a request) the calls report
// it and the caller does the work itself. Message thread only.
class WindowManager
{
public:
    // True while an EWMH window manager runs on the display.
    static bool isRunning();

    // Where a window-manager drag acts: the whole window, or an edge or corner.
    enum class Drag { move, top, bottom, left, right, topLeft, topRight, bottomLeft, bottomRight };

    // Hands the left-button drag in progress, pressed at a point on the screen,
    // over to the window manager, which moves or resizes the window's native
    // window until the button is released, keeping the pressed point under the
    // pointer. JUCE never sees that release, so the drag is ended for it here.
    // False (nothing done) without a native window, a held button or a window
    // manager that can do it.
    static bool beginDrag (juce::Component& window, Drag drag, juce::Point<int> pressedOnScreen);

    // Keeps the window above all others or not. A window on the desktop keeps
    // its native window; one that is not gets JUCE's own flag. The state is
    // remembered with the window and applied again by reapplyAlwaysOnTop.
    static void setAlwaysOnTop (juce::Component& window, bool onTop);
    static bool isAlwaysOnTop (const juce::Component& window);

    // True when a showing desktop window is kept on top: new alerts and
    // windows must be too, or they open behind it.
    static bool isAnyWindowAlwaysOnTop();

    // Gives a native window the remembered state again: the window manager
    // forgets it when the window is hidden, and JUCE when it recreates it.
    static void reapplyAlwaysOnTop (juce::Component& window);

    // The window manager's record of the window: managed by it at all, kept
    // above, minimised.
    static bool isManaged (const juce::Component& window);
    static bool isMarkedAbove (const juce::Component& window);
    static bool isMarkedHidden (const juce::Component& window);
};
