/*
 * Draws a learn card as a rounded panel with an icon on the left and text beside it, worked out
 * from the current size on each repaint. Below 52 pixels of height the card turns compact and
 * shows its title alone, centred vertically. Otherwise title and subtitle form a 38-pixel block.
 */
#include "practice/PracticeLearnCard.h"
#include "ui/LogoAndBadges.h"
#include "look/Palette.h"
#include "look/ToolIcons.h"
#include "look/UiFonts.h"

PracticeComponent::LearnCard::LearnCard (int k) : RightClickButton<juce::Button> (k == 0 ? "Video lesson" : "Tab"), kind (k) {}

void PracticeComponent::LearnCard::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const auto bounds = getLocalBounds().toFloat().reduced (0.5f);
    g.setColour (Palette::window.brighter (down ? 0.14f : highlighted ? 0.08f : 0.03f));
    g.fillRoundedRectangle (bounds, 6.0f);
    g.setColour (highlighted ? Palette::accent.withAlpha (0.65f) : Palette::outline);
    g.drawRoundedRectangle (bounds, 6.0f, 1.0f);

    const bool compact = getHeight() < 52;
    // The width left after the side margins, 16 each or 10 when compact. A card of 200 x 60 has
    // 168: icon 28, gap 14, text 126 starting at x 58. As the card narrows, text gives way first,
    // then the gap, then the icon column; none goes negative.
    const int m = juce::jmax (0, getWidth() - 32 + (compact ? 12 : 0));
    const int v = compact ? 18 : 28;
    const int iconColumn = juce::jmin (m, v);
    const int gap = juce::jmin (m - iconColumn, compact ? 8 : 14);
    const int left = compact ? 10 : 16;
    const juce::Rectangle<float> icon ((float) (left + (iconColumn - v) / 2), (float) ((getHeight() - v) / 2), (float) v, (float) v);

    if (kind == 1)
    {
        g.setColour (Palette::accent);
        paintToolIcon (g, 21, icon.expanded (1.0f));
    }
    else
    {
        drawPlayBadge (g, icon, Palette::red);
    }

    const int textX = left + iconColumn + gap;
    const int textW = m - iconColumn - gap;
    g.setColour (isEnabled() ? Palette::textPrimary : Palette::textSecondary);
    g.setFont (uiFont (14.0f, juce::Font::bold));

    if (compact)
    {
        g.drawFittedText (title, textX, 0, textW, getHeight(), juce::Justification::centredLeft, 1);
        return;
    }

    const int top = (getHeight() - 38) / 2;
    g.drawFittedText (title, textX, top, textW, 20, juce::Justification::centredLeft, 1);
    g.setColour (Palette::textSecondary);
    g.setFont (uiFont (12.0f));
    g.drawText (subtitle, textX, top + 20, textW, 18, juce::Justification::centredLeft, true);
}
