#pragma once

#include "practice/PracticeComponent.h"

// The large lesson (kind 0) or tab (kind 1) button over an empty waveform.
class PracticeComponent::LearnCard : public juce::Button
{
public:
    explicit LearnCard (int kind);
    std::function<void (const juce::MouseEvent&)> onRightClick;
    const int kind;
    bool hasLink = false;
    juce::String title, subtitle;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paintButton (juce::Graphics&, bool highlighted, bool down) override;
};
