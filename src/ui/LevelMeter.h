#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include "ui/Palette.h"

// The eight-segment peak meter of the header; unlit until it is fed levels.
class LevelMeter : public juce::Component
{
public:
    LevelMeter() = default;

    void paint (juce::Graphics& g) override
    {
        constexpr int segments = 8;
        const auto area = getLocalBounds().toFloat();
        const float step = area.getHeight() / (float) segments;

        g.setColour (Palette::outline);
        for (int i = 0; i < segments; ++i)
            g.fillRoundedRectangle (area.withY (area.getY() + (float) i * step).withHeight (step - 1.0f), 1.0f);
    }

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LevelMeter)
};
