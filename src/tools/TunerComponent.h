#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The tuner panel.
class TunerComponent : public juce::Component
{
public:
    TunerComponent() = default;

    void setExpanded (bool shouldBeExpanded)   { expanded = shouldBeExpanded; }
    bool isExpanded() const noexcept           { return expanded; }
    // The height the owner gives the panel.
    int getPreferredHeight() const noexcept    { return expanded ? 232 : 96; }
    // Starts or stops the tuner with the panel.
    void setActive (bool shouldBeActive)       { active = shouldBeActive; }
    bool isActive() const noexcept             { return active; }

private:
    bool expanded = false, active = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TunerComponent)
};
