/*
 * Holds the fixed table of categories and turns an id into a vector icon. A builder collects
 * filled outlines on a common grid, a static map keeps them per id, and the drawing code scales
 * them to the area it is given. Ids outside the table are turned away before the map is touched,
 * so it holds table ids only. An id added to the table also needs a branch of the same spelling in
 * buildIcon, or its icon stays empty and nothing is drawn. The image version goes through the same
 * drawing function at twice the size.
 */
#include "audio/PluginCategory.h"

#include <map>

namespace
{
    using Element = PluginCategoryIconElement;

    // Collects the elements of one icon on its 100-unit grid (y downwards).
    // Strokes become their outlines here, with rounded joints and ends.
    struct IconBuilder
    {
        std::vector<Element> elements;

        // The drawing methods all end here, so the order of calls is the order of painting: later
        // elements lie over earlier ones.
        void fill (const juce::Path& p, float opacity = 1.0f)
        {
            elements.push_back ({ p, opacity });
        }

        void stroke (const juce::Path& p, float width, float opacity = 1.0f)
        {
            juce::Path outline;
            // The rounded ends reach half the width beyond the end points: a line of width 3.8
            // from x = 10 to x = 90 covers 8.1 to 91.9. These ends count in the bounds that the
            // icon is later fitted by.
            juce::PathStrokeType (width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded)
                .createStrokedPath (outline, p);
            fill (outline, opacity);
        }

        void line (float x1, float y1, float x2, float y2, float width, float opacity = 1.0f)
        {
            juce::Path p;
            p.startNewSubPath (x1, y1);
            p.lineTo (x2, y2);
            stroke (p, width, opacity);
        }

        void polyline (std::initializer_list<juce::Point<float>> points, float width, float opacity = 1.0f)
        {
            juce::Path p;
            bool first = true;
            for (auto pt : points)
            {
                // The first point has to open the sub-path; the others extend it. An empty list
                // leaves the path empty.
                if (first)
                    p.startNewSubPath (pt);
                else
                    p.lineTo (pt);
                first = false;
            }
            stroke (p, width, opacity);
        }

        void disc (float cx, float cy, float r, float opacity = 1.0f)
        {
            juce::Path p;
            p.addEllipse (cx - r, cy - r, 2.0f * r, 2.0f * r);
            fill (p, opacity);
        }

        void ring (float cx, float cy, float r, float width, float opacity = 1.0f)
        {
            juce::Path p;
            p.addEllipse (cx - r, cy - r, 2.0f * r, 2.0f * r);
            stroke (p, width, opacity);
        }

        // The stroke is centred on the rectangle's edge, so a box at x = 8 with w = 84 and a width
        // of 3.8 covers 6.1 to 93.9.
        void box (float x, float y, float w, float h, float corner, float width, float opacity = 1.0f)
        {
            juce::Path p;
            p.addRoundedRectangle (x, y, w, h, corner);
            stroke (p, width, opacity);
        }

        void filledBox (float x, float y, float w, float h, float corner, float opacity = 1.0f)
        {
            juce::Path p;
            p.addRoundedRectangle (x, y, w, h, corner);
            fill (p, opacity);
        }

        // Two sides from the open edge to the closed one, joined across it
        // with rounded corners of radius r.
        static juce::Path openFrame (float left, float right, float openY, float closedY, float r)
        {
            // The sign lets one routine draw frames that open either way. With openY = 58, closedY
            // = 83 and r = 3 the sides stop at 80 before the corner; with openY = 88, closedY = 49
            // and r = 4 they stop at 53.
            const float toward = closedY > openY ? 1.0f : -1.0f;
            juce::Path p;
            p.startNewSubPath (left, openY);
            p.lineTo (left, closedY - toward * r);
            p.quadraticTo (left, closedY, left + r, closedY);
            p.lineTo (right - r, closedY);
            p.quadraticTo (right, closedY, right, closedY - toward * r);
            p.lineTo (right, openY);
            return p;
        }

        //==============================================================================
        void ampHead (float x, float y, float w, float h)
        {
            // The handle's centre line rises 9 units above y whatever the size of the box, so
            // callers have to leave that room at the top. The knobs sit at 0.17, 0.39, 0.61 and
            // 0.83 of the width, evenly about the middle.
            box (x, y, w, h, 4.0f, 3.8f);

            juce::Path handle;
            handle.startNewSubPath (x + 0.33f * w, y);
            handle.lineTo (x + 0.33f * w, y - 5.0f);
            handle.quadraticTo (x + 0.33f * w, y - 9.0f, x + 0.4f * w, y - 9.0f);
            handle.lineTo (x + 0.6f * w, y - 9.0f);
            handle.quadraticTo (x + 0.67f * w, y - 9.0f, x + 0.67f * w, y - 5.0f);
            handle.lineTo (x + 0.67f * w, y);
            stroke (handle, 3.8f);

            for (int i = 0; i < 4; ++i)
                disc (x + (0.17f + 0.22f * (float) i) * w, y + 0.52f * h, 3.2f);
        }

        void smallPedal (float x, float y, float w, float h)
        {
            // Positions and radii follow the box, but the strokes keep 3.8 units. At w = 18 the
            // ring's radius is 2.7, so its stroke leaves a hole only 0.8 in radius; a much
            // narrower pedal would close it.
            box (x, y, w, h, 3.5f, 3.8f);

            for (int i = 0; i < 3; ++i)
                disc (x + (0.23f + 0.27f * (float) i) * w, y + 0.2f * h, 0.055f * w);

            ring (x + 0.5f * w, y + 0.76f * h, 0.15f * w, 3.8f);
            disc (x + 0.5f * w, y + 0.76f * h, 0.105f * w, 0.45f);
        }

        // White keys from C; the black keys show as notches between them.
        void keyboard (int keys, float x, float y, float w, float h)
        {
            // Takes keys to be above zero. Six keys over 85.5 units get 14.25 each, of which 12.75
            // is key and 1.5 is gap.
            const float keyWidth = w / (float) keys;
            const float notch = 0.23f * keyWidth;
            const float notchBottom = y + 0.6f * h;
            const float bottom = y + h;
            const float r = 1.5f;

            // Keys 2 and 6 of each seven (E and B) have no black key after them, and the last key
            // gets no notch on its outer side. The test for i >= 0 covers the first key, which
            // asks about key -1. Eight keys are notched after 0, 1, 3, 4 and 5.
            auto blackAfter = [keys] (int i) { return i >= 0 && i < keys - 1 && i % 7 != 2 && i % 7 != 6; };

            for (int i = 0; i < keys; ++i)
            {
                const float left = x + (float) i * keyWidth;
                // The gap lies to the right of each key, the last one included. That is why the
                // callers pass a width of 85.5 from x = 8: the keys end at 92, as far from the
                // frame's edge at 97 as they begin from the one at 3.
                const float right = x + (float) (i + 1) * keyWidth - 1.5f;
                const bool leftNotch = blackAfter (i - 1);
                const bool rightNotch = blackAfter (i);

                juce::Path key;
                key.startNewSubPath (leftNotch ? left + notch : left, y);
                key.lineTo (rightNotch ? right - notch : right, y);

                // The outline runs clockwise from the top left. A right notch goes down beside the
                // black key and then out to the key's full width; the left notch further down is
                // its mirror image on the way back up.
                if (rightNotch)
                {
                    key.lineTo (right - notch, notchBottom - r);
                    key.quadraticTo (right - notch, notchBottom, right - notch + r, notchBottom);
                    key.lineTo (right, notchBottom);
                }

                key.lineTo (right, bottom - r);
                key.quadraticTo (right, bottom, right - r, bottom);
                key.lineTo (left + r, bottom);
                key.quadraticTo (left, bottom, left, bottom - r);

                if (leftNotch)
                {
                    key.lineTo (left, notchBottom);
                    key.lineTo (left + notch - r, notchBottom);
                    key.quadraticTo (left + notch, notchBottom, left + notch, notchBottom - r);
                }

                key.closeSubPath();
                fill (key);
            }
        }
    };

    // Used by both icons that put a head on a cabinet. The head ends at y = 42, and the two faint
    // legs bridge the gap to the cabinet's top edge at 49, which both callers draw themselves.
    void buildAmpFxCabTop (IconBuilder& b)
    {
        b.ampHead (17.0f, 18.0f, 66.0f, 24.0f);
        b.line (23.0f, 43.0f, 23.0f, 49.0f, 3.8f, 0.55f);
        b.line (77.0f, 43.0f, 77.0f, 49.0f, 3.8f, 0.55f);
    }

    // An id without a branch gives an empty list. Coordinates may pass 100, as the feet of
    // amp_fx_cab do at 103, because the drawing fits the icon by its bounds and not by the grid.
    std::vector<Element> buildIcon (const juce::String& id)
    {
        IconBuilder b;

        if (id == "pre_fx")
        {
            const float lefts[] = { 10, 27, 44, 61, 78 };
            const float heights[] = { 12, 25, 38, 51, 64 };
            // Each bar is centred on y = 50: the shortest runs from 44 to 56, the tallest from 18
            // to 82.
            for (int i = 0; i < 5; ++i)
                b.filledBox (lefts[i], 50.0f - heights[i] * 0.5f, 8.0f, heights[i], 4.0f);
        }
        else if (id == "amp")
        {
            b.ampHead (8.0f, 28.0f, 84.0f, 40.0f);
            b.line (10.0f, 34.0f, 90.0f, 34.0f, 1.5f, 0.65f);
            b.line (10.0f, 59.0f, 90.0f, 59.0f, 1.5f, 0.65f);
            // These have the centres of ampHead's own knobs (28 + 0.52 * 40 = 48.8), so the discs
            // of radius 4.2 cover its discs of 3.2. A change to the knob positions there has to be
            // repeated here.
            for (int i = 0; i < 4; ++i)
                b.disc (8.0f + 84.0f * (0.17f + 0.22f * (float) i), 48.8f, 4.2f);
            b.disc (13.0f, 64.0f, 1.5f, 0.65f);
            b.disc (87.0f, 64.0f, 1.5f, 0.65f);
            b.line (15.0f, 70.0f, 15.0f, 75.0f, 4.8f);
            b.line (85.0f, 70.0f, 85.0f, 75.0f, 4.8f);
        }
        else if (id == "amp_cab")
        {
            buildAmpFxCabTop (b);
            b.box (11.0f, 49.0f, 78.0f, 46.0f, 4.0f, 3.8f);
            b.box (17.0f, 55.0f, 66.0f, 34.0f, 2.0f, 1.8f, 0.5f);
            for (float y : { 63.0f, 72.0f, 81.0f })
                b.line (21.0f, y, 79.0f, y, 1.5f, 0.28f);
            b.line (18.0f, 96.0f, 18.0f, 100.0f, 4.8f);
            b.line (82.0f, 96.0f, 82.0f, 100.0f, 4.8f);
        }
        else if (id == "amp_fx_cab")
        {
            buildAmpFxCabTop (b);

            // Opens downwards, as the closed edge at 49 lies above the open one at 88. The board's
            // sides overlap the lower part of the frame from y = 80.
            b.stroke (IconBuilder::openFrame (11.0f, 89.0f, 88.0f, 49.0f, 4.0f), 3.8f);

            b.polyline ({ { 12.0f, 80.0f }, { 5.0f, 98.0f }, { 95.0f, 98.0f }, { 88.0f, 80.0f } }, 3.8f);
            // The pedals begin at 18 and the last one ends at 64 + 18 = 82, which centres the row
            // on x = 50.
            for (float x : { 18.0f, 41.0f, 64.0f })
                b.smallPedal (x, 74.0f, 18.0f, 22.0f);
            b.line (11.0f, 100.0f, 11.0f, 103.0f, 3.8f);
            b.line (89.0f, 100.0f, 89.0f, 103.0f, 3.8f);
        }
        else if (id == "cab_ir")
        {
            b.box (8.0f, 8.0f, 84.0f, 84.0f, 4.0f, 3.8f);
            for (auto pt : { juce::Point<float> (16, 16), { 84, 16 }, { 16, 84 }, { 84, 84 } })
                b.disc (pt.x, pt.y, 2.2f);
            b.ring (50.0f, 50.0f, 29.0f, 3.8f);
            b.ring (50.0f, 50.0f, 22.0f, 3.8f, 0.3f);
            b.disc (50.0f, 50.0f, 8.0f);
        }
        else if (id == "dynamics")
        {
            b.line (10.0f, 10.0f, 10.0f, 90.0f, 3.8f);
            b.line (10.0f, 90.0f, 91.0f, 90.0f, 3.8f, 0.55f);
            // Dashes of 3 units, one every 10. Both rows lead to the point (56, 43), where the
            // straight part of the curve meets the bend and the disc sits.
            for (int i = 0; i < 4; ++i)
                b.line (14.0f + 10.0f * (float) i, 43.0f, 17.0f + 10.0f * (float) i, 43.0f, 2.5f, 0.5f);
            for (int i = 0; i < 8; ++i)
                b.line (56.0f, 10.0f + 10.0f * (float) i, 56.0f, 13.0f + 10.0f * (float) i, 2.5f, 0.5f);

            juce::Path curve;
            curve.startNewSubPath (11.0f, 89.0f);
            curve.lineTo (56.0f, 43.0f);
            curve.cubicTo (66.0f, 32.0f, 79.0f, 27.0f, 96.0f, 26.0f);
            b.stroke (curve, 4.0f);
            b.disc (56.0f, 43.0f, 5.8f);
        }
        else if (id == "pedal")
        {
            b.box (26.0f, 10.0f, 48.0f, 72.0f, 8.0f, 4.8f);
            b.disc (40.0f, 28.0f, 7.6f);
            b.disc (60.0f, 28.0f, 7.6f);
            b.disc (50.0f, 61.0f, 6.8f);
        }
        else if (id == "pedalboard")
        {
            // Opens upwards. The pedals end at y = 39 + 37 = 76, clear of the closed edge at 83.
            b.stroke (IconBuilder::openFrame (4.0f, 96.0f, 58.0f, 83.0f, 3.0f), 3.8f);

            for (float x : { 10.0f, 39.0f, 68.0f })
                b.smallPedal (x, 39.0f, 23.0f, 37.0f);
            b.line (9.0f, 85.0f, 9.0f, 89.0f, 3.8f);
            b.line (91.0f, 85.0f, 91.0f, 89.0f, 3.8f);
        }
        else if (id == "modulation")
        {
            // Each row is one cubic curve: two control points, then the end point, from which the
            // next row goes on. Both waves start at (5, 52), and the faint one is drawn first so
            // that the other lies over it.
            auto wave = [&b] (const float (&segments)[4][6], float opacity)
            {
                juce::Path p;
                p.startNewSubPath (5.0f, 52.0f);
                for (auto& s : segments)
                    p.cubicTo (s[0], s[1], s[2], s[3], s[4], s[5]);
                b.stroke (p, 5.0f, opacity);
            };

            const float behind[4][6] = { { 15, 32, 21, 38, 31, 62 }, { 41, 86, 44, 80, 55, 53 },
                                         { 68, 18, 73, 16, 83, 43 }, { 91, 66, 94, 77, 98, 69 } };
            const float front[4][6] = { { 18, 32, 22, 18, 30, 34 }, { 42, 57, 46, 88, 57, 69 },
                                        { 71, 43, 75, 29, 83, 43 }, { 91, 58, 94, 62, 98, 52 } };
            wave (behind, 0.5f);
            wave (front, 1.0f);
        }
        else if (id == "delay")
        {
            // Arc angles run clockwise from the top, so 0 to pi is the right half of a circle. The
            // centres step by 16 from the full ring at 27, and the arcs grow fainter with
            // distance: 0.52 at 43, 0.26 at 75.
            const float centres[] = { 75, 59, 43 };
            const float opacities[] = { 0.26f, 0.39f, 0.52f };
            for (int i = 0; i < 3; ++i)
            {
                juce::Path half;
                half.addCentredArc (centres[i], 50.0f, 21.0f, 21.0f, 0.0f, 0.0f, juce::MathConstants<float>::pi, true);
                b.stroke (half, 3.8f, opacities[i]);
            }
            b.ring (27.0f, 50.0f, 21.0f, 3.8f);
        }
        else if (id == "reverb")
        {
            // Each centre is one radius above y = 87, so all the rings touch at the bottom. The
            // largest spans 1 to 87, the smallest 49 to 87.
            const float radii[] = { 43, 35, 27, 19 };
            const float opacities[] = { 0.4f, 0.6f, 0.8f, 1.0f };
            for (int i = 0; i < 4; ++i)
                b.ring (50.0f, 87.0f - radii[i], radii[i], 3.8f, opacities[i]);
        }
        else if (id == "post_fx")
        {
            const float xs[] = { 20, 50, 80 };
            const float knobs[] = { 35, 65, 43 };
            for (int i = 0; i < 3; ++i)
            {
                // The lines stop 9 units from the knob's centre. Their rounded ends reach to 7.1,
                // still inside the ring's stroke (6.1 to 9.9), so the middle of the ring stays
                // open.
                b.line (xs[i], 12.0f, xs[i], knobs[i] - 9.0f, 3.8f);
                b.line (xs[i], knobs[i] + 9.0f, xs[i], 88.0f, 3.8f, 0.55f);
                b.ring (xs[i], knobs[i], 8.0f, 3.8f);
            }
        }
        else if (id == "keys")
        {
            b.box (3.0f, 26.0f, 94.0f, 48.0f, 5.0f, 3.8f);
            b.keyboard (6, 8.0f, 31.0f, 85.5f, 38.0f);
        }
        else if (id == "synth")
        {
            b.box (3.0f, 18.0f, 94.0f, 64.0f, 5.0f, 3.8f);
            b.line (4.0f, 49.0f, 96.0f, 49.0f, 3.8f);
            b.keyboard (8, 8.0f, 54.0f, 85.5f, 23.0f);

            const float xs[] = { 12, 21, 30 };
            const float knobs[] = { 32, 37, 32 };
            for (int i = 0; i < 3; ++i)
            {
                b.line (xs[i], 25.0f, xs[i], knobs[i] - 3.0f, 2.2f);
                b.line (xs[i], knobs[i] + 3.0f, xs[i], 43.0f, 2.2f);
                b.ring (xs[i], knobs[i], 2.4f, 2.2f);
            }

            b.box (40.0f, 25.0f, 26.0f, 18.0f, 2.0f, 2.5f);
            b.polyline ({ { 45, 35 }, { 49, 30 }, { 53, 37 }, { 57, 33 }, { 61, 35 } }, 2.2f);
            for (auto pt : { juce::Point<float> (76, 28), { 76, 40 }, { 87, 28 }, { 87, 40 } })
                b.ring (pt.x, pt.y, 2.5f, 2.2f);
        }
        else if (id == "drums")
        {
            juce::Path loop;
            // Four curves go round the left lobe and four round the right, both with a radius of
            // about 13.3, and the path passes through (50, 50.1) between them. Moving that point
            // means changing all three places that name it.
            loop.startNewSubPath (50.0f, 50.1f);
            loop.cubicTo (44.0f, 42.0f, 39.5f, 36.8f, 32.4f, 36.8f);
            loop.cubicTo (25.05f, 36.8f, 19.1f, 42.75f, 19.1f, 50.1f);
            loop.cubicTo (19.1f, 57.45f, 25.05f, 63.4f, 32.4f, 63.4f);
            loop.cubicTo (39.5f, 63.4f, 44.0f, 58.2f, 50.0f, 50.1f);
            loop.cubicTo (56.0f, 42.0f, 60.5f, 36.8f, 67.6f, 36.8f);
            loop.cubicTo (74.95f, 36.8f, 80.9f, 42.75f, 80.9f, 50.1f);
            loop.cubicTo (80.9f, 57.45f, 74.95f, 63.4f, 67.6f, 63.4f);
            loop.cubicTo (60.5f, 63.4f, 56.0f, 58.2f, 50.0f, 50.1f);
            loop.closeSubPath();
            b.stroke (loop, 5.2f);

            for (float x : { 39.0f, 61.0f })
            {
                juce::Path tom;
                tom.addRoundedRectangle (x - 8.0f, 23.0f, 16.0f, 10.0f, 1.8f);
                tom.addEllipse (x - 9.5f, 21.0f, 19.0f, 5.0f);
                b.fill (tom);
            }

            // The two stands are mirrored by the sign of outward: the feet are at 3 and 19 on the
            // left, at 97 and 81 on the right. Only the right cymbal sits 4 units lower.
            for (int side = 0; side < 2; ++side)
            {
                const float x = side == 0 ? 14.0f : 86.0f;
                const float lower = side == 0 ? 0.0f : 4.0f;
                const float outward = side == 0 ? -1.0f : 1.0f;

                juce::Path cymbal;
                cymbal.addEllipse (x - 13.0f, 13.0f + lower, 26.0f, 6.5f);
                b.fill (cymbal);
                b.line (x, 10.0f + lower, x, 53.0f, 3.2f);
                b.line (x, 53.0f, x + 11.0f * outward, 63.0f, 3.2f);
                b.line (x, 53.0f, x - 5.0f * outward, 63.0f, 3.2f);
            }
        }

        // A member of a local object is not moved by a plain return; without std::move the whole
        // list would be copied.
        return std::move (b.elements);
    }
}

const std::vector<PluginCategory>& getPluginCategories()
{
    // The ids are what a slot keeps and what buildIcon compares with, so a renamed id makes the
    // icons chosen under its old name unknown.
    static const std::vector<PluginCategory> categories {
        { "pre_fx", "Pre FX" },
        { "amp", "Amp" },
        { "amp_cab", "Amp + Cab" },
        { "cab_ir", "Cab / IR" },
        { "dynamics", "Dynamics" },
        { "pedal", "Pedal" },
        { "pedalboard", "Pedalboard" },
        { "modulation", "Modulation" },
        { "delay", "Delay" },
        { "reverb", "Reverb" },
        { "post_fx", "Post FX" },
        { "amp_fx_cab", "Amp + FX + Cab" },
        { "keys", "Keys" },
        { "synth", "Synth" },
        { "drums", "Drums" },
    };
    return categories;
}

bool isKnownPluginCategory (const juce::String& id)
{
    if (id.isEmpty())
        return false;

    for (const auto& c : getPluginCategories())
        if (c.id == id)
            return true;

    return false;
}

const std::vector<PluginCategoryIconElement>& getPluginCategoryIconPaths (const juce::String& id)
{
    // Gives the function something lasting to return a reference to when the id is unknown.
    static const std::vector<Element> none;
    // A std::map keeps its entries in place as others are added, so a reference returned earlier
    // stays valid. There is no lock, which is why the callers must share one thread.
    static std::map<juce::String, std::vector<Element>> cache;

    if (! isKnownPluginCategory (id))
        return none;

    auto found = cache.find (id);
    if (found == cache.end())
        found = cache.emplace (id, buildIcon (id)).first;

    return found->second;
}

void drawPluginCategoryIcon (juce::Graphics& g, const juce::String& id,
                             juce::Rectangle<float> area, juce::Colour colour)
{
    if (! isKnownPluginCategory (id) || area.getWidth() <= 0.0f || area.getHeight() <= 0.0f)
        return;

    const auto& elements = getPluginCategoryIconPaths (id);
    juce::Rectangle<float> bounds;
    bool any = false;

    // The fit goes by the union of the outlines, not by the 100-unit grid, so an icon that uses
    // only part of the grid still fills the area. Elements without an extent are left out.
    for (const auto& e : elements)
    {
        const auto box = e.outline.getBounds();
        if (box.isEmpty())
            continue;
        bounds = any ? bounds.getUnion (box) : box;
        any = true;
    }

    if (! any)
        return;

    // The smaller ratio keeps the proportions: bounds of 80 x 40 in an area of 20 x 20 get min
    // (0.5, 0.25) = 0.25 and are drawn 20 x 10. The empty boxes skipped above cannot bring a zero
    // in here.
    const float scale = juce::jmin (area.getHeight() / bounds.getHeight(), area.getWidth() / bounds.getWidth());
    // The order matters: the icon's centre goes to the origin first, so that scaling does not
    // shift it, and only then to the centre of the area.
    const auto transform = juce::AffineTransform::translation (-bounds.getCentre())
                               .scaled (scale)
                               .translated (area.getCentre());

    for (const auto& e : elements)
    {
        g.setColour (colour.withMultipliedAlpha (e.opacity));
        g.fillPath (e.outline, transform);
    }
}

juce::Image renderPluginCategoryIcon (const juce::String& id, juce::Colour colour, int size)
{
    if (! isKnownPluginCategory (id) || size <= 0)
        return {};

    // Drawn at twice the size and scaled down for smoother edges, so the margin of 2 pixels
    // becomes 1. The inner block ends the Graphics object before the image is read.
    juce::Image large (juce::Image::ARGB, size * 2, size * 2, true);
    {
        juce::Graphics g (large);
        auto area = large.getBounds().toFloat().reduced (2.0f);
        // At size 1 the margins want 4 of 2 pixels. The area is then empty, nothing is drawn and
        // the image stays transparent.
        area.setSize (juce::jmax (0.0f, area.getWidth()), juce::jmax (0.0f, area.getHeight()));
        drawPluginCategoryIcon (g, id, area, colour);
    }
    return large.rescaled (size, size, juce::Graphics::highResamplingQuality);
}
