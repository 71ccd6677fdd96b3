#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The pad behind a button's content: fill and outline by its style, state
// and properties (the power pad, the toggle switch, tabs, scene letters,
// the default pad with its glow).
struct ButtonPadDrawing
{
    static void draw (juce::Graphics& g, juce::Button& button, bool hovered, bool pressed);
};
