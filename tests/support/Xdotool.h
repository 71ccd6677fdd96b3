#pragma once

// The pointer of the test display, driven as a player would through xdotool
// (XTEST): real presses, moves and releases that reach the window manager and
// the program alike. Between the steps of a drag the caller's own message loop
// runs, so a window in this process follows. Screen coordinates in pixels.

#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>

namespace xdotool
{
    // Runs xdotool with the arguments and waits for it; true when it succeeded.
    bool run (const juce::StringArray& args);

    bool moveTo (juce::Point<int> screen);

    // Clicks the left button at the point, count times in a fast series.
    bool clickAt (juce::Point<int> screen, int count = 1);

    // Presses the left button at one point, moves to the other in steps and
    // releases it there; between the steps, between() runs (pumping a loop).
    bool drag (juce::Point<int> from, juce::Point<int> to, const std::function<void()>& between);
}
