#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The drawing of every button style (chosen by the button's component ID and
// properties, see StyleProperty): the pad behind the content, the content
// (text, icon or both) and the caption font. StrumhallLookAndFeel's button
// methods call these; nothing else should. Message thread only.

// The pad: fill and outline by style, state and properties.
void drawButtonStylePad (juce::Graphics& g, juce::Button& button, bool hovered, bool pressed);

// The content, without the key-hint badge, which the look-and-feel draws
// around a second call of this.
void drawButtonStyleContent (juce::LookAndFeel_V4& lf, juce::Graphics& g, juce::TextButton& button,
                             bool hovered, bool pressed);

juce::Font getButtonStyleFont (const juce::TextButton& button, int buttonHeight);

// An LED: with glow a soft halo around a bright core; without, a flat dot with a ring.
void drawLed (juce::Graphics& g, juce::Point<float> centre, float diameter, juce::Colour colour, bool glow);

// The outlined key badge at the right end of the area, vertically centred;
// returns its width, or 0 (drawing nothing) for an empty key text.
float drawKeyHintBadge (juce::Graphics& g, juce::Rectangle<float> area, const juce::String& keyText, bool enabled);

// A caption that holds at least one letter A-Z and equals its upper case.
bool isUpperCaseCaption (const juce::String& text);

// True for the IDs of the buttons that show one icon on the default pad.
bool isIconButtonId (const juce::String& componentID);
