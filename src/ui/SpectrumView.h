#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The header's spectrum analyser.
class SpectrumView : public juce::Component
{
public:
    SpectrumView() = default;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SpectrumView)
};
