/*
 * Readies the X display for GUI tests: X errors are ignored, and the window-manager atoms are
 * created on a connection held until the process ends.
 */
#include "ui/BareDisplay.h"

#include <X11/Xlib.h>
#include <initializer_list>

void prepareBareDisplay()
{
    // Xlib's default handler would end the process on an X error.
    XSetErrorHandler ([] (Display*, XErrorEvent*) { return 0; });

    // The connection stays open: the server forgets its atoms when its last client leaves.
    static Display* const display = XOpenDisplay (nullptr);

    if (display != nullptr)
    {
        for (auto* name : { "WM_PROTOCOLS", "WM_DELETE_WINDOW", "WM_TAKE_FOCUS", "_NET_WM_PING", "WM_STATE",
                            "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE", "_NET_WM_WINDOW_TYPE_NORMAL",
                            "_NET_WM_WINDOW_TYPE_COMBO", "_NET_WM_STATE_ABOVE", "_NET_WM_STATE_SKIP_TASKBAR",
                            "_MOTIF_WM_HINTS" })
            XInternAtom (display, name, False);
        XSync (display, False);
    }
}
