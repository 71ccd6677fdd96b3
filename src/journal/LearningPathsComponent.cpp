#include "journal/LearningPathsComponent.h"
#include "ui/ControlStyles.h"
#include "ui/Palette.h"
#include "ui/UiFonts.h"

LearningPathsComponent::LearningPathsComponent()
{
    backButton.onClick = [this]
    {
        if (onBack != nullptr)
            onBack();
    };
    addAndMakeVisible (backButton);
}

LearningPathsComponent::~LearningPathsComponent() = default;

void LearningPathsComponent::setStatusText (const juce::String& text)
{
    statusText = text;
    repaint();
}

void LearningPathsComponent::paint (juce::Graphics& g)
{
    ControlStyles::paintPanel (g, getLocalBounds());

    auto area = getLocalBounds().reduced (16);
    auto top = area.removeFromTop (28);
    top.removeFromLeft (80);
    g.setColour (Palette::textSecondary);
    g.setFont (headingFont (12.0f, juce::Font::bold));
    g.drawText ("SONG EXPLORER", top, juce::Justification::centredLeft, true);

    if (statusText.isNotEmpty())
    {
        g.setFont (uiFont (12.0f));
        g.drawText (statusText, area.removeFromTop (24), juce::Justification::centredLeft, true);
    }
}

void LearningPathsComponent::resized()
{
    backButton.setBounds (getLocalBounds().reduced (16).removeFromTop (28).removeFromLeft (72));
}
