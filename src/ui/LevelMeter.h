#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The eight-segment peak meter of the header.
class LevelMeter : public juce::Component
{
public:
    LevelMeter() = default;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LevelMeter)
};
