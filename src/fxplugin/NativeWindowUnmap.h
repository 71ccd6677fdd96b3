#pragma once

// Takes a top-level X11 window off the screen at the X server, without
// telling JUCE: no component hears of it, so nothing inside the window (a
// crashed plug-in's view) is called. The window stays allocated. Message
// thread; does nothing without a display.
void unmapNativeWindow (void* nativeWindowHandle);
