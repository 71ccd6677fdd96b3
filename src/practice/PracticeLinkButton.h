#pragma once

#include "practice/PracticeComponent.h"

// A text button that reports right-clicks instead of clicking.
class PracticeComponent::LinkButton : public juce::TextButton
{
public:
    std::function<void (const juce::MouseEvent&)> onRightClick;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
};
