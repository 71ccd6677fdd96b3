#pragma once

// The X windows on the test display, seen from a connection of the test's
// own: which windows live inside a window (a hosted plug-in's editor lives in
// the host's), and whether a window still exists. Xlib's header stays out of
// this one: its macros clash with JUCE's and GoogleTest's names.

#include <vector>

namespace xwindows
{
    // The windows inside a window, depth first; empty when there are none or it is gone.
    std::vector<unsigned long> descendantsOf (unsigned long window);

    bool exists (unsigned long window);

    // The window the window manager reports active (the root window's
    // _NET_ACTIVE_WINDOW); 0 when it reports none.
    unsigned long activeWindow();
}
