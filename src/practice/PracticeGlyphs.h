#pragma once

// The beamed notes (U+266B) that mark a song's backing track, drawn as a
// shape: Linux desktops often have no font with the symbol.
#include <juce_graphics/juce_graphics.h>

namespace PracticeGlyphs
{
inline void drawBeamedNotes (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour)
{
    g.setColour (colour);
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
}
