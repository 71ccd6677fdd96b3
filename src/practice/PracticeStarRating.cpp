/*
 * Keeps a rating of 0 to 5 and turns clicks and keys into changes to it. Both go through
 * setRating, which clamps the value, updates the description and repaints before it calls
 * onChange. Drawing is static, so stars can be painted without an instance.
 */
#include "practice/PracticeStarRating.h"
#include "look/Palette.h"

PracticeComponent::StarRating::StarRating()
{
    setWantsKeyboardFocus (true);
    setTitle ("Song progress, out of five stars");
    setTooltip ("Rate your progress from 1 to 5 stars. Click the current rating to clear; use arrow keys to adjust.");
}

void PracticeComponent::StarRating::setRating (int value, bool notify)
{
    rating = juce::jlimit (0, 5, value);
    setDescription (juce::String (rating) + " out of 5 stars");
    repaint();

    // With notify true the callback also runs when clamping leaves the rating as it was, for
    // example on the left arrow at 0.
    if (notify && onChange != nullptr)
        onChange (rating);
}

void PracticeComponent::StarRating::drawStars (juce::Graphics& g, juce::Rectangle<float> area, int count)
{
    const auto cell = area.getWidth() / 5.0f;
    // Height and cell width both bound the radius, so stars neither overlap nor spill out: an area
    // of 100 by 20 has cells of 20 and an outer radius of min (8.6, 7.4) = 7.4.
    const auto outer = juce::jmin (area.getHeight() * 0.43f, cell * 0.37f);
    const auto inner = outer * 0.45f;

    for (int i = 0; i < 5; ++i)
    {
        juce::Path star;
        star.addStar ({ area.getX() + ((float) i + 0.5f) * cell, area.getY() + area.getHeight() * 0.5f }, 5, inner, outer);

        if (i < count)
        {
            g.setColour (Palette::accent);
            g.fillPath (star);
        }
        else
        {
            g.setColour (Palette::textSecondary.withAlpha (0.45f));
            g.strokePath (star, juce::PathStrokeType (1.1f));
        }
    }
}

void PracticeComponent::StarRating::mouseUp (const juce::MouseEvent& e)
{
    // Dragging off the component before releasing cancels the click.
    if (! isEnabled() || ! getLocalBounds().contains (e.getPosition()))
        return;

    const auto w = getWidth() < 2 ? 1 : getWidth();
    // At a width of 100, x = 40 gives 1 + floor (2.0) = 3. The limit covers the right edge, where
    // the sum would be 6.
    const auto star = juce::jlimit (1, 5, 1 + (int) std::floor (5.0 * e.position.x / (double) w));
    setRating (star == rating ? 0 : star, true);
}

bool PracticeComponent::StarRating::keyPressed (const juce::KeyPress& key)
{
    const auto code = key.getKeyCode();

    if (code == juce::KeyPress::leftKey || code == juce::KeyPress::downKey)
        setRating (rating - 1, true);
    else if (code == juce::KeyPress::rightKey || code == juce::KeyPress::upKey)
        setRating (rating + 1, true);
    else if (key.getTextCharacter() >= '0' && key.getTextCharacter() <= '5' && ! key.getModifiers().isCommandDown())
        setRating ((int) (key.getTextCharacter() - '0'), true);
    else
        return false;

    // An arrow key counts as handled even at either end of the range.
    return true;
}

void PracticeComponent::StarRating::paint (juce::Graphics& g)
{
    drawStars (g, getLocalBounds().toFloat().reduced (2.0f), rating);

    if (hasKeyboardFocus (true))
    {
        g.setColour (Palette::accent);
        g.drawRoundedRectangle (0.5f, 0.5f, (float) getWidth() - 1.0f, (float) getHeight() - 1.0f, 4.0f, 1.0f);
    }
}
