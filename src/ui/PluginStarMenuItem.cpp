#include "ui/PluginStarMenuItem.h"
#include "audio/PluginManager.h"
#include "ui/Palette.h"
#include "ui/StrumhallLookAndFeel.h"

namespace
{
    constexpr float starColumn = 32.0f;
}

PluginStarMenuItem::PluginStarMenuItem (PluginManager& pluginManager, const juce::PluginDescription& d,
                                        std::function<void()> onToggled)
    : juce::PopupMenu::CustomComponent (false),
      manager (pluginManager), description (d), onFavouriteToggled (std::move (onToggled))
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    setRepaintsOnMouseActivity (true);
}

void PluginStarMenuItem::getIdealSize (int& idealWidth, int& idealHeight)
{
    idealWidth = 280;
    idealHeight = 30;
}

juce::Path PluginStarMenuItem::makeStar (juce::Rectangle<float> b)
{
    const auto x0 = b.getX() + 12.0f;
    const auto sw = juce::jmax (juce::jmin (juce::jmax (b.getWidth() - 8.0f, 0.0f), 24.0f) - 8.0f, 0.0f);
    const auto y0 = b.getY() + 7.0f;
    const auto sh = juce::jmax (b.getHeight() - 14.0f, 0.0f);
    const auto outer = juce::jmin (sw, sh) / 2.0f;
    const auto inner = outer * 0.42f;
    const juce::Point<float> centre (x0 + sw / 2.0f, y0 + sh / 2.0f);

    juce::Path star;

    for (int k = 0; k < 5; ++k)
    {
        const auto a = juce::degreesToRadians (72.0f * (float) k - 90.0f);
        const auto ai = juce::degreesToRadians (72.0f * (float) k - 54.0f);
        const juce::Point<float> po (centre.x + outer * std::cos (a), centre.y + outer * std::sin (a));
        const juce::Point<float> pi (centre.x + inner * std::cos (ai), centre.y + inner * std::sin (ai));

        if (k == 0)
            star.startNewSubPath (po);
        else
            star.lineTo (po);

        star.lineTo (pi);
    }

    star.closeSubPath();
    return star;
}

void PluginStarMenuItem::paint (juce::Graphics& g)
{
    const auto b = getLocalBounds().toFloat();

    if (hovered || isItemHighlighted())
    {
        g.setColour (Palette::outline);
        g.fillRoundedRectangle (b.reduced (2.0f, 1.0f), 4.0f);
    }

    g.setColour (Palette::textPrimary);
    g.setFont (uiFont (13.0f));
    g.drawFittedText (description.name, getLocalBounds().withTrimmedLeft ((int) starColumn + 4).withTrimmedRight (8),
                      juce::Justification::centredLeft, 1);

    const auto star = makeStar (b);

    if (manager.isFavourite (description))
    {
        g.setColour (Palette::accent);
        g.fillPath (star);
    }
    else
    {
        g.setColour (Palette::textSecondary);
        g.strokePath (star, juce::PathStrokeType (1.2f));
    }
}

void PluginStarMenuItem::mouseEnter (const juce::MouseEvent&)
{
    hovered = true;
    repaint();
}

void PluginStarMenuItem::mouseExit (const juce::MouseEvent&)
{
    hovered = starPressed = false;
    repaint();
}

void PluginStarMenuItem::mouseDown (const juce::MouseEvent& e)
{
    starPressed = (float) e.x < starColumn;

    if (! starPressed)
        return;

    manager.toggleFavourite (description);

    if (onFavouriteToggled != nullptr)
        onFavouriteToggled();
    else
        repaint();
}

void PluginStarMenuItem::mouseUp (const juce::MouseEvent& e)
{
    const auto chosen = ! starPressed && e.mouseWasClicked() && (float) e.x >= starColumn;
    starPressed = false;

    if (chosen)
        triggerMenuItem();
}
