#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// What the metronome and recorder panels share of their look: the captions
// under their controls, their text buttons, whole-pixel centring in a slot,
// and the check that holds their timers back while the window is moved or
// resized natively. Message thread only.
namespace ToolPanelLook
{
    // The panel's title (heading font 12 bold, secondary text, no clicks)
    // and its expand button (ID "setlistExpand", toggling, transparent).
    void header (juce::Label& title, const juce::String& text, juce::TextButton& expandButton);

    // Lays the title (its text's width plus 10 px) and the 18 x 18 expand
    // button after it into the header strip.
    void layoutHeader (juce::Rectangle<int> strip, juce::Label& title, juce::TextButton& expandButton);

    // Heading font 9.5 bold, centred, secondary text; takes no clicks.
    void caption (juce::Label&, const juce::String& text);

    // Panel colour, primary text off, accent on.
    void textButton (juce::TextButton&);

    // A w x h box at y, centred horizontally in the slot by whole pixels.
    juce::Rectangle<int> centredIn (juce::Rectangle<int> slot, int w, int h, int y);

    // The top-level window's native move or resize is under way.
    bool inNativeInteraction (const juce::Component&);
}
