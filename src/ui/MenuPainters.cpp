/*
 * Paints one popup-menu row or section header straight into the given rectangle and keeps no state
 * between calls. In a row the highlight and the current-item bar lie underneath; after them the
 * chevron and the right-hand text each take their width off a running count of free space. The
 * name is drawn last and gets what is left, so in a narrow menu it is the part that gives way.
 */
#include "ui/MenuPainters.h"
#include "look/Palette.h"
#include "ui/StrumhallLookAndFeel.h"

void drawMenuSectionHeader (juce::Graphics& g, juce::Rectangle<int> area, const juce::String& text, bool accent)
{
    g.setFont (headingFont (10.5f, juce::Font::bold));
    g.setColour (accent ? Palette::accent : Palette::textSecondary);
    g.drawText (text.toUpperCase(), area.getX() + 12, area.getY() + 6, area.getWidth() - 12, area.getHeight() - 6,
                juce::Justification::centredLeft, true);
}

void drawMenuRow (juce::Graphics& g, juce::Rectangle<int> area, const juce::String& name,
                  const juce::String& rightText, bool highlighted, bool current, const juce::String& badge,
                  bool rightTextInAccent, bool enabled, juce::Colour textColour, bool hasSubMenu)
{
    const auto x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();

    if (highlighted && enabled)
    {
        g.setColour (Palette::accent.withAlpha (0.3f));
        g.fillRoundedRectangle ((float) x + 3.0f, (float) y + 1.0f, (float) w - 6.0f, (float) h - 2.0f, 5.0f);
    }

    if (current)
    {
        g.setColour (Palette::accent);
        // The 16 px bar is centred on the row: for h = 24 it starts at 1 + 11 - 8 = 4 px below the
        // top.
        g.fillRoundedRectangle ((float) x + 3.0f, (float) y + 1.0f + (float) (h - 2) / 2.0f - 8.0f, 3.0f, 16.0f, 1.5f);
    }

    // The gutter is kept even without a badge, so names line up. A row 200 px wide leaves 200 - 36
    // - 12 = 152 px of space.
    const auto gutter = juce::jmin (w, 36);
    auto space = juce::jmax (w - gutter - 12, 0);

    if (badge.isNotEmpty())
    {
        g.setFont (headingFont (11.0f, juce::Font::bold));
        g.setColour (current ? Palette::accent : Palette::textSecondary);
        g.drawText (badge, x + 8, y, gutter - 8, h, juce::Justification::centred, false);
    }

    if (hasSubMenu)
    {
        const auto c = juce::jmin (space, 10);

        if (c > 0)
        {
            const auto cx = (float) (x + gutter + space - c) + (float) (c - 5) / 2.0f;
            const auto cy = (float) y + (float) (h - 9) / 2.0f;
            juce::Path chevron;
            chevron.startNewSubPath (cx, cy);
            chevron.lineTo (cx + 5.0f, cy + 4.5f);
            chevron.lineTo (cx, cy + 9.0f);
            g.setColour (enabled ? Palette::textSecondary : Palette::textSecondary.withMultipliedAlpha (0.5f));
            g.strokePath (chevron, juce::PathStrokeType (1.5f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        }

        space -= c;
        space -= juce::jmin (space, 8);
    }

    if (rightText.isNotEmpty())
    {
        const auto font = uiFont (11.5f);
        const auto textWidth = (int) std::ceil (font.getStringWidthFloat (rightText)) + 4;
        // The text gets at most half the space: with 152 px free, a text needing 104 px is cut to
        // 76, and the name keeps 152 - 76 - 10 = 66.
        const auto box = juce::jmin (space, juce::jmin (textWidth, space / 2));

        if (box > 0)
        {
            g.setFont (font);
            g.setColour (rightTextInAccent ? Palette::accent : Palette::textSecondary);
            g.drawText (rightText, x + gutter + space - box, y, box, h, juce::Justification::centredRight, true);
        }

        space -= box;
        space -= juce::jmin (space, 10);
    }

    if (space > 0 && name.isNotEmpty())
    {
        auto colour = ! textColour.isTransparent() ? textColour : (current ? Palette::accent : Palette::textPrimary);
        // Tested last, so the grey of a disabled row wins over the caller's colour and the current
        // row's accent.
        if (! enabled)
            colour = Palette::textSecondary.withAlpha (0.6f);

        g.setFont (semiBoldFont (15.0f));
        g.setColour (colour);
        g.drawText (name, x + gutter, y, space, h, juce::Justification::centredLeft, true);
    }
}
