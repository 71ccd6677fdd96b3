#include "ui/RoundedListBox.h"
#include "look/Palette.h"

RoundedListBox::RoundedListBox (const juce::String& name, juce::ListBoxModel* model)
    : juce::ListBox (name, model)
{
    // The base constructor ran only its own version.
    colourChanged();
}

void RoundedListBox::paint (juce::Graphics& g)
{
    g.setColour (findColour (juce::ListBox::backgroundColourId));
    g.fillRoundedRectangle (getLocalBounds().toFloat(), cornerSize);
}

void RoundedListBox::paintOverChildren (juce::Graphics& g)
{
    g.setColour (findColour (juce::ListBox::outlineColourId));
    g.drawRoundedRectangle (0.5f, 0.5f, (float) getWidth() - 1.0f, (float) getHeight() - 1.0f, cornerSize, 1.0f);
}

void RoundedListBox::colourChanged()
{
    juce::ListBox::colourChanged();

    // The base makes both opaque when the background colour is; the corners
    // must show what lies behind.
    setOpaque (false);

    if (auto* viewport = getViewport())
        viewport->setOpaque (false);
}

void drawSelectedRowBackground (juce::Graphics& g, int width, int height)
{
    g.setColour (Palette::accent.withAlpha (0.3f));
    g.fillRoundedRectangle (3.0f, 1.0f, (float) width - 6.0f, (float) height - 2.0f, 5.0f);
}
