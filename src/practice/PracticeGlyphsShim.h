#pragma once

// Stand-ins for the look-and-feel's badge, glyph and grip drawing until it
// lands; in a namespace of their own so that they never clash with it.
#include <juce_graphics/juce_graphics.h>

namespace PracticeGlyphs
{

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

// The beamed notes (U+266B) are drawn as a shape: Linux desktops often have
// no font with the symbol. Other code points are drawn as text.
inline void drawIconGlyph (juce::Graphics& g, juce::juce_wchar codePoint, const juce::String&,
                           juce::Rectangle<float> area, juce::Colour colour)
{
    g.setColour (colour);

    if (codePoint != 0x266B)
    {
        g.setFont (juce::Font (area.getHeight()));
        g.drawText (juce::String::charToString (codePoint), area, juce::Justification::centred, false);
        return;
    }

    const auto s = juce::jmin (area.getWidth(), area.getHeight());
    const auto box = area.withSizeKeepingCentre (s, s);
    const auto x = [&] (float f) { return box.getX() + f * s; };
    const auto y = [&] (float f) { return box.getY() + f * s; };
    juce::Path notes;
    notes.addEllipse (x (0.05f), y (0.68f), s * 0.32f, s * 0.24f);
    notes.addEllipse (x (0.58f), y (0.58f), s * 0.32f, s * 0.24f);
    notes.addRectangle (x (0.30f), y (0.18f), s * 0.08f, s * 0.62f);
    notes.addRectangle (x (0.83f), y (0.08f), s * 0.08f, s * 0.62f);
    juce::Path beam;
    beam.startNewSubPath (x (0.30f), y (0.18f));
    beam.lineTo (x (0.91f), y (0.08f));
    beam.lineTo (x (0.91f), y (0.26f));
    beam.lineTo (x (0.30f), y (0.36f));
    beam.closeSubPath();
    notes.addPath (beam);
    g.fillPath (notes);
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
}
