#include "ui/ButtonStyles.h"
#include "ui/LogoAndBadges.h"
#include "look/Palette.h"
#include "ui/StrumhallLookAndFeel.h"
#include "ui/StyleDrawing.h"
#include "look/ToolIcons.h"
#include "audio/PluginCategory.h"

namespace
{
    using LF = StrumhallLookAndFeel;
    using BS = StrumhallLookAndFeel::ButtonStyle;
    using juce::Rectangle;
    using juce::Point;
    using namespace styledrawing;

    const juce::String mdl2 ("Segoe MDL2 Assets");

    bool has (const juce::Component& c, const juce::Identifier& name)   { return LF::flag (c, name); }

    bool isOneOf (const juce::String& id, std::initializer_list<const char*> ids)
    {
        for (auto* candidate : ids)
            if (id == candidate)
                return true;
        return false;
    }

    void strokeLine (juce::Graphics& g, float x1, float y1, float x2, float y2, float width)
    {
        strokePolyline (g, { { x1, y1 }, { x2, y2 } }, width);
    }

    // A chevron pointing down: (cx - half, top), (cx, top + depth), (cx + half, top).
    void chevronDown (juce::Graphics& g, float cx, float top, float half, float depth, float width)
    {
        strokePolyline (g, { { cx - half, top }, { cx, top + depth }, { cx + half, top } }, width);
    }

    juce::Colour textColour (const juce::Button& b)
    {
        return b.findColour (b.getToggleState() ? juce::TextButton::textColourOnId : juce::TextButton::textColourOffId);
    }

    juce::Colour offTextColour (const juce::Button& b)   { return b.findColour (juce::TextButton::textColourOffId); }

    float kerningOffset (const juce::Font& f)   { return f.getExtraKerningFactor() * f.getHeight(); }

    float textWidth (const juce::Font& f, const juce::String& text)   { return f.getStringWidthFloat (text); }

    // Disabled grey, primary when idle, accent under the pointer.
    juce::Colour practiceToolColour (const juce::Button& b, bool idle)
    {
        if (! b.isEnabled())
            return Palette::textSecondary;
        return idle ? Palette::textPrimary : Palette::accent;
    }

    //==========================================================================
    // Icon buttons: the inset of the icon area, and the tool icon they show.

    float iconInset (const juce::String& id)
    {
        if (isOneOf (id, { "toolMetronome", "toolTuner", "toolSettings", "toolRecorder", "toolPin", "toolWindowToggle" }))
            return 9.0f;
        if (isOneOf (id, { "recorderRecBtn", "riffDubRec" }))                                         return 8.0f;
        if (id == "pluginEdit")                                                                     return 2.5f;
        if (id == "riffDrums")                                                                      return 4.0f;
        if (isOneOf (id, { "presetSave", "presetBrowse", "presetRevert", "presetPrev", "presetNext", "setlistExpand" }))
            return 10.0f;
        return 6.0f;
    }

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
        const float base = id == "riffPlay" ? 0.64f * h : (id.startsWith ("riff") ? 0.5f * h : 18.0f);
        const float side = juce::jmin (juce::jmax (base, 18.0f), juce::jmin (bounds.getWidth(), h) - 6.0f);

        if (side <= 0.0f)
            return {};
        return Rectangle<float> (side, side).withCentre (bounds.getCentre());
    }

    juce::Colour iconColour (const juce::Button& b, bool hovered, bool pressed)
    {
        const auto id = b.getComponentID();
        const bool on = b.getToggleState();
        const bool glow = has (b, StyleProperty::glow);

        if (! b.isEnabled())
            return Palette::textSecondary;
        if (id == "recorderLoop" && has (b, StyleProperty::practiceLoop))
            return offTextColour (b).withAlpha (on ? 1.0f : 0.6f);
        if (glow && isOneOf (id, { "recorderSave", "recorderTrash", "riffUndo", "recorderUndo" }))
            return Palette::accent;
        if (glow && isOneOf (id, { "riffDubRec", "recorderRecBtn" }))
            return Palette::recordRed;
        if (on && isOneOf (id, { "toolPin", "toolMetronome", "toolTuner", "toolRecorder", "metronomePlay",
                                 "tunerMute", "tunerTone", "recorderLoop", "riffDrums", "riffLoop", "riffPlay",
                                 "recorderPlay" }))
            return Palette::accent;
        if (glow || pressed)
            return Palette::accent;
        if (hovered)
            return Palette::accent.withAlpha (0.85f);
        return Palette::textPrimary;
    }

    // The figure-eight of the loop buttons around a centre, half-width k.
    juce::Path figureEight (Point<float> c, float k, float rise)
    {
        juce::Path p;
        p.startNewSubPath (c);
        p.cubicTo (c.x + 0.55f * k, c.y - rise, c.x + k, c.y - rise, c.x + k, c.y);
        p.cubicTo (c.x + k, c.y + rise, c.x + 0.55f * k, c.y + rise, c.x, c.y);
        p.cubicTo (c.x - 0.55f * k, c.y - rise, c.x - k, c.y - rise, c.x - k, c.y);
        p.cubicTo (c.x - k, c.y + rise, c.x - 0.55f * k, c.y + rise, c.x, c.y);
        return p;
    }

    void fillCircle (juce::Graphics& g, float x, float y, float d, juce::Colour colour)
    {
        g.setColour (colour);
        g.fillEllipse (x, y, d, d);
    }

    void drawRecordButton (juce::Graphics& g, const juce::TextButton& b, Rectangle<float> area, juce::Colour colour)
    {
        const auto text = b.getButtonText();
        const auto font = headingFont (14.0f, juce::Font::bold);
        const bool stop = text == "STOP";
        const bool dub = has (b, StyleProperty::dubMode);
        const float iw = dub && ! stop ? 24.0f : 18.0f;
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
        g.drawText (text, rect (left + iw + 8.0f, (float) 0, (float) b.getWidth() - (left + iw + 8.0f), (float) b.getHeight()),
                    juce::Justification::centredLeft, false);
    }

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

        if (next.isNotEmpty() && enabled)
            colour = Palette::textPrimary;

        if (next == "PLAY")
        {
            juce::Path triangle;
            triangle.addTriangle (icx - 4.0f, cy - 5.5f, icx - 4.0f, cy + 5.5f, icx + 5.5f, cy);
            g.setColour (Palette::green.withAlpha (enabled ? 1.0f : 0.35f));
            g.fillPath (triangle);
        }
        else if (dub)
        {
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

    void drawIconButton (juce::Graphics& g, const juce::TextButton& b, bool hovered, bool pressed)
    {
        const auto id = b.getComponentID();
        const auto colour = iconColour (b, hovered, pressed);
        const auto area = b.getLocalBounds().toFloat().reduced (iconInset (id));
        const auto c = area.getCentre();
        const float cx = c.x, cy = c.y;
        const float ax = area.getX(), ay = area.getY(), aw = area.getWidth(), ah = area.getHeight();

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
            strokeLine (g, ax + 3.0f, ay + 6.0f, ax + aw - 3.0f, ay + 6.0f, 1.8f);
            strokeLine (g, cx - 3.0f, ay + 3.0f, cx + 3.0f, ay + 3.0f, 1.8f);
            g.drawRoundedRectangle (rect (ax + 4.0f, ay + 6.0f, aw - 8.0f, ah - 7.0f), 1.5f, 1.8f);
            strokeLine (g, cx, ay + 9.0f, cx, ay + ah - 4.0f, 1.8f);
        }
        else if (id == "riffBpmSync")
        {
            const auto r = 0.42f * juce::jmin (aw, ah);
            juce::Path arcs;
            arcs.addCentredArc (cx, cy, r, r, 0.0f, -0.47124f, 2.98451f, true);
            g.strokePath (arcs, stroke (1.8f));
            arcs.clear();
            arcs.addCentredArc (cx, cy, r, r, 0.0f, 2.67035f, 6.12611f, true);
            g.strokePath (arcs, stroke (1.8f));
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
            const auto s = juce::jlimit (1.0f, 1.8f, 0.04f * (float) b.getHeight());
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
                g.fillRoundedRectangle (rect (ax + 7.0f, cy - 8.0f + 7.0f * (float) i, aw - 8.0f, 2.0f), 1.0f);
            }
        }
        else
        {
            paintToolIcon (g, toolIconFor (b), toolIconSquare (b));
        }
    }

    //==========================================================================
    // Content of the named styles.

    void drawFloatingBarClose (juce::Graphics& g, const juce::TextButton& b)
    {
        const auto box = Rectangle<float> (8.0f, 8.0f).withCentre (b.getLocalBounds().toFloat().getCentre());
        g.setColour (b.isEnabled() ? Palette::textPrimary : Palette::textSecondary);
        strokeLine (g, box.getX(), box.getY(), box.getRight(), box.getBottom(), 1.2f);
        strokeLine (g, box.getRight(), box.getY(), box.getX(), box.getBottom(), 1.2f);
    }

    juce::Colour quietIconColour (const juce::Button& b, bool idle, float idleAlpha)
    {
        if (! b.isEnabled())
            return Palette::textSecondary;
        return idle ? Palette::textPrimary.withAlpha (idleAlpha) : Palette::textPrimary;
    }

    void drawJamDrums (juce::Graphics& g, juce::LookAndFeel& lf, const juce::TextButton& b)
    {
        const auto colour = has (b, StyleProperty::glow) ? Palette::accent : Palette::textPrimary;
        const float w = (float) b.getWidth(), h = (float) b.getHeight();
        const auto text = b.getButtonText();

        if (text.isEmpty())
        {
            drawPluginCategoryIcon (g, "drums", rect ((w - 38.0f) / 2.0f + 4.0f, (h - 28.0f) / 2.0f + 2.0f, 30.0f, 24.0f), colour);
            return;
        }

        const float p = juce::jmin (w, 10.0f);
        const float c = juce::jmin (w - p, 38.0f);
        drawPluginCategoryIcon (g, "drums", rect (p + (c - 30.0f) / 2.0f, (h - 24.0f) / 2.0f, 30.0f, 24.0f), colour);

        const float r = w - p - c;
        const float gap = juce::jmin (r, 8.0f);
        g.setColour (colour);
        g.setFont (headingFont (14.0f, juce::Font::bold));
        g.drawFittedText (text, rect (p + c + gap, 0.0f, (r - gap) - juce::jmin (r - gap, 30.0f), h).toNearestInt(),
                          juce::Justification::centredLeft, 1);

        g.setColour (lf.findColour (juce::ComboBox::arrowColourId));
        chevronDown (g, w - 18.5f, h / 2.0f - 2.5f, 4.0f, 5.0f, 1.6f);
    }

    void drawPartName (juce::Graphics& g, const juce::TextButton& b)
    {
        const auto font = headingFont (15.0f, juce::Font::bold);
        const float w = (float) b.getWidth(), h = (float) b.getHeight();
        const float width = juce::jmin (w - 4.0f, textWidth (font, b.getButtonText()) + 2.0f);

        g.setFont (font);
        g.setColour (has (b, StyleProperty::current) ? Palette::accent : Palette::textPrimary);
        g.drawText (b.getButtonText(), rect (4.0f, 0.0f, width, h), juce::Justification::centredLeft, false);

        g.setColour (Palette::textSecondary);
        chevronDown (g, 4.0f + width + 8.0f, h / 2.0f - 2.0f, 4.0f, 4.5f, 1.5f);
    }

    void drawFreeLoop (juce::Graphics& g, const juce::TextButton& b)
    {
        const auto icon = LF::text (b, StyleProperty::loopIcon);
        const auto font = headingFont (14.0f, juce::Font::bold);
        const float a = b.isEnabled() ? 1.0f : 0.35f;
        const float iw = (icon == "dub" || icon == "loop") ? 24.0f : 18.0f;
        const float w = (float) b.getWidth(), h = (float) b.getHeight();
        const float left = w / 2.0f - (iw + 8.0f + textWidth (font, b.getButtonText())) / 2.0f;
        const float cy = h / 2.0f;
        const auto red = Palette::recordRed.withAlpha (a);

        if (icon == "rec")
        {
            fillCircle (g, left + 1.5f, cy - 7.5f, 15.0f, red);
        }
        else if (icon == "dub")
        {
            fillCircle (g, left, cy - 6.75f, 13.5f, red.withMultipliedAlpha (0.55f));
            fillCircle (g, left + 9.0f, cy - 7.5f, 15.0f, red);
        }
        else if (icon == "play")
        {
            juce::Path triangle;
            triangle.addTriangle (left + 1.5f, cy - 9.0f, left + 1.5f, cy + 9.0f, left + 16.5f, cy);
            g.setColour (Palette::green.withAlpha (a));
            g.fillPath (triangle);
        }
        else if (icon == "loop")
        {
            g.setColour (Palette::green.withAlpha (a));
            g.strokePath (figureEight ({ left + 12.0f, cy }, 10.5f, 6.3f), stroke (2.7f));
        }
        else if (icon == "stop")
        {
            g.setColour (Palette::textPrimary.withAlpha (a));
            g.fillRoundedRectangle (left + 1.5f, cy - 7.5f, 15.0f, 15.0f, 2.25f);
        }

        g.setFont (font);
        g.setColour (b.isEnabled() ? Palette::textPrimary : Palette::textSecondary);
        g.drawText (b.getButtonText(), rect (left + iw + 8.0f, 0.0f, w - (left + iw + 8.0f), h),
                    juce::Justification::centredLeft, false);
    }

    void drawPracticeExplorer (juce::Graphics& g, const juce::TextButton& b, bool idle)
    {
        const auto origin = Rectangle<float> (18.0f, 18.0f).withCentre (b.getLocalBounds().toFloat().getCentre()).getPosition();
        const auto at = juce::AffineTransform::translation (origin);

        juce::Path figure;
        for (auto centre : { Point<float> (4.0f, 14.6f), Point<float> (12.9f, 11.6f) })
        {
            juce::Path head;
            head.addEllipse (-3.9f, -2.8f, 7.8f, 5.6f);
            head.applyTransform (juce::AffineTransform::rotation (-0.42f).translated (centre));
            figure.addPath (head);
        }

        juce::Path stems;
        const Point<float> corners[] = { { 6.3f, 3.0f }, { 17.2f, 0.2f }, { 17.2f, 11.6f }, { 15.5f, 11.6f },
                                         { 15.5f, 3.4f }, { 8.0f, 5.3f }, { 8.0f, 14.6f }, { 6.3f, 14.6f } };
        stems.startNewSubPath (corners[0]);
        for (size_t i = 1; i < std::size (corners); ++i)
            stems.lineTo (corners[i]);
        stems.closeSubPath();
        figure.addPath (stems.createPathWithRoundedCorners (0.7f));

        g.setColour (quietIconColour (b, idle, 0.8f));
        g.fillPath (figure, at);
    }

    void drawPracticeJournal (juce::Graphics& g, const juce::TextButton& b, bool idle)
    {
        const auto box = Rectangle<float> (18.0f, 14.0f).withCentre (b.getLocalBounds().toFloat().getCentre());
        const float l = box.getX(), t = box.getY(), s = l + 9.0f;

        juce::Path book;
        book.startNewSubPath (s, t + 2.0f);
        book.quadraticTo (s - 4.5f, t - 0.5f, l, t + 1.0f);
        book.lineTo (l, t + 13.0f);
        book.quadraticTo (s - 4.5f, t + 11.5f, s, t + 14.0f);
        book.quadraticTo (s + 4.5f, t + 11.5f, l + 18.0f, t + 13.0f);
        book.lineTo (l + 18.0f, t + 1.0f);
        book.quadraticTo (s + 4.5f, t - 0.5f, s, t + 2.0f);
        book.lineTo (s, t + 14.0f);

        g.setColour (has (b, StyleProperty::glow) ? Palette::accent : quietIconColour (b, idle, 0.8f));
        g.strokePath (book, stroke (1.6f));
    }

    void drawAlertButtonText (juce::Graphics& g, const juce::TextButton& b)
    {
        const float w = (float) b.getWidth(), h = (float) b.getHeight();
        const auto font = headingFont (juce::jmin (h / 2.0f, 12.5f), juce::Font::bold);
        auto colour = offTextColour (b);
        if (! b.isEnabled())
            colour = colour.withMultipliedAlpha (0.5f);

        g.setFont (font);
        g.setColour (colour);
        g.drawText (b.getButtonText().toUpperCase(), rect (4.0f + kerningOffset (font) / 2.0f, 0.0f, w - 8.0f, h),
                    juce::Justification::centred, true);
    }

    void drawDropdown (juce::Graphics& g, juce::LookAndFeel_V4& lf, juce::TextButton& b)
    {
        const float w = (float) b.getWidth(), h = (float) b.getHeight();
        const bool wide = w >= 120.0f;
        const bool name = has (b, StyleProperty::nameDropdown);
        const bool left = name && ! has (b, StyleProperty::centred);

        g.setColour (lf.findColour (juce::ComboBox::arrowColourId));
        chevronDown (g, wide ? w - 18.0f : w - 12.0f, std::floor (h / 2.0f) - 2.5f, 4.0f, 5.0f, 1.6f);

        auto colour = has (b, StyleProperty::placeholder) ? Palette::textSecondary : textColour (b);
        if (! b.isEnabled())
            colour = colour.withMultipliedAlpha (0.5f);

        const float d = left ? 13.0f : (wide ? 12.0f : 6.0f);
        const float q = wide ? 40.0f : 18.0f;
        g.setFont (name ? semiBoldFont (14.0f) : lf.getTextButtonFont (b, b.getHeight()));
        g.setColour (colour);
        g.drawText (b.getButtonText(), rect (d, 0.0f, w - d - q, h),
                    left ? juce::Justification::centredLeft : juce::Justification::centred, true);
    }

    void drawLinkBadge (juce::Graphics& g, const juce::TextButton& b, bool idle)
    {
        const bool quiet = idle && ! LF::flag (b, StyleProperty::hasLink, true);
        const auto pick = [&] (juce::Colour lit)
        {
            if (! b.isEnabled())
                return Palette::textSecondary.withAlpha (0.5f);
            return quiet ? Palette::textSecondary : lit;
        };

        if (b.getComponentID() == "linkLesson")
        {
            const Point<float> c (9.0f, 9.0f);
            fillCircle (g, 1.0f, 1.0f, 16.0f, pick (Palette::red));
            juce::Path triangle;
            triangle.addTriangle (c.x - 2.5143f, c.y - 3.8857f, c.x - 2.5143f, c.y + 3.8857f, c.x + 4.1143f, c.y);
            g.setColour (juce::Colours::white);
            g.fillPath (triangle);
        }
        else
        {
            g.setColour (pick (Palette::accent));
            paintToolIcon (g, 21, { 0.0f, 0.0f, 18.0f, 18.0f });
        }
    }

    // The flag and fit icons: paths on a 24-unit grid shown at 0.75 in an 18 px square.
    void drawGridIcon (juce::Graphics& g, const juce::TextButton& b, const juce::Path& path, float width, juce::Colour colour)
    {
        juce::Graphics::ScopedSaveState saved (g);
        g.addTransform (juce::AffineTransform::scale (0.75f)
                            .translated (((float) b.getWidth() - 18.0f) / 2.0f, ((float) b.getHeight() - 18.0f) / 2.0f));
        g.setColour (colour);
        g.strokePath (path, stroke (width));
    }

    void drawPracticeMarker (juce::Graphics& g, const juce::TextButton& b, bool idle)
    {
        juce::Path flag;
        flag.startNewSubPath (5.0f, 21.0f);
        for (auto p : { Point<float> (5, 3), Point<float> (20, 3), Point<float> (16, 8), Point<float> (20, 13), Point<float> (5, 13) })
            flag.lineTo (p);
        drawGridIcon (g, b, flag, 2.2f, practiceToolColour (b, idle));
    }

    void drawPracticeFit (juce::Graphics& g, const juce::TextButton& b, bool idle)
    {
        juce::Path fit;
        auto add = [&fit] (std::initializer_list<Point<float>> points)
        {
            auto next = points.begin();
            fit.startNewSubPath (*next);
            while (++next != points.end())
                fit.lineTo (*next);
        };
        add ({ { 3, 5 }, { 3, 19 } });
        add ({ { 21, 5 }, { 21, 19 } });
        add ({ { 6, 12 }, { 18, 12 } });
        add ({ { 9, 9 }, { 6, 12 }, { 9, 15 } });
        add ({ { 15, 9 }, { 18, 12 }, { 15, 15 } });

        const auto colour = ! b.isEnabled() ? Palette::textSecondary.withAlpha (0.4f)
                                            : (idle ? Palette::textSecondary.withAlpha (0.85f) : Palette::accent);
        drawGridIcon (g, b, fit, 1.8f, colour);
    }

    void drawControlIcon (juce::Graphics& g, const juce::TextButton& b, bool idle)
    {
        const auto id = b.getComponentID();
        const int icon = id == "controlDecrease" ? 13 : id == "controlIncrease" ? 14 : id == "controlPrevious" ? 9 : 10;
        const auto side = juce::jmin ((float) juce::jmin (b.getWidth(), b.getHeight()) - 6.0f, 18.0f);
        if (side <= 0.0f)
            return;

        g.setColour (practiceToolColour (b, idle));
        paintToolIcon (g, icon, Rectangle<float> (side, side).withCentre (b.getLocalBounds().toFloat().getCentre()));
    }

    void drawSceneLetter (juce::Graphics& g, const juce::TextButton& b)
    {
        const auto s = sceneColour (LF::integer (b, StyleProperty::sceneIndex, -1));
        const bool active = has (b, StyleProperty::sceneActive);
        const bool longText = b.getButtonText().length() > 1;

        if (has (b, StyleProperty::sceneBar))
        {
            g.setFont (uiFont (longText ? 10.0f : 12.0f, juce::Font::bold));
            g.setColour (active ? Palette::darkest : s);
        }
        else
        {
            g.setFont (uiFont (longText ? 10.0f : 11.0f, juce::Font::bold));
            g.setColour (active ? s : s.withAlpha (0.4f));
        }

        g.drawText (b.getButtonText(), b.getLocalBounds(), juce::Justification::centred, false);
    }

    void drawAppModeLink (juce::Graphics& g, const juce::TextButton& b, bool idle)
    {
        const bool on = b.getToggleState();
        const auto c = on ? Palette::accent : (idle ? Palette::textPrimary.withAlpha (0.72f) : Palette::textPrimary);
        const float w = (float) b.getWidth(), h = (float) b.getHeight();
        const float x = 4.0f, a = w - 8.0f, h0 = h - 6.0f;
        const float l = juce::jmin (h0, 17.0f);
        const float captionTop = 3.0f + (h0 - l);
        const float iconBox = (h0 - l) - juce::jmin (h0 - l, 2.0f);

        const auto mode = LF::text (b, StyleProperty::modeIcon);
        const bool play = mode == "play";
        const float ih = play ? iconBox : 0.9f * iconBox;
        const float iw = play ? 1.2f * ih : 1.55f * ih;
        drawModeIcon (g, mode, Rectangle<float> (iw, ih).withCentre (rect (x, 3.0f, a, iconBox).getCentre()), c);

        const auto font = headingFont (13.0f, juce::Font::bold);
        g.setFont (font);
        g.setColour (on ? Palette::textPrimary : c);
        g.drawText (b.getButtonText(), rect (x + kerningOffset (font) / 2.0f, captionTop, a, l),
                    juce::Justification::centred, false);
    }

    void drawSidebarTab (juce::Graphics& g, const juce::TextButton& b, bool idle)
    {
        g.setColour (b.getToggleState() ? Palette::accent : (idle ? Palette::textSecondary : Palette::textPrimary));
        g.setFont (headingFont (12.5f, juce::Font::bold));
        g.drawFittedText (b.getButtonText(), 0, 0, b.getWidth(), b.getHeight() - 1, juce::Justification::centred, 1);
    }

    void drawRigTab (juce::Graphics& g, const juce::TextButton& b)
    {
        const bool muted = has (b, StyleProperty::pathMuted);
        const bool on = b.getToggleState();
        const float w = (float) b.getWidth(), h = (float) b.getHeight();
        const auto iconColour = muted ? Palette::textSecondary : (on ? Palette::accent : Palette::textPrimary.withAlpha (0.8f));

        const float room = juce::jmax (w - 16.0f, 0.0f);
        const float s = room - juce::jmin (room, 18.0f);
        const float iw = juce::jmin (s, 20.0f);

        if (b.getButtonText() == "KEYS")
            drawPluginCategoryIcon (g, "keys", rect (8.0f, 0.0f, iw, h), iconColour);
        else
            drawModeIcon (g, "play", rect (8.0f + (iw - 20.0f) / 2.0f, (h - 24.0f) / 2.0f, 20.0f, 24.0f), iconColour);

        const float gap = juce::jmin (s - iw, 5.0f);
        g.setColour (muted ? Palette::textSecondary : (on ? Palette::textPrimary : Palette::textPrimary.withAlpha (0.7f)));
        g.setFont (headingFont (12.0f, juce::Font::bold));
        g.drawText (b.getButtonText(), rect (8.0f + iw + gap, 0.0f, s - iw - gap, h), juce::Justification::centredLeft, true);
    }

    void drawModeToggle (juce::Graphics& g, const juce::TextButton& b)
    {
        const auto font = headingFont (12.0f, juce::Font::bold);
        const float w = (float) b.getWidth(), h = (float) b.getHeight();
        const auto detail = LF::text (b, StyleProperty::detail);

        g.setFont (font);
        g.setColour (textColour (b));

        if (detail.isEmpty())
        {
            g.drawText (b.getButtonText(), rect (0.0f, 0.0f, w, h), juce::Justification::centredLeft, false);
            return;
        }

        const float first = juce::jmin (w, std::ceil (textWidth (font, b.getButtonText())) + 1.0f);
        g.drawText (b.getButtonText(), rect (0.0f, 0.0f, first, h), juce::Justification::centredLeft, false);

        const float separator = first + 7.0f;
        g.setColour (Palette::outline.brighter (0.3f));
        g.fillRect (rect (separator, (h - 12.0f) / 2.0f, 1.0f, 12.0f));

        const float detailX = separator + 1.0f + 8.0f;
        g.setColour (textColour (b));
        g.drawText (detail, rect (detailX, 0.0f, w - detailX, h), juce::Justification::centredLeft, true);
    }

    void drawRiffPlayMode (juce::Graphics& g, const juce::TextButton& b)
    {
        const bool workspace = has (b, StyleProperty::jamWorkspaceTab);
        auto colour = textColour (b);
        if (workspace && b.getToggleState())
            colour = b.getProperties().contains (StyleProperty::glowColour)
                         ? LF::colourProperty (b, StyleProperty::glowColour)
                         : Palette::accent;

        g.setColour (colour);
        g.setFont (uiFont (workspace ? 16.0f : 14.0f, juce::Font::bold));
        g.drawText (b.getButtonText(), b.getLocalBounds(), juce::Justification::centred, false);
    }

    void drawPresetName (juce::Graphics& g, const juce::TextButton& b)
    {
        const float w = (float) b.getWidth(), h = (float) b.getHeight();
        const float x0 = 14.0f, u = juce::jmax (w - 28.0f, 0.0f);
        const auto colour = textColour (b);
        const auto subtitle = LF::text (b, StyleProperty::subtitle);
        const auto suffix = LF::text (b, StyleProperty::accentSuffix);
        const auto name = b.getButtonText();

        if (subtitle.isNotEmpty())
        {
            const float top = (float) ((b.getHeight() - 32) / 2);
            g.setColour (colour);
            g.setFont (semiBoldFont (14.0f));
            g.drawText (name, rect (x0, top, u, 18.0f), juce::Justification::centredLeft, true);
            g.setColour (has (b, StyleProperty::subtitleWarn) ? Palette::yellow : Palette::textSecondary);
            g.setFont (uiFont (11.5f, juce::Font::plain));
            g.drawText (subtitle, rect (x0, top + 18.0f, u, 14.0f), juce::Justification::centredLeft, true);
            return;
        }

        const auto font = semiBoldFont (15.0f);
        g.setFont (font);
        g.setColour (colour);

        if (suffix.isNotEmpty())
        {
            const float nameWidth = juce::jmin (u, std::ceil (textWidth (font, name)));
            g.drawText (name, rect (x0, 0.0f, nameWidth, h), juce::Justification::centredLeft, true);
            g.setColour (Palette::accent);
            g.drawText (suffix, rect (x0 + nameWidth, 0.0f, u - nameWidth, h), juce::Justification::centredLeft, true);
            return;
        }

        g.drawText (name, rect (x0, 0.0f, u, h), juce::Justification::centredLeft, true);
    }

    void drawPlainCaption (juce::Graphics& g, juce::LookAndFeel_V4& lf, juce::TextButton& b, bool hovered, bool pressed)
    {
        const auto text = b.getButtonText();
        if (! isUpperCaseCaption (text))
        {
            lf.juce::LookAndFeel_V2::drawButtonText (g, b, hovered, pressed);
            return;
        }

        const auto font = lf.getTextButtonFont (b, b.getHeight());
        auto colour = textColour (b);
        if (has (b, StyleProperty::practiceLoopText) && b.isEnabled() && (hovered || pressed))
            colour = colour.brighter (0.35f);
        if (! b.isEnabled())
            colour = colour.withMultipliedAlpha (0.5f);

        g.setFont (font);
        g.setColour (colour);
        g.drawText (text, rect (3.0f + kerningOffset (font) / 2.0f, 0.0f, (float) b.getWidth() - 6.0f, (float) b.getHeight()),
                    juce::Justification::centred, true);
    }

    //==========================================================================
    void drawPowerPad (juce::Graphics& g, const juce::Button& b, bool hovered, bool pressed)
    {
        const auto pad = rect (0.5f, 0.5f, (float) b.getWidth() - 1.0f, (float) b.getHeight() - 1.0f);
        g.setColour (Palette::panel.brighter (pressed ? 0.06f : (hovered ? 0.03f : 0.0f)));
        g.fillRoundedRectangle (pad, 6.0f);
        g.setColour (Palette::outline);
        g.drawRoundedRectangle (pad, 6.0f, 1.0f);

        const bool on = b.getToggleState();
        const auto dim = Palette::textPrimary.withAlpha (0.7f);
        const auto colour = pressed ? (on ? Palette::accent.brighter (0.12f) : dim)
                                    : (on ? Palette::accent : (hovered ? dim : Palette::textSecondary));

        const auto c = juce::jmax (pad.getHeight() - 12.0f, 0.0f);
        const auto d = juce::jmax (pad.getWidth() - 12.0f, 0.0f);
        const auto e = juce::jmin (c, d);
        if (e <= 0.0f)
            return;

        const auto t = juce::jmax (0.09f * e, 1.2f);
        const auto cx = pad.getX() + 6.0f + d / 2.0f;
        const auto cy = pad.getY() + 6.0f + c / 2.0f + 0.03f * e;
        const auto r = 0.36f * e;

        juce::Path ring, stroked;
        ring.addCentredArc (cx, cy, r, r, 0.0f, 0.48869f, 5.79449f, true);
        stroke (t).createStrokedPath (stroked, ring);

        g.setColour (colour);
        g.fillPath (stroked);
        g.fillRoundedRectangle (cx - t / 2.0f, cy - r - 0.55f * t, t, 1.05f * t + r, t / 2.0f);
    }

    void drawToggleSwitch (juce::Graphics& g, const juce::Button& b, bool hovered)
    {
        const float w = (float) b.getWidth(), h = (float) b.getHeight();
        const float e = juce::jmin (22.0f, h);
        const float m = juce::jmin (1.8f * e, w);
        const auto track = rect ((w - m) / 2.0f + 1.0f, (h - e) / 2.0f + 1.0f, m - 2.0f, e - 2.0f);
        const float radius = track.getHeight() / 2.0f;
        const float a = b.isEnabled() ? 1.0f : 0.4f;
        const bool on = b.getToggleState();

        g.setColour ((on ? Palette::accent : Palette::panel.brighter (hovered ? 0.12f : 0.06f)).withMultipliedAlpha (a));
        g.fillRoundedRectangle (track, radius);
        g.setColour ((on ? Palette::accent.brighter (0.2f) : Palette::outline.brighter (0.25f)).withMultipliedAlpha (a));
        g.drawRoundedRectangle (track, radius, 1.0f);

        const float d = track.getHeight() - 5.0f;
        const float thumbX = on ? track.getRight() - 2.5f - d : track.getX() + 2.5f;
        g.setColour ((on ? juce::Colours::white : Palette::textPrimary.withAlpha (0.75f)).withMultipliedAlpha (a));
        g.fillEllipse (rect (thumbX, track.getY() + 2.5f, d, d));
    }

    void fillPad (juce::Graphics& g, Rectangle<float> pad, float radius, juce::Colour fill)
    {
        g.setColour (fill);
        g.fillRoundedRectangle (pad, radius);
    }

    void outlinePad (juce::Graphics& g, Rectangle<float> pad, float radius, juce::Colour colour, float thickness)
    {
        g.setColour (colour);
        g.drawRoundedRectangle (pad, radius, thickness);
    }

    void drawDefaultPad (juce::Graphics& g, const juce::Button& b, bool hovered, bool pressed)
    {
        const float i = b.getComponentID() == "addScene" ? 1.0f : 0.5f;
        const auto pad = rect (i, i, (float) b.getWidth() - 2.0f * i, (float) b.getHeight() - 2.0f * i);

        auto fill = Palette::panel.brighter (pressed ? 0.06f : (hovered ? 0.03f : 0.0f));
        if (b.getProperties().contains (StyleProperty::stateFill))
            fill = Palette::panel.interpolatedWith (LF::colourProperty (b, StyleProperty::stateFill), 0.3f);
        fillPad (g, pad, 6.0f, fill);

        const bool glow = has (b, StyleProperty::glow);
        juce::Colour glowColour = Palette::accent;
        if (b.getProperties().contains (StyleProperty::glowColour))
            glowColour = LF::colourProperty (b, StyleProperty::glowColour);
        else if (glow && (b.getComponentID() == "recorderRecBtn" || has (b, StyleProperty::recGlow)))
            glowColour = Palette::recordRed;

        const auto base = has (b, StyleProperty::practiceLoopText) ? offTextColour (b) : Palette::accent;

        if (glow)
            outlinePad (g, pad, 6.0f, glowColour, 1.5f);
        else if (pressed)
            outlinePad (g, pad, 6.0f, base, 1.2f);
        else if (hovered)
            outlinePad (g, pad, 6.0f, base.withAlpha (0.65f), 1.2f);
        else
            outlinePad (g, pad, 6.0f, Palette::outline, 1.0f);
    }
}

//==============================================================================
bool isUpperCaseCaption (const juce::String& text)
{
    return text.containsAnyOf ("ABCDEFGHIJKLMNOPQRSTUVWXYZ") && text == text.toUpperCase();
}

bool isIconButtonId (const juce::String& id)
{
    const auto style = LF::buttonStyleFor (id);
    return style == BS::iconButton || style == BS::recorderRecBtn || style == BS::setlistExpand;
}

juce::Font getButtonStyleFont (const juce::TextButton& b, int buttonHeight)
{
    if (has (b, StyleProperty::compactShortcut))
        return semiBoldFont (12.0f);
    if (has (b, StyleProperty::jamControl))
        return headingFont (14.0f, juce::Font::bold);
    if (isUpperCaseCaption (b.getButtonText()))
        return headingFont (juce::jmin (0.5f * (float) buttonHeight, 12.5f), juce::Font::bold);
    return uiFont (juce::jmin (0.55f * (float) buttonHeight, 14.0f), juce::Font::bold);
}

void drawLed (juce::Graphics& g, Point<float> centre, float d, juce::Colour colour, bool glow)
{
    if (glow)
    {
        g.setGradientFill (juce::ColourGradient (colour.withAlpha (0.45f), centre,
                                                 colour.withAlpha (0.0f), centre.translated (1.2f * d, 0.0f), true));
        g.fillEllipse (Rectangle<float> (2.4f * d, 2.4f * d).withCentre (centre));
        g.setGradientFill (juce::ColourGradient (colour.brighter (0.6f), centre, colour, centre.translated (d / 2.0f, 0.0f), true));
        g.fillEllipse (Rectangle<float> (d, d).withCentre (centre));
        return;
    }

    g.setColour (colour.withAlpha (0.18f));
    g.fillEllipse (Rectangle<float> (d, d).withCentre (centre));
    g.setColour (colour.withAlpha (0.35f));
    g.drawEllipse (Rectangle<float> (d, d).withCentre (centre).reduced (0.5f), 1.0f);
}

float drawKeyHintBadge (juce::Graphics& g, Rectangle<float> area, const juce::String& keyText, bool enabled)
{
    if (keyText.isEmpty())
        return 0.0f;

    const auto font = uiFont (10.5f, juce::Font::bold);
    const float width = juce::jmax (textWidth (font, keyText) + 10.0f, 16.0f);
    const float a = enabled ? 1.0f : 0.5f;
    const float top = area.getCentreY() - 8.0f;
    const float left = area.getRight() - width;

    g.setColour (Palette::outline.brighter (0.35f).withMultipliedAlpha (a));
    g.drawRoundedRectangle (left + 0.5f, top + 0.5f, width - 1.0f, 15.0f, 3.5f, 1.0f);
    g.setColour (Palette::textSecondary.withMultipliedAlpha (a));
    g.setFont (font);
    g.drawText (keyText, rect (left, top, width, 16.0f), juce::Justification::centred, false);
    return width;
}

void drawButtonStylePad (juce::Graphics& g, juce::Button& b, bool hovered, bool pressed)
{
    const float w = (float) b.getWidth(), h = (float) b.getHeight();
    const bool idle = ! hovered && ! pressed;
    const bool on = b.getToggleState();

    switch (LF::buttonStyleFor (b))
    {
        case BS::practiceFit:
        {
            const auto pad = rect (0.0f, 0.0f, w - 1.0f, h - 1.0f);
            fillPad (g, pad, 5.0f, Palette::panel.withAlpha (idle ? 0.7f : 0.95f));
            if (! idle)
                outlinePad (g, rect (0.5f, 0.5f, w - 2.0f, h - 2.0f), 5.0f, Palette::accent.withAlpha (0.35f), 1.0f);
            return;
        }

        case BS::toggleSwitch:
            return drawToggleSwitch (g, b, hovered);

        case BS::partName:
            if (! idle)
                fillPad (g, rect (0.0f, 0.0f, w - 1.0f, h - 1.0f), 5.0f, Palette::panel.brighter (pressed ? 0.08f : 0.04f));
            return;

        case BS::appModeLink:
            if (on)
            {
                fillPad (g, rect (0.75f, 0.75f, w - 1.5f, h - 1.5f), 8.0f, Palette::panel);
                outlinePad (g, rect (1.25f, 1.25f, w - 2.5f, h - 2.5f), 8.0f, Palette::accent.withAlpha (0.35f), 1.0f);
            }
            else if (! idle)
            {
                fillPad (g, rect (0.75f, 0.75f, w - 1.5f, h - 1.5f), 8.0f, Palette::window);
            }
            return;

        case BS::sidebarTab:
            if (on || ! idle)
                fillPad (g, rect (1.0f, 2.0f, w - 2.0f, h - 4.0f), 6.0f, on ? Palette::accent.withAlpha (0.1f) : Palette::panel);
            if (on)
                fillPad (g, rect (9.0f, h - 4.0f, w - 18.0f, 2.0f), 1.0f, Palette::accent);
            return;

        case BS::rigTab:
        {
            const auto pad = rect (0.0f, 0.0f, w - 1.0f, h - 1.0f);
            if (on || ! idle)
                fillPad (g, pad, 6.0f, on ? Palette::panel : Palette::panel.withAlpha (0.5f));
            if (on)
                outlinePad (g, pad, 6.0f, Palette::accent.withAlpha (0.35f), 1.0f);
            return;
        }

        case BS::rigPathDot:
        {
            const auto centre = b.getLocalBounds().toFloat().getCentre();
            if (! idle)
            {
                g.setColour (Palette::textPrimary.withAlpha (0.12f));
                g.fillEllipse (Rectangle<float> (18.0f, 18.0f).withCentre (centre));
            }

            if (has (b, StyleProperty::pathMuted))
            {
                drawLed (g, centre, 6.0f, Palette::textSecondary, false);
            }
            else
            {
                g.setColour (Palette::green.withAlpha (0.8f));
                g.fillEllipse (Rectangle<float> (6.0f, 6.0f).withCentre (centre));
            }
            return;
        }

        case BS::modeToggle:
        case BS::setlistExpand:
        case BS::controlMuteLabel:
        case BS::controlMuteLed:
        case BS::statusDeviceLink:
            return;

        case BS::pluginPower:
            return drawPowerPad (g, b, hovered, pressed);

        case BS::sceneLetter:
        {
            if (! has (b, StyleProperty::sceneBar))
                return;

            const auto s = sceneColour (LF::integer (b, StyleProperty::sceneIndex, -1));
            const bool active = has (b, StyleProperty::sceneActive);
            const auto pad = rect (0.5f, 0.5f, w - 1.0f, h - 1.0f);
            auto fill = active ? s : s.withAlpha (hovered ? 0.28f : 0.16f);
            if (pressed)
                fill = fill.brighter (0.08f);
            fillPad (g, pad, 4.0f, fill);
            if (active)
                outlinePad (g, pad, 4.0f, s.brighter (0.18f), 1.4f);
            else
                outlinePad (g, pad, 4.0f, s.withAlpha (0.8f), 1.0f);
            return;
        }

        default:
            break;
    }

    if (has (b, StyleProperty::practiceLoop))
    {
        const auto pad = rect (0.5f, 0.5f, w - 1.0f, h - 1.0f);
        const auto c = offTextColour (b);

        if (b.isEnabled() && on)
        {
            fillPad (g, pad, 6.0f, Palette::panel.interpolatedWith (c, 0.18f));
            outlinePad (g, pad, 6.0f, c, 1.5f);
        }
        else
        {
            fillPad (g, pad, 6.0f, Palette::panel);
            outlinePad (g, pad, 6.0f, hovered ? c.withAlpha (0.6f) : Palette::outline, 1.0f);
        }
        return;
    }

    drawDefaultPad (g, b, hovered, pressed);
}

void drawButtonStyleContent (juce::LookAndFeel_V4& lf, juce::Graphics& g, juce::TextButton& b, bool hovered, bool pressed)
{
    const bool idle = ! hovered && ! pressed;
    const auto style = LF::buttonStyleFor (b);
    const auto id = b.getComponentID();

    switch (style)
    {
        case BS::floatingBarClose:  return drawFloatingBarClose (g, b);
        case BS::toggleSwitch:      return;
        case BS::moreMenu:
            return drawIconGlyph (g, 0xE712, mdl2, Rectangle<float> (16.0f, 16.0f).withCentre (b.getLocalBounds().toFloat().getCentre()),
                                  quietIconColour (b, idle, 0.8f));
        case BS::addScene:
        {
            const auto c = b.getLocalBounds().toFloat().getCentre();
            g.setColour (quietIconColour (b, idle, 0.85f));
            g.fillRoundedRectangle (Rectangle<float> (12.0f, 2.0f).withCentre (c), 1.0f);
            g.fillRoundedRectangle (Rectangle<float> (2.0f, 12.0f).withCentre (c), 1.0f);
            return;
        }
        case BS::jamDrums:          return drawJamDrums (g, lf, b);
        case BS::partName:          return drawPartName (g, b);
        case BS::freeLoopBtn:       return drawFreeLoop (g, b);
        case BS::practiceExplorer:  return drawPracticeExplorer (g, b, idle);
        case BS::practiceJournal:   return drawPracticeJournal (g, b, idle);
        default:                    break;
    }

    if (dynamic_cast<juce::AlertWindow*> (b.getParentComponent()) != nullptr)
        return drawAlertButtonText (g, b);

    if (has (b, StyleProperty::dropdown))
        return drawDropdown (g, lf, b);

    switch (style)
    {
        case BS::pluginPower:       return;
        case BS::practiceTool:
            if (id == "practiceMarker")
                return drawPracticeMarker (g, b, idle);
            g.setColour (practiceToolColour (b, idle));
            paintToolIcon (g, id == "practiceUp" ? 12 : (id == "practiceDown" ? 11 : 21), { 0.0f, 0.0f, 18.0f, 18.0f });
            return;
        case BS::linkBadge:         return drawLinkBadge (g, b, idle);
        case BS::practiceFit:       return drawPracticeFit (g, b, idle);
        case BS::controlIcon:       return drawControlIcon (g, b, idle);
        case BS::sceneLetter:       return drawSceneLetter (g, b);
        case BS::appModeLink:       return drawAppModeLink (g, b, idle);
        case BS::sidebarTab:        return drawSidebarTab (g, b, idle);
        case BS::rigTab:            return drawRigTab (g, b);
        case BS::rigPathDot:        return;
        case BS::modeToggle:        return drawModeToggle (g, b);
        case BS::riffPlayMode:      return drawRiffPlayMode (g, b);
        case BS::controlMuteLabel:
            g.setColour (offTextColour (b));
            g.setFont (headingFont (11.0f, juce::Font::bold));
            g.drawText (b.getButtonText(), b.getLocalBounds(), juce::Justification::centred, true);
            return;
        case BS::controlMuteLed:
            return drawLed (g, b.getLocalBounds().toFloat().getCentre(), hovered ? 10.0f : 9.0f, LF::ledColour (b), true);
        case BS::statusDeviceLink:
            g.setColour (b.findColour (b.isMouseOver() ? juce::TextButton::textColourOnId : juce::TextButton::textColourOffId));
            g.setFont (uiFont (12.0f, juce::Font::bold));
            g.drawText (b.getButtonText(), b.getLocalBounds(), juce::Justification::centred, true);
            return;
        case BS::presetName:        return drawPresetName (g, b);
        default:                    break;
    }

    if (isIconButtonId (id))
        return drawIconButton (g, b, hovered, pressed);

    drawPlainCaption (g, lf, b, hovered, pressed);
}
