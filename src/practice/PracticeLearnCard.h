#pragma once

#include "practice/PracticeComponent.h"
#include "practice/RightClickButton.h"

// The large lesson (kind 0) or tab (kind 1) button over an empty waveform.
class PracticeComponent::LearnCard : public RightClickButton<juce::Button>
{
public:
    explicit LearnCard (int kind);
    const int kind;
    bool hasLink = false;
    juce::String title, subtitle;

    void paintButton (juce::Graphics&, bool highlighted, bool down) override;
};
