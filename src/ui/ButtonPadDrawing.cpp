/*
 * Paints the background behind a button's text or icon. draw asks LF::buttonStyleFor for the
 * style; a style with its own case paints its pad, or nothing, and returns. A style without one
 * leaves the switch and is drawn as a practice loop pad if it carries that flag, else by
 * drawDefaultPad. The helpers keep no state: size, toggle state and named properties are read from
 * the button on each call, while hovered and pressed come from the caller.
 */
#include "ui/ButtonPadDrawing.h"
#include "ui/ButtonStyles.h"
#include "ui/ButtonStyleTerms.h"
#include "look/Palette.h"

namespace
{
    using namespace buttonstyleterms;

    // The symbol's colour follows the toggle state. When off, hover and press look the same; when
    // on, only a press changes it.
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

        // The symbol sits in a square with 6 px of margin around it. A 28 by 28 button has a 27 by
        // 27 pad, so c, d and e are 15, the stroke t is 1.35, r is 5.4 and the centre is (14,
        // 14.45).
        const auto c = juce::jmax (pad.getHeight() - 12.0f, 0.0f);
        const auto d = juce::jmax (pad.getWidth() - 12.0f, 0.0f);
        const auto e = juce::jmin (c, d);
        // The clamps above turn a button too small for the margin into zero, which leaves the
        // panel without a symbol.
        if (e <= 0.0f)
            return;

        const auto t = juce::jmax (0.09f * e, 1.2f);
        const auto cx = pad.getX() + 6.0f + d / 2.0f;
        const auto cy = pad.getY() + 6.0f + c / 2.0f + 0.03f * e;
        const auto r = 0.36f * e;

        juce::Path ring, stroked;
        // Angles run clockwise from twelve o'clock: 0.48869 is 28 degrees and 5.79449 is 332,
        // which leaves a gap of 56 degrees centred on the top for the bar.
        ring.addCentredArc (cx, cy, r, r, 0.0f, 0.48869f, 5.79449f, true);
        stroke (t).createStrokedPath (stroked, ring);

        g.setColour (colour);
        g.fillPath (stroked);
        // The bar starts 0.55 t above the ring's radius and ends half a stroke below its centre;
        // the corner radius t / 2 rounds its ends.
        g.fillRoundedRectangle (cx - t / 2.0f, cy - r - 0.55f * t, t, 1.05f * t + r, t / 2.0f);
    }

    void drawToggleSwitch (juce::Graphics& g, const juce::Button& b, bool hovered)
    {
        const float w = (float) b.getWidth(), h = (float) b.getHeight();
        // The switch is at most 22 px high and 1.8 times as wide, centred in the button. At 44 by
        // 24, e is 22 and m is 39.6, so the track is 37.6 by 20 at (3.2, 2).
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

        // The thumb keeps 2.5 px from the track's edge. In that 20 px track d is 15, and thumbX
        // moves from 5.7 when off to 23.3 when on.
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
        // A stateFill colour replaces the hover and press brightening, so on such a button the
        // pointer can show in the outline alone.
        if (b.getProperties().contains (StyleProperty::stateFill))
            fill = Palette::panel.interpolatedWith (LF::colourProperty (b, StyleProperty::stateFill), 0.3f);
        fillPad (g, pad, 6.0f, fill);

        const bool glow = has (b, StyleProperty::glow);
        juce::Colour glowColour = Palette::accent;
        // A colour set on the button comes first, then red for recording, then accent. It takes
        // effect only with the glow flag, which the outline below tests before press and hover.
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
void ButtonPadDrawing::draw (juce::Graphics& g, juce::Button& b, bool hovered, bool pressed)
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
            // The underline ends at h - 2, flush with the bottom of the fill, which starts at 2
            // and is h - 4 high.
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

        // These styles have no pad; returning here keeps them from getting the default one below.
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
            // A letter outside a scene bar gets no pad; drawSceneLetter then shows the active
            // scene by the letter's strength.
            if (! has (b, StyleProperty::sceneBar))
                return;

            const auto s = sceneColour (LF::integer (b, StyleProperty::sceneIndex, -1));
            const bool active = has (b, StyleProperty::sceneActive);
            const auto pad = rect (0.5f, 0.5f, w - 1.0f, h - 1.0f);
            // The active scene has its full colour and ignores hover; the others are tints, 0.16
            // at rest and 0.28 under the pointer. A press brightens either.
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

    // Reached only by styles the switch let through, so a practiceLoop flag on a rigTab, for
    // example, does not change its pad.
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
