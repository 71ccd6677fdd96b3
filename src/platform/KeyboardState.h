#pragma once

// The keyboard as it is right now, read from the X server (JUCE's own
// modifier query only knows keys it has seen events for).
class KeyboardState
{
public:
    // True when a Shift key is held down. False without a display.
    static bool isShiftDown();

private:
    KeyboardState() = delete;
};
