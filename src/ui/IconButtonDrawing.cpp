/*
 * Draws the face of a text button as an icon, chosen by the button's component ID. The drawing
 * takes the icon colour for the hover and press state and an area inset by an amount per ID, then
 * runs the first branch that matches. The two record buttons leave early for helpers that set an
 * icon and the button text side by side. Other shapes are built in place, and an ID with no branch
 * gets a numbered tool icon in a square of its own. Nothing is kept between calls: toggle state
 * and style properties are read from the button at each paint.
 */
#include "ui/IconButtonDrawing.h"
#include "ui/ButtonStyleTerms.h"
#include "look/Palette.h"
#include "look/ToolIcons.h"
#include "ui/LogoAndBadges.h"
#include "audio/PluginCategory.h"

namespace
{
    using namespace buttonstyleterms;

    // Icon buttons: the inset of the icon area, and the tool icon they show.

    float iconInset (const juce::String& id)
    {
        // The inset comes off every side, so a 40 pixel button with inset 9 leaves a 22 pixel icon
        // area.
        if (isOneOf (id, { "toolMetronome", "toolTuner", "toolSettings", "toolRecorder", "toolPin", "toolWindowToggle" }))
            return 9.0f;
        if (isOneOf (id, { "recorderRecBtn", "riffDubRec" }))                                         return 8.0f;
        if (id == "pluginEdit")                                                                     return 2.5f;
        if (id == "riffDrums")                                                                      return 4.0f;
        if (isOneOf (id, { "presetSave", "presetBrowse", "presetRevert", "presetPrev", "presetNext", "setlistExpand" }))
            return 10.0f;
        return 6.0f;
    }

    // Maps the component ID to the number handed to paintToolIcon, with a different number for
    // some buttons while they are toggled on. An ID missing from the list gives -1.
    int toolIconFor (const juce::Button& b)
    {
        const auto id = b.getComponentID();
        const bool on = b.getToggleState();

        if (id == "toolMetronome")                                         return 2;
        if (id == "toolTuner")                                             return 1;
        if (id == "toolSettings")                                          return 3;
        if (id == "pluginEdit")                                            return 4;
        if (isOneOf (id, { "metronomePlay", "recorderPlay", "riffPlay" })) return on ? 16 : 15;
        if (id == "tunerMute")                                             return on ? 20 : 19;
        if (id == "tunerTone")                                             return 19;
        if (id == "recorderFolder")                                        return 8;
        if (isOneOf (id, { "recorderSave", "presetSave" }))                return 7;
        if (isOneOf (id, { "riffUndo", "recorderUndo" }))                  return 18;
        if (id == "managePlugins")                                         return 6;
        if (id == "presetRevert")                                          return 17;
        if (id == "presetPrev")                                            return 12;
        if (id == "presetNext")                                            return 11;

        if (id == "setlistExpand")
        {
            // The pair of icons depends on the sidebar's orientation, and the toggle state picks
            // one of the two. The pair without the property is the one that presetPrev and
            // presetNext use.
            if (has (b, StyleProperty::horizontalSidebar))
                return on ? 9 : 10;
            return on ? 12 : 11;
        }

        return -1;
    }

    // Tool icons sit in a square centred in the whole button, not in the inset area.
    Rectangle<float> toolIconSquare (const juce::Button& b)
    {
        const auto bounds = b.getLocalBounds().toFloat();
        const auto id = b.getComponentID();
        const auto h = bounds.getHeight();
        // Riff buttons scale their icon with the height, the others start from a fixed 18 pixels.
        const float base = id == "riffPlay" ? 0.64f * h : (id.startsWith ("riff") ? 0.5f * h : 18.0f);
        // The minimum of 18 is applied first and the cap last, so the cap wins on small buttons. A
        // riffPlay button 60 high and at least as wide gets 38.4, while one 20 high goes from 12.8
        // up to 18 and then down to 14.
        const float side = juce::jmin (juce::jmax (base, 18.0f), juce::jmin (bounds.getWidth(), h) - 6.0f);

        // A button with a side of 6 pixels or less leaves no room and gets an empty rectangle.
        if (side <= 0.0f)
            return {};
        return Rectangle<float> (side, side).withCentre (bounds.getCentre());
    }

    // Centres icon, 8 pixel gap and text as one group, so the icon moves left as the text grows.
    // The text "STOP" selects the square and takes priority over dub mode.
    void drawRecordButton (juce::Graphics& g, const juce::TextButton& b, Rectangle<float> area, juce::Colour colour)
    {
        const auto text = b.getButtonText();
        const auto font = headingFont (14.0f, juce::Font::bold);
        const bool stop = text == "STOP";
        const bool dub = has (b, StyleProperty::dubMode);
        // Two overlapping circles need 24 pixels, since the second starts at 9 and is 15 wide. The
        // single shape is 15 wide with 1.5 free on each side.
        const float iw = dub && ! stop ? 24.0f : 18.0f;
        // With an area from 8 to 108, text 40 wide and an 18 pixel icon, the group is 66 wide, so
        // it starts at 25 and the text at 51.
        const float left = area.getX() + area.getWidth() / 2.0f - (iw + 8.0f + textWidth (font, text)) / 2.0f;
        const float cy = area.getCentreY();

        if (stop)
        {
            g.setColour (Palette::textPrimary);
            g.fillRoundedRectangle (left + 1.5f, cy - 7.5f, 15.0f, 15.0f, 2.25f);
        }
        else if (dub)
        {
            fillCircle (g, left, cy - 6.75f, 13.5f, Palette::recordRed.withAlpha (0.55f));
            fillCircle (g, left + 9.0f, cy - 7.5f, 15.0f, Palette::recordRed);
        }
        else
        {
            fillCircle (g, left + 1.5f, cy - 7.5f, 15.0f, Palette::recordRed);
        }

        g.setColour (colour);
        g.setFont (font);
        // The text box reaches the button's right edge, beyond the inset area, and spans the full
        // height. Left justification keeps the text right after the gap.
        g.drawText (text, rect (left + iw + 8.0f, (float) 0, (float) b.getWidth() - (left + iw + 8.0f), (float) b.getHeight()),
                    juce::Justification::centredLeft, false);
    }

    // The same centred group as drawRecordButton with smaller sizes, but the icon follows the
    // looperNext property and fades when the button is disabled.
    void drawDubRecButton (juce::Graphics& g, const juce::TextButton& b, Rectangle<float> area, juce::Colour colour)
    {
        const auto text = b.getButtonText();
        const auto font = uiFont (11.0f, juce::Font::bold);
        const bool dub = has (b, StyleProperty::dubMode);
        const bool enabled = b.isEnabled();
        const float iw = dub ? 15.0f : 12.0f;
        const float left = area.getX() + area.getWidth() / 2.0f - (iw + 6.0f + textWidth (font, text)) / 2.0f;
        const float cy = area.getCentreY();
        const float icx = left + iw / 2.0f;
        const auto next = LF::text (b, StyleProperty::looperNext);

        // A pending next step brightens the text over the hover colour, but a disabled button
        // keeps the colour it was given.
        if (next.isNotEmpty() && enabled)
            colour = Palette::textPrimary;

        // This test comes before dub mode, so a next step of "PLAY" shows the triangle even while
        // dubbing.
        if (next == "PLAY")
        {
            juce::Path triangle;
            triangle.addTriangle (icx - 4.0f, cy - 5.5f, icx - 4.0f, cy + 5.5f, icx + 5.5f, cy);
            g.setColour (Palette::green.withAlpha (enabled ? 1.0f : 0.35f));
            g.fillPath (triangle);
        }
        else if (dub)
        {
            // The fainter circle goes first so that the stronger one covers the overlap.
            fillCircle (g, icx - 7.0f, cy - 4.5f, 9.0f, Palette::recordRed.withAlpha (enabled ? 0.55f : 0.25f));
            fillCircle (g, icx - 2.0f, cy - 5.0f, 9.5f, Palette::recordRed.withAlpha (enabled ? 1.0f : 0.35f));
        }
        else
        {
            fillCircle (g, icx - 5.0f, cy - 5.0f, 10.0f, Palette::recordRed.withAlpha (enabled ? 1.0f : 0.35f));
        }

        g.setColour (colour);
        g.setFont (font);
        g.drawText (text, rect (left + iw + 6.0f, 0.0f, (float) b.getWidth() - (left + iw + 6.0f), (float) b.getHeight()),
                    juce::Justification::centredLeft, false);
    }
}

//==============================================================================
void IconButtonDrawing::draw (juce::Graphics& g, const juce::TextButton& b, bool hovered, bool pressed)
{
    const auto id = b.getComponentID();
    const auto colour = iconColour (b, hovered, pressed);
    const auto area = b.getLocalBounds().toFloat().reduced (iconInset (id));
    const auto c = area.getCentre();
    const float cx = c.x, cy = c.y;
    const float ax = area.getX(), ay = area.getY(), aw = area.getWidth(), ah = area.getHeight();

    // The shapes drawn directly below use this current colour, so it must be set before the
    // branches.
    g.setColour (colour);

    if (id == "recorderRecBtn")
        return drawRecordButton (g, b, area, colour);
    if (id == "riffDubRec")
        return drawDubRecButton (g, b, area, colour);

    if (id == "toolRecorder")
    {
        g.fillEllipse (Rectangle<float> (11.0f, 11.0f).withCentre (c));
    }
    else if (id == "toolPin")
    {
        g.drawEllipse (cx - 4.0f, cy - 6.0f, 8.0f, 8.0f, 1.8f);
        strokeLine (g, cx, cy + 2.0f, cx, cy + 8.0f, 1.8f);
        strokeLine (g, cx - 3.0f, cy + 1.0f, cx + 3.0f, cy + 1.0f, 1.8f);
    }
    else if (id == "toolWindowToggle")
    {
        // The glyph's character code comes from a button property, so the owner can change the
        // symbol without a new ID. Growing the area by 1 reduces the inset from 9 to 8.
        drawIconGlyph (g, (juce::juce_wchar) LF::integer (b, StyleProperty::glyph), mdl2, area.expanded (1.0f), colour);
    }
    else if (id == "practiceSearch")
    {
        drawIconGlyph (g, 0xE721, mdl2, area, colour);
    }
    else if (isOneOf (id, { "recorderLoop", "riffLoop" }))
    {
        const auto k = 0.42f * juce::jmin (aw, ah);
        g.strokePath (figureEight (c, k, 0.62f * k), stroke (1.8f));
    }
    else if (id == "recorderTrash")
    {
        // Lid and handle sit at fixed distances from the top, while the body and its centre line
        // stretch with the area. In a 24 pixel area the body is 16 wide and 17 high.
        strokeLine (g, ax + 3.0f, ay + 6.0f, ax + aw - 3.0f, ay + 6.0f, 1.8f);
        strokeLine (g, cx - 3.0f, ay + 3.0f, cx + 3.0f, ay + 3.0f, 1.8f);
        g.drawRoundedRectangle (rect (ax + 4.0f, ay + 6.0f, aw - 8.0f, ah - 7.0f), 1.5f, 1.8f);
        strokeLine (g, cx, ay + 9.0f, cx, ay + ah - 4.0f, 1.8f);
    }
    else if (id == "riffBpmSync")
    {
        const auto r = 0.42f * juce::jmin (aw, ah);
        juce::Path arcs;
        // JUCE measures these angles in radians clockwise from the top, so this arc runs from -27
        // to 171 degrees. The second runs from 153 to 351, the same arc turned by half a turn.
        arcs.addCentredArc (cx, cy, r, r, 0.0f, -0.47124f, 2.98451f, true);
        g.strokePath (arcs, stroke (1.8f));
        // Without clearing, the second stroke would draw the first arc again.
        arcs.clear();
        arcs.addCentredArc (cx, cy, r, r, 0.0f, 2.67035f, 6.12611f, true);
        g.strokePath (arcs, stroke (1.8f));
        // The two dots mirror each other through the centre, at about 0.83 of the radius, so they
        // lie inside the arcs.
        g.fillEllipse (Rectangle<float> (3.2f, 3.2f).withCentre ({ cx + 0.62f * r, cy - 0.55f * r }));
        g.fillEllipse (Rectangle<float> (3.2f, 3.2f).withCentre ({ cx - 0.62f * r, cy + 0.55f * r }));
        strokeLine (g, cx, cy - 3.5f, cx, cy + 3.5f, 1.8f);
    }
    else if (id == "riffDrums")
    {
        drawPluginCategoryIcon (g, "drums", area, colour);
    }
    else if (id == "riffStop")
    {
        // The scale grows with the height between 25 and 45 pixels and is held at 1 and 1.8
        // outside that. A button 35 high gives 1.4, hence a stop square of 14 pixels.
        const auto s = juce::jlimit (1.0f, 1.8f, 0.04f * (float) b.getHeight());
        // Restart mode swaps the square for a bar with a triangle pointing left towards it, with
        // one scaled pixel between them.
        if (has (b, StyleProperty::restartMode))
        {
            g.fillRoundedRectangle (cx - 7.0f * s, cy - 6.0f * s, 2.5f * s, 12.0f * s, 1.0f);
            juce::Path triangle;
            triangle.addTriangle (cx + 6.0f * s, cy - 6.0f * s, cx + 6.0f * s, cy + 6.0f * s, cx - 3.5f * s, cy);
            g.fillPath (triangle);
        }
        else
        {
            g.fillRoundedRectangle (cx - 5.0f * s, cy - 5.0f * s, 10.0f * s, 10.0f * s, 1.5f * s);
        }
    }
    else if (id == "presetBrowse")
    {
        for (int i = 0; i < 3; ++i)
        {
            g.fillEllipse (Rectangle<float> (3.0f, 3.0f).withCentre ({ ax + 1.0f, cy - 8.5f + 7.0f * (float) i }));
            // Rows are 7 pixels apart, with bar tops at -8, -1 and 6 from the centre, so the
            // middle bar is centred vertically. Each bar ends 1 pixel before the area's right
            // edge.
            g.fillRoundedRectangle (rect (ax + 7.0f, cy - 8.0f + 7.0f * (float) i, aw - 8.0f, 2.0f), 1.0f);
        }
    }
    else
    {
        // A new button ID without its own branch ends up here and needs an entry in toolIconFor,
        // or -1 is passed on. The square ignores the inset, so changing iconInset does not resize
        // these icons.
        paintToolIcon (g, toolIconFor (b), toolIconSquare (b));
    }
}
