#pragma once

// The test display as a player meets it: the mouse moved and clicked through
// xdotool (real X input, to whichever window lies under the pointer, as for
// a plug-in's editor embedded in a host window), and the screen read back.
// Xlib's own header stays out of this one: its macros clash with JUCE's.

#include <juce_graphics/juce_graphics.h>

namespace screeninput
{
    // Each runs xdotool and pumps the message loop a little afterwards.
    bool moveTo (juce::Point<int> screen);
    bool click (juce::Point<int> screen, int button = 1);
    // Presses at from, moves there in steps, releases at to.
    bool drag (juce::Point<int> from, juce::Point<int> to, int steps = 8);

    // The pixels of that part of the screen.
    juce::Image capture (juce::Rectangle<int> screenArea);
}
