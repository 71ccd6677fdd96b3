#pragma once

// Stand-ins for the look-and-feel's badge, glyph and grip drawing until it lands.
#include <juce_graphics/juce_graphics.h>

inline void drawPlayBadge (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour)
{
    const auto d = juce::jmin (area.getWidth(), area.getHeight());
    const auto circle = area.withSizeKeepingCentre (d, d);
    g.setColour (colour);
    g.fillEllipse (circle);
    juce::Path triangle;
    const auto c = circle.getCentre();
    triangle.addTriangle (c.x - d * 0.15f, c.y - d * 0.22f, c.x - d * 0.15f, c.y + d * 0.22f, c.x + d * 0.25f, c.y);
    g.setColour (juce::Colours::white);
    g.fillPath (triangle);
}

inline void drawIconGlyph (juce::Graphics& g, juce::juce_wchar codePoint, const juce::String&,
                           juce::Rectangle<float> area, juce::Colour colour)
{
    g.setColour (colour);
    g.setFont (juce::Font (area.getHeight()));
    g.drawText (juce::String::charToString (codePoint), area, juce::Justification::centred, false);
}

inline void drawResizeGrip (juce::Graphics& g, juce::Rectangle<float> area, bool hovered, bool dragging)
{
    g.setColour (juce::Colour (0xff7f8995).withAlpha (dragging ? 1.0f : hovered ? 0.8f : 0.5f));

    for (int i = 1; i <= 3; ++i)
    {
        const auto o = (float) i * area.getWidth() / 4.0f;
        g.drawLine (area.getRight() - o, area.getBottom() - 2.0f, area.getRight() - 2.0f, area.getBottom() - o, 1.0f);
    }
}
