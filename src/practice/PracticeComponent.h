#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The Practice view.
class PracticeComponent : public juce::Component
{
public:
    PracticeComponent() = default;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PracticeComponent)
};
