/*
 * Draws icons from shapes laid out on a grid of 24 by 24 units, fitted to the given area by one
 * transform. Each case either collects lines in a path and leaves them to the shared stroke at the
 * end, or paints by itself and returns when it needs fills or other line widths. No colour is set
 * here, so icons take the one the context already has.
 */
#include "look/ToolIcons.h"

namespace
{
    constexpr float defaultStroke = 2.2f;

    // Strokes in grid units; the context's transform scales them with the icon.
    void stroke (juce::Graphics& g, juce::Path& p, float width = defaultStroke)
    {
        g.strokePath (p, juce::PathStrokeType (width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        // Emptied so that the same path can collect the next shape, perhaps for another width;
        // otherwise the old lines would be drawn again.
        p.clear();
    }

    // A new sub-path through the points, closed on request.
    void polyline (juce::Path& p, std::initializer_list<juce::Point<float>> points, bool close = false)
    {
        // The first point is read without a test, so the list must not be empty.
        auto next = points.begin();
        p.startNewSubPath (*next);
        while (++next != points.end())
            p.lineTo (*next);
        if (close)
            p.closeSubPath();
    }

    void speakerBody (juce::Path& p)
    {
        polyline (p, { { 3, 9 }, { 7, 9 }, { 12, 5 }, { 12, 19 }, { 7, 15 }, { 3, 15 } }, true);
    }

    void drawInGrid (juce::Graphics& g, int icon)
    {
        juce::Path p;

        switch (icon)
        {
            case 0: // jack plug
                p.addRoundedRectangle (9.0f, 12.0f, 6.0f, 7.0f, 1.4f);
                p.addRectangle (10.6f, 5.8f, 2.8f, 6.2f);
                polyline (p, { { 12, 1.8f }, { 13.7f, 2.8f }, { 13.7f, 4.6f }, { 12, 5.5f }, { 10.3f, 4.6f }, { 10.3f, 2.8f } }, true);
                p.addRoundedRectangle (10.5f, 19.0f, 3.0f, 1.7f, 0.4f);
                p.startNewSubPath (12.0f, 20.7f);
                p.cubicTo (12.0f, 23.0f, 8.0f, 23.0f, 6.0f, 21.5f);
                // The plug is laid out upright and then turned about the grid's centre by 0.7
                // radians, about 40 degrees. The turn comes before the stroke so that it takes in
                // the whole path.
                p.applyTransform (juce::AffineTransform::rotation (0.7f, 12.0f, 12.0f));
                stroke (g, p, 1.5f);
                return;

            case 1: // tuning fork
                p.startNewSubPath (7, 3);
                p.lineTo (7, 11);
                p.quadraticTo (7, 15, 12, 15);
                p.quadraticTo (17, 15, 17, 11);
                p.lineTo (17, 3);
                polyline (p, { { 12, 15 }, { 12, 21 } });
                break;

            case 2: // metronome
                polyline (p, { { 9.5f, 4 }, { 14.5f, 4 }, { 20, 20 }, { 4, 20 } }, true);
                stroke (g, p, 1.8f);
                polyline (p, { { 12, 16 }, { 18.2f, 7 } });
                stroke (g, p, 1.8f);
                // The pivot is filled last, over the lower end of the arm.
                g.fillEllipse (10.5f, 14.5f, 3.0f, 3.0f);
                return;

            case 3: // gear: eight teeth
                for (int k = 0; k < 32; ++k)
                {
                    const auto angle = juce::MathConstants<float>::twoPi * (float) k / 32.0f;
                    // Bit 1 of k changes every two points: 0 and 1 lie at radius 9, 2 and 3 at 7,
                    // 4 and 5 at 9 again. Four points make a tooth, so 32 make eight.
                    const auto radius = (k & 2) != 0 ? 7.0f : 9.0f;
                    const juce::Point<float> pt (12.0f + radius * std::cos (angle), 12.0f + radius * std::sin (angle));
                    if (k == 0)
                        p.startNewSubPath (pt);
                    else
                        p.lineTo (pt);
                }
                p.closeSubPath();
                p.addEllipse (9, 9, 6, 6);
                break;

            case 4: // pedal
                p.addRoundedRectangle (6.0f, 3.0f, 12.0f, 18.0f, 2.0f);
                stroke (g, p, 1.2f);
                g.fillEllipse (7.6f, 5.6f, 3.8f, 3.8f);
                g.fillEllipse (12.6f, 5.6f, 3.8f, 3.8f);
                g.fillEllipse (10.3f, 14.0f, 3.4f, 3.4f);
                return;

            case 5: // list
                for (float y : { 5.0f, 12.0f, 19.0f })
                {
                    // The dots are filled at once, centred on x = 4 and on their line's height,
                    // while the lines wait for the shared stroke.
                    g.fillEllipse (2.6f, y - 1.4f, 2.8f, 2.8f);
                    polyline (p, { { 9, y }, { 20, y } });
                }
                break;

            case 6: // dial
            {
                // Angles run clockwise from the top in radians. This arc goes from 1.18 past a
                // full turn to 6.83, which is 0.55 again, leaving a gap at the upper right where
                // the needle lies.
                p.addCentredArc (12, 12, 9.5f, 9.5f, 0, 1.18f, 6.8331857f, true);
                p.addCentredArc (12, 12, 5.5f, 5.5f, 0, 1.25f, 6.6731853f, true);
                stroke (g, p, 1.2f);
                juce::Path needle;
                needle.startNewSubPath (12, 12);
                needle.lineTo (18.21f, 4.16f);
                // The line before ends at radius 10 and angle 0.67, just where this arc begins, so
                // the arc continues the same sub-path and closing it gives a wedge.
                needle.addCentredArc (12, 12, 10, 10, 0, 0.67f, 1.05f, false);
                needle.closeSubPath();
                g.fillPath (needle);
                g.fillEllipse (10.35f, 10.35f, 3.3f, 3.3f);
                return;
            }

            case 7: // save
                p.startNewSubPath (4, 3);
                p.lineTo (17, 3);
                p.lineTo (21, 7);
                p.lineTo (21, 21);
                p.lineTo (3, 21);
                p.lineTo (3, 4);
                // Rounds the top left corner, with the corner itself as control point; the top
                // right one is cut off by the line from (17, 3) to (21, 7).
                p.quadraticTo (3, 3, 4, 3);
                p.closeSubPath();
                p.addRectangle (7, 3, 9, 6);
                p.addRoundedRectangle (7.0f, 14.0f, 10.0f, 7.0f, 1.0f);
                stroke (g, p, 1.87f);
                return;

            case 8: // folder
                polyline (p, { { 3, 8 }, { 3, 5 }, { 10, 5 }, { 12, 8 }, { 20, 8 } });
                polyline (p, { { 3, 8 }, { 21, 8 }, { 18, 20 }, { 3, 20 } }, true);
                break;

            // The chevrons come in the order left, right, down, up, followed by a single bar.
            case 9:  polyline (p, { { 15, 5 }, { 8, 12 }, { 15, 19 } }); break;
            case 10: polyline (p, { { 9, 5 }, { 16, 12 }, { 9, 19 } }); break;
            case 11: polyline (p, { { 5, 8.5f }, { 12, 15.5f }, { 19, 8.5f } }); break;
            case 12: polyline (p, { { 5, 15.5f }, { 12, 8.5f }, { 19, 15.5f } }); break;
            case 13: polyline (p, { { 5, 12 }, { 19, 12 } }); break;

            case 14:
                polyline (p, { { 5, 12 }, { 19, 12 } });
                polyline (p, { { 12, 5 }, { 12, 19 } });
                break;

            case 15: // play
                p.addTriangle (7, 4, 7, 20, 20, 12);
                g.fillPath (p);
                return;

            case 16: // pause
                // The bars span 5 to 10 and 14 to 19, leaving equal margins on both sides of the
                // grid.
                g.fillRoundedRectangle (5.0f, 4.0f, 5.0f, 16.0f, 1.0f);
                g.fillRoundedRectangle (14.0f, 4.0f, 5.0f, 16.0f, 1.0f);
                return;

            case 17: // circular arrow
                p.startNewSubPath (4, 10);
                p.cubicTo (5, 2, 19, 2, 20, 11);
                p.cubicTo (22, 20, 10, 24, 5, 17);
                // The arrow head has its corner at (4, 10), where the curve starts.
                polyline (p, { { 4, 4 }, { 4, 10 }, { 10, 10 } });
                break;

            case 18: // back arrow
                polyline (p, { { 9, 5 }, { 3, 11 }, { 9, 17 } });
                p.startNewSubPath (3, 11);
                p.lineTo (14, 11);
                p.quadraticTo (21, 11, 21, 18);
                p.lineTo (21, 20);
                break;

            case 19: // speaker
                speakerBody (p);
                p.startNewSubPath (16, 8);
                p.quadraticTo (21, 12, 16, 16);
                p.startNewSubPath (19, 5);
                // The control point lies outside the grid, but the curve goes only halfway towards
                // it and reaches x = 23.
                p.quadraticTo (27, 12, 19, 19);
                break;

            case 20: // speaker muted
                speakerBody (p);
                polyline (p, { { 16, 9 }, { 22, 15 } });
                polyline (p, { { 22, 9 }, { 16, 15 } });
                break;

            case 21: // document
                polyline (p, { { 5, 3 }, { 14, 3 }, { 19, 8 }, { 19, 21 }, { 5, 21 } }, true);
                polyline (p, { { 14, 3 }, { 14, 8 }, { 19, 8 } });
                // The page outline is stroked thinner here; the text lines added after it get the
                // default width at the end.
                stroke (g, p, 1.8f);
                polyline (p, { { 8, 12 }, { 16, 12 } });
                polyline (p, { { 8, 16 }, { 14, 16 } });
                break;

            case 22: // audio document
                polyline (p, { { 6, 3 }, { 14, 3 }, { 18, 7 }, { 18, 21 }, { 6, 21 } }, true);
                polyline (p, { { 14, 3 }, { 14, 7 }, { 18, 7 } });
                polyline (p, { { 8, 14 }, { 9.2f, 11 }, { 10.6f, 17 }, { 12, 9 }, { 13.4f, 16 }, { 14.8f, 12 }, { 16.2f, 14 } });
                break;

            case 23: // scan
                polyline (p, { { 4, 7 }, { 4, 4 }, { 8, 4 } });
                polyline (p, { { 16, 4 }, { 20, 4 }, { 20, 7 } });
                polyline (p, { { 4, 17 }, { 4, 20 }, { 8, 20 } });
                polyline (p, { { 16, 20 }, { 20, 20 }, { 20, 17 } });
                polyline (p, { { 7, 12 }, { 9, 12 }, { 11, 8 }, { 13, 16 }, { 15, 12 }, { 17, 12 } });
                break;

            case 24: // guitar
                p.addEllipse (2.5f, 9.0f, 11.5f, 11.5f);
                // Shares its centre, (8.25, 14.75), with the larger circle.
                p.addEllipse (5.5f, 12.0f, 5.5f, 5.5f);
                polyline (p, { { 13.5f, 12 }, { 20.5f, 5.5f } });
                polyline (p, { { 13.5f, 15 }, { 20, 8.5f } });
                polyline (p, { { 19, 4 }, { 22, 3 }, { 22.5f, 6 }, { 19.5f, 7 } }, true);
                break;

            case 25: // keyboard
                p.addRoundedRectangle (3.0f, 6.0f, 18.0f, 13.0f, 1.5f);
                // Three dividers split the width from 3 to 21 into four keys of 4.5 units.
                for (float x : { 7.5f, 12.0f, 16.5f })
                    polyline (p, { { x, 6 }, { x, 19 } });
                stroke (g, p);
                // Filled after the stroke so that the short keys cover the dividers: the first
                // spans 6.2 to 8.6, over the line at 7.5.
                for (float x : { 6.2f, 10.7f, 15.2f })
                    g.fillRoundedRectangle (x, 6.0f, 2.4f, 7.5f, 0.6f);
                return;

            default:
                return;
        }

        stroke (g, p);
    }
}

void paintToolIcon (juce::Graphics& g, int icon, juce::Rectangle<float> area)
{
    const auto side = juce::jmin (area.getWidth(), area.getHeight());
    // The upper bound follows the last case in drawInGrid and has to grow with it. An area without
    // width or height is left out, since it would scale the grid to nothing.
    if (icon < 0 || icon > 25 || side <= 0.0f)
        return;

    const auto square = juce::Rectangle<float> (side, side).withCentre (area.getCentre());

    // Puts the caller's transform back on return.
    juce::Graphics::ScopedSaveState saved (g);
    // Scaling comes first, then the move. An area 48 by 30 at (100, 50) gives a side of 30, a
    // scale of 1.25 and a square at (109, 50), so grid point (12, 12) lands on (124, 65), the
    // area's centre.
    g.addTransform (juce::AffineTransform::scale (side / 24.0f).translated (square.getPosition()));
    drawInGrid (g, icon);
}
