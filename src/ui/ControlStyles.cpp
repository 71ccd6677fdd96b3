/*
 * Applies a look to a control the caller owns; nothing is kept here between calls. The button
 * styles build on one another: headerButton sets the plain base, which iconButton and modeButton
 * apply first and then partly override, so the order of the calls inside them matters.
 */
#include "ui/ControlStyles.h"
#include "look/Palette.h"

namespace ControlStyles
{
void headerButton (juce::TextButton& b)
{
    b.setClickingTogglesState (false);
    b.setColour (juce::TextButton::buttonColourId, Palette::panel);
    b.setColour (juce::TextButton::textColourOffId, Palette::textPrimary);
}

void iconButton (juce::TextButton& b, const juce::String& componentID)
{
    headerButton (b);
    b.setButtonText ({});
    b.setComponentID (componentID);
}

void transparentPad (juce::TextButton& b)
{
    const juce::Colour transparent { 0x00000000 };
    b.setColour (juce::TextButton::buttonColourId, transparent);
    b.setColour (juce::TextButton::buttonOnColourId, transparent);
}

void textField (juce::TextEditor& field, const juce::String& placeholder, const juce::Font& font, int leftIndent)
{
    field.setTextToShowWhenEmpty (placeholder, Palette::textSecondary);
    field.setFont (font);
    // setFont governs text entered from now on; this restyles what the field already holds.
    field.applyFontToAllText (font);
    field.setIndents (leftIndent, field.getTopIndent());
    field.setJustification (juce::Justification::centredLeft);
}

void modeButton (juce::TextButton& b, const juce::String& text)
{
    headerButton (b);
    b.setButtonText (text);
    b.setComponentID ("appModeLink");
    // Toggling and the transparent pad come after headerButton, which would otherwise switch
    // toggling off and paint the panel colour again. Buttons of radio group 2 under one parent
    // release each other.
    b.setClickingTogglesState (true);
    b.setRadioGroupId (2);
    transparentPad (b);
    b.setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

void caption (juce::TextButton& b, const juce::String& text, const juce::String& componentID, bool toggles)
{
    b.setButtonText (text);
    b.setComponentID (componentID);
    b.setClickingTogglesState (toggles);
}

void gainKnob (juce::Slider& s, juce::Component& popupParent)
{
    s.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    s.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    // Radians clockwise from the top: 1.25 pi to 2.75 pi, a 270 degree sweep that stops at both
    // ends.
    s.setRotaryParameters (3.926991f, 8.63938f, true);
    s.setPopupDisplayEnabled (true, false, &popupParent, 2000);
}

void gainRange (juce::Slider& s, juce::NormalisableRange<double> range)
{
    s.setRange (range.start, range.end, range.interval);
    // Needs the range set first, with 0 strictly inside it. For -60 to 12 the skew is log 0.5 /
    // log (60 / 72), about 3.8.
    s.setSkewFactorFromMidPoint (0.0);
    s.setDoubleClickReturnValue (true, 0.0, juce::ModifierKeys::altModifier);
}

void paintPanel (juce::Graphics& g, juce::Rectangle<int> area)
{
    if (area.isEmpty())
        return;

    g.setColour (Palette::window);
    g.fillRoundedRectangle (area.toFloat(), 10.0f);
    // The half pixel inset keeps the 1 px stroke, centred on its path, inside the area.
    g.setColour (Palette::outline);
    g.drawRoundedRectangle (area.toFloat().reduced (0.5f), 10.0f, 1.0f);
}

void label (juce::Label& l, const juce::Font& font, juce::Colour colour, juce::Justification justification)
{
    l.setFont (font);
    l.setColour (juce::Label::textColourId, colour);
    l.setJustificationType (justification);
}

void describedButton (juce::Button& button, const juce::String& componentID, const juce::String& tooltip, bool tooltipAsTitle)
{
    button.setComponentID (componentID);
    button.setTooltip (tooltip);

    if (tooltipAsTitle)
        button.setTitle (tooltip);
}
}
