#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The looks the main window's views give their controls: the header button
// (panel colour, primary text, not toggling), the icon button (a header
// button drawn by its component ID), the mode link of PLAY / PRACTICE / JAM,
// the transparent pad, and the rotary gain knob whose value pops up while it
// is dragged; labels and text fields. Message thread only.
namespace ControlStyles
{
    void headerButton (juce::TextButton&);
    void iconButton (juce::TextButton&, const juce::String& componentID);
    void modeButton (juce::TextButton&, const juce::String& text);
    void transparentPad (juce::TextButton&);
    // A one-line text field: the placeholder in the secondary text colour,
    // the font on all its text, a left indent, text centred vertically.
    void textField (juce::TextEditor&, const juce::String& placeholder, const juce::Font&, int leftIndent);
    // Text, component ID and whether a click toggles it.
    void caption (juce::TextButton&, const juce::String& text, const juce::String& componentID, bool toggles);
    // The value pop-up shows in popupParent while dragging and for 2 s after.
    void gainKnob (juce::Slider&, juce::Component& popupParent);
    // A gain knob's range in dB on 0.1 dB steps, 0 dB at the middle of its
    // travel; double-click or Alt-click returns it to 0.
    void gainRange (juce::Slider&, juce::NormalisableRange<double> range);
    // A panel of the main view: a rounded rectangle of radius 10 in the
    // window colour with a 1 px outline.
    void paintPanel (juce::Graphics&, juce::Rectangle<int> area);
    // A label's font, text colour and justification.
    void label (juce::Label&, const juce::Font&, juce::Colour, juce::Justification);
    // The component ID a button is drawn by and its tooltip, which is its
    // accessible title too unless tooltipAsTitle is false.
    void describedButton (juce::Button&, const juce::String& componentID, const juce::String& tooltip,
                          bool tooltipAsTitle = true);
}
