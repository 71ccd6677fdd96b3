#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The tuner panel.
class TunerComponent : public juce::Component
{
public:
    TunerComponent() = default;

    void setExpanded (bool shouldBeExpanded)   { expanded = shouldBeExpanded; }
    bool isExpanded() const noexcept           { return expanded; }

private:
    bool expanded = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TunerComponent)
};
