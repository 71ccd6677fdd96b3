#include "platform/KeyboardState.h"

#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <dlfcn.h>
#include <initializer_list>

// libX11 is loaded at run time, as JUCE does, so that Tonmarr FX needs no
// link to it.
bool KeyboardState::isShiftDown()
{
    // Loaded once and kept: Xlib does not like being unloaded.
    static void* const library = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);

    if (library == nullptr)
        return false;

    using OpenDisplay  = Display* (*) (const char*);
    using CloseDisplay = int (*) (Display*);
    using QueryKeymap  = int (*) (Display*, char*);
    using SymToCode    = KeyCode (*) (Display*, KeySym);

    auto openDisplay  = (OpenDisplay)  dlsym (library, "XOpenDisplay");
    auto closeDisplay = (CloseDisplay) dlsym (library, "XCloseDisplay");
    auto queryKeymap  = (QueryKeymap)  dlsym (library, "XQueryKeymap");
    auto symToCode    = (SymToCode)    dlsym (library, "XKeysymToKeycode");

    bool down = false;

    if (openDisplay != nullptr && closeDisplay != nullptr && queryKeymap != nullptr && symToCode != nullptr)
    {
        if (Display* display = openDisplay (nullptr))
        {
            char keys[32] = {};
            queryKeymap (display, keys);

            for (KeySym sym : { (KeySym) XK_Shift_L, (KeySym) XK_Shift_R })
            {
                const KeyCode code = symToCode (display, sym);

                if (code != 0 && (keys[code / 8] & (1 << (code % 8))) != 0)
                    down = true;
            }

            closeDisplay (display);
        }
    }

    return down;
}
