/*
 * Small building blocks for the button painters: flag and id tests, stroked lines, text measures,
 * and the colours a button takes from its state. The line helpers pass their points to
 * strokePolyline, so a change there reaches both. Nothing is kept between calls; colours are
 * worked out afresh from the button's enabled and toggle state, id and flags.
 */
#include "ui/ButtonStyleTerms.h"
#include "look/Palette.h"

namespace buttonstyleterms
{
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

    void chevronDown (juce::Graphics& g, float cx, float top, float half, float depth, float width)
    {
        strokePolyline (g, { { cx - half, top }, { cx, top + depth }, { cx + half, top } }, width);
    }

    juce::Colour textColour (const juce::Button& b)
    {
        return b.findColour (b.getToggleState() ? juce::TextButton::textColourOnId : juce::TextButton::textColourOffId);
    }

    juce::Colour offTextColour (const juce::Button& b)   { return b.findColour (juce::TextButton::textColourOffId); }

    // Extra kerning is a fraction of the font height, so this is the space in pixels added per
    // letter: a factor of 0.08 at height 12.5 gives 1. Painters shift centred captions by half of
    // it.
    float kerningOffset (const juce::Font& f)   { return f.getExtraKerningFactor() * f.getHeight(); }

    float textWidth (const juce::Font& f, const juce::String& text)   { return f.getStringWidthFloat (text); }

    juce::Colour practiceToolColour (const juce::Button& b, bool idle)
    {
        if (! b.isEnabled())
            return Palette::textSecondary;
        return idle ? Palette::textPrimary : Palette::accent;
    }

    // The first match wins, so the order of the tests matters: disabled beats all, and the glow
    // tests tied to ids stand before the toggle and pointer tests. A glowing recorderRecBtn
    // therefore stays red while pressed.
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

    // Both lobes start and end at c with matching slopes, so the line crosses itself smoothly. The
    // control points lie at rise, but the curve reaches three quarters of that: 6.3 gives about
    // 4.7.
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
}
