#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The content of the icon buttons (the tools, the recorder's and the Jam
// view's transport, the preset and plug-in buttons): the icon for the
// button's id, in the colour of its state, in the button's inset area.
struct IconButtonDrawing
{
    static void draw (juce::Graphics& g, const juce::TextButton& button, bool hovered, bool pressed);
};
