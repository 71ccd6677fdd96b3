/*
 * Creates a fixed list of window-manager atoms on the X server, over one connection that later
 * calls reuse.
 */
#include "support/BareDisplay.h"

#include <X11/Xlib.h>
#include <initializer_list>

void prepareBareDisplay()
{
    // Xlib's default handler ends the process on a protocol error; this one ignores it.
    XSetErrorHandler ([] (Display*, XErrorEvent*) { return 0; });

    // The connection stays open: the server forgets its atoms when its last client leaves.
    static Display* const display = XOpenDisplay (nullptr);

    // Without a reachable display, only the error handler is installed.
    if (display != nullptr)
    {
        // Passing False creates a name that does not exist yet instead of only looking it up.
        for (auto* name : { "WM_PROTOCOLS", "WM_DELETE_WINDOW", "WM_TAKE_FOCUS", "_NET_WM_PING", "WM_CHANGE_STATE",
                            "WM_STATE", "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN",
                            "_NET_WM_WINDOW_TYPE_NORMAL", "_NET_WM_WINDOW_TYPE_COMBO", "_NET_WM_STATE_ABOVE",
                            "_NET_WM_STATE_SKIP_TASKBAR", "_MOTIF_WM_HINTS", "_NET_WM_ALLOWED_ACTIONS",
                            "_NET_WM_ACTION_MOVE", "_NET_WM_ACTION_RESIZE", "_NET_WM_ACTION_CLOSE",
                            "_NET_WM_ACTION_MINIMIZE", "_NET_WM_ACTION_MAXIMIZE_HORZ",
                            "_NET_WM_ACTION_MAXIMIZE_VERT", "_NET_WM_ACTION_FULLSCREEN" })
            XInternAtom (display, name, False);
        XSync (display, False);
    }
}
