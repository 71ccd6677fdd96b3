#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The recorder panel.
class RecorderComponent : public juce::Component
{
public:
    RecorderComponent() = default;

    void setExpanded (bool shouldBeExpanded)   { expanded = shouldBeExpanded; }
    bool isExpanded() const noexcept           { return expanded; }
    // The height the owner gives the panel.
    int getPreferredHeight() const noexcept    { return expanded ? 210 : 84; }

private:
    bool expanded = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RecorderComponent)
};
