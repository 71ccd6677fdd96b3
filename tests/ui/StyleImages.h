#pragma once

// Rendering the look-and-feel's styles into images and reading them back at
// a few pixels, for the style tests and the contact sheet.

#include "look/Palette.h"
#include "ui/StrumhallLookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <cstdlib>
#include <functional>

namespace styleimages
{
    // The page colour the main view's panels sit on.
    inline const juce::Colour page = Palette::darkest;

    inline int distance (juce::Colour a, juce::Colour b)
    {
        return std::abs (a.getRed() - b.getRed()) + std::abs (a.getGreen() - b.getGreen())
             + std::abs (a.getBlue() - b.getBlue());
    }

    // A colour as it shows over a background.
    inline juce::Colour over (juce::Colour background, juce::Colour c)   { return background.overlaidWith (c); }

    inline int countNear (const juce::Image& image, juce::Colour colour, int tolerance, juce::Rectangle<int> area = {})
    {
        area = area.isEmpty() ? image.getBounds() : area.getIntersection (image.getBounds());
        int n = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (distance (image.getPixelAt (x, y), colour) <= tolerance)
                    ++n;
        return n;
    }

    // Pixels nearer to the colour than to the background: thin strokes that
    // cover pixels only in part still count.
    inline int countCloser (const juce::Image& image, juce::Colour colour, juce::Colour background, juce::Rectangle<int> area = {})
    {
        area = area.isEmpty() ? image.getBounds() : area.getIntersection (image.getBounds());
        int n = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
            {
                const auto p = image.getPixelAt (x, y);
                if (distance (p, colour) < distance (p, background))
                    ++n;
            }
        return n;
    }

    // The mean x of the pixels near the colour, or -1 when there are none.
    inline float meanXNear (const juce::Image& image, juce::Colour colour, int tolerance)
    {
        float sum = 0.0f;
        int n = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (distance (image.getPixelAt (x, y), colour) <= tolerance)
                {
                    sum += (float) x;
                    ++n;
                }
        return n > 0 ? sum / (float) n : -1.0f;
    }

    inline bool sameImage (const juce::Image& a, const juce::Image& b)
    {
        if (a.getBounds() != b.getBounds())
            return false;
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    return false;
        return true;
    }

    // A button drawn by the look-and-feel as its paint would, in a state.
    inline juce::Image drawButton (juce::LookAndFeel& lf, juce::TextButton& b, bool hovered = false, bool pressed = false,
                                   juce::Colour background = page)
    {
        juce::Image image (juce::Image::ARGB, juce::jmax (1, b.getWidth()), juce::jmax (1, b.getHeight()), true);
        juce::Graphics g (image);
        g.fillAll (background);
        lf.drawButtonBackground (g, b, b.findColour (juce::TextButton::buttonColourId), hovered, pressed);
        lf.drawButtonText (g, b, hovered, pressed);
        return image;
    }

    // Any drawing into an image of a size, over the page colour.
    inline juce::Image drawInto (int w, int h, const std::function<void (juce::Graphics&)>& paint, juce::Colour background = page)
    {
        juce::Image image (juce::Image::ARGB, w, h, true);
        juce::Graphics g (image);
        g.fillAll (background);
        paint (g);
        return image;
    }

    // A component as it paints itself (with its children), over the page colour.
    inline juce::Image snapshot (juce::Component& c, juce::Colour background = page)
    {
        return drawInto (c.getWidth(), c.getHeight(), [&] (juce::Graphics& g) { c.paintEntireComponent (g, true); },
                         background);
    }
}
