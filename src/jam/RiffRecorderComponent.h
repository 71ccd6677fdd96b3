#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The Jam view: looper, drums and the riff library.
class RiffRecorderComponent : public juce::Component
{
public:
    RiffRecorderComponent() = default;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RiffRecorderComponent)
};
