#pragma once

#include "practice/PracticeComponent.h"
#include "practice/RightClickButton.h"

// A text button that reports right-clicks instead of clicking.
class PracticeComponent::LinkButton : public RightClickButton<juce::TextButton>
{
};
