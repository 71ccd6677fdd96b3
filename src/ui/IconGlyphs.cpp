#include "ui/IconGlyphs.h"

namespace
{
    constexpr float line = 1.5f;

    juce::Path outlined (const juce::Path& strokes, float width = line)
    {
        juce::Path out;
        juce::PathStrokeType (width, juce::PathStrokeType::mitered, juce::PathStrokeType::square)
            .createStrokedPath (out, strokes);
        return out;
    }

    void segment (juce::Path& p, float x1, float y1, float x2, float y2)
    {
        p.startNewSubPath (x1, y1);
        p.lineTo (x2, y2);
    }

    // An arrow from one corner's inside point towards the corner, with its head at the end.
    void cornerArrow (juce::Path& p, juce::Point<float> from, juce::Point<float> to)
    {
        segment (p, from.x, from.y, to.x, to.y);
        const float dx = to.x > from.x ? -4.0f : 4.0f, dy = to.y > from.y ? -4.0f : 4.0f;
        segment (p, to.x, to.y, to.x + dx, to.y);
        segment (p, to.x, to.y, to.x, to.y + dy);
    }
}

juce::Path getIconGlyphOutline (juce::juce_wchar codePoint)
{
    juce::Path p;

    switch (codePoint)
    {
        case 0xE8BB:   // close
            segment (p, 1.0f, 1.0f, 15.0f, 15.0f);
            segment (p, 15.0f, 1.0f, 1.0f, 15.0f);
            return outlined (p);

        case 0xE921:   // minimise: a line across the middle of a square box
        {
            // Placed so that in the title bar's 10 px square it covers one pixel row whole.
            segment (p, 1.0f, 8.8f, 15.0f, 8.8f);
            auto out = outlined (p, 1.6f);
            // Fitted like the others: the invisible box keeps it thin and centred.
            out.startNewSubPath (0.0f, 0.0f);
            out.startNewSubPath (16.0f, 16.0f);
            return out;
        }

        case 0xE922:   // maximise
            p.addRectangle (1.0f, 1.0f, 14.0f, 14.0f);
            return outlined (p);

        case 0xE923:   // restore: a square with another behind it
            p.addRectangle (1.0f, 4.0f, 11.0f, 11.0f);
            p.startNewSubPath (4.0f, 4.0f);
            p.lineTo (4.0f, 1.0f);
            p.lineTo (15.0f, 1.0f);
            p.lineTo (15.0f, 12.0f);
            p.lineTo (12.0f, 12.0f);
            return outlined (p);

        case 0xE712:   // more: three dots
        {
            juce::Path dots;
            for (float x : { 1.0f, 7.0f, 13.0f })
                dots.addEllipse (x, 6.8f, 2.4f, 2.4f);
            dots.startNewSubPath (0.0f, 0.0f);
            dots.startNewSubPath (16.0f, 16.0f);
            return dots;
        }

        case 0xE721:   // search: a lens and its handle
            p.addEllipse (5.0f, 1.0f, 10.0f, 10.0f);
            segment (p, 7.0f, 9.0f, 1.0f, 15.0f);
            return outlined (p, 1.3f);

        case 0xE740:   // full screen: arrows out to the corners
            cornerArrow (p, { 6.0f, 6.0f }, { 1.0f, 1.0f });
            cornerArrow (p, { 10.0f, 6.0f }, { 15.0f, 1.0f });
            cornerArrow (p, { 6.0f, 10.0f }, { 1.0f, 15.0f });
            cornerArrow (p, { 10.0f, 10.0f }, { 15.0f, 15.0f });
            return outlined (p);

        case 0xE73F:   // back to window: arrows in from the corners
            cornerArrow (p, { 1.0f, 1.0f }, { 6.0f, 6.0f });
            cornerArrow (p, { 15.0f, 1.0f }, { 10.0f, 6.0f });
            cornerArrow (p, { 1.0f, 15.0f }, { 6.0f, 10.0f });
            cornerArrow (p, { 15.0f, 15.0f }, { 10.0f, 10.0f });
            return outlined (p);

        default:
            return {};
    }
}
