#pragma once

#include "ui/StrumhallLookAndFeel.h"
#include "ui/StyleDrawing.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <initializer_list>

// The terms the button style painters (ButtonStyles, ButtonPadDrawing,
// IconButtonDrawing) share: the style's flags and ids, strokes, the text
// colours of a button and the icon colours by state.
namespace buttonstyleterms
{
    using LF = StrumhallLookAndFeel;
    using BS = StrumhallLookAndFeel::ButtonStyle;
    using juce::Rectangle;
    using juce::Point;
    using namespace styledrawing;

    extern const juce::String mdl2;

    bool has (const juce::Component& c, const juce::Identifier& name);
    bool isOneOf (const juce::String& id, std::initializer_list<const char*> ids);

    void strokeLine (juce::Graphics& g, float x1, float y1, float x2, float y2, float width);
    // A chevron pointing down: (cx - half, top), (cx, top + depth), (cx + half, top).
    void chevronDown (juce::Graphics& g, float cx, float top, float half, float depth, float width);

    juce::Colour textColour (const juce::Button& b);
    juce::Colour offTextColour (const juce::Button& b);
    float kerningOffset (const juce::Font& f);
    float textWidth (const juce::Font& f, const juce::String& text);

    // Disabled grey, primary when idle, accent under the pointer.
    juce::Colour practiceToolColour (const juce::Button& b, bool idle);
    // The colour of an icon button's icon by its id, state and glow.
    juce::Colour iconColour (const juce::Button& b, bool hovered, bool pressed);

    // The figure-eight of the loop buttons around a centre, half-width k.
    juce::Path figureEight (Point<float> c, float k, float rise);
    void fillCircle (juce::Graphics& g, float x, float y, float d, juce::Colour colour);
}
