#pragma once

#include <juce_graphics/juce_graphics.h>
#include <initializer_list>

// The drawing terms the style painters share: a stroke of t is a path
// stroked with thickness t, curved joints and rounded ends; a rectangle
// written (x, y, w, h) has its width and height clamped at 0.
namespace styledrawing
{
    inline juce::PathStrokeType stroke (float width)
    {
        return juce::PathStrokeType (width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
    }

    inline void strokePolyline (juce::Graphics& g, std::initializer_list<juce::Point<float>> points, float width)
    {
        juce::Path p;
        auto next = points.begin();
        p.startNewSubPath (*next);
        while (++next != points.end())
            p.lineTo (*next);
        g.strokePath (p, stroke (width));
    }

    inline juce::Rectangle<float> rect (float x, float y, float w, float h)
    {
        return { x, y, juce::jmax (0.0f, w), juce::jmax (0.0f, h) };
    }
}
