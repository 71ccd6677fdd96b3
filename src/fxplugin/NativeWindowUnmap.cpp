#include "fxplugin/NativeWindowUnmap.h"

// Xlib's macros clash with JUCE's names: this file includes nothing else.
#include <X11/Xlib.h>
#include <cstdint>

void unmapNativeWindow (void* nativeWindowHandle)
{
    if (nativeWindowHandle == nullptr)
        return;

    // A connection of our own: JUCE's stays untouched.
    static Display* const display = XOpenDisplay (nullptr);

    if (display == nullptr)
        return;

    const auto window = (::Window) reinterpret_cast<std::uintptr_t> (nativeWindowHandle);
    XUnmapWindow (display, window);
    // A window manager keeps its frame unless the client says it withdrew.
    XWithdrawWindow (display, window, DefaultScreen (display));
    XFlush (display);
}
