#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The Jam view: looper, drums and the riff library. Until the view is built
// it is an empty stand-in that the Jam window can already show and dock.
class RiffRecorderComponent : public juce::Component
{
public:
    RiffRecorderComponent() = default;

    // The content limits the Jam window takes (unscaled pixels).
    struct SizeLimits
    {
        int minimumWidth = 960, minimumHeight = 560;
        bool flexibleHeight = true;
        int maximumHeight = 0, preferredWidth = 0;
    };

    SizeLimits getSizeLimits() const                     { return {}; }
    int getWantedWidth() const                           { return getSizeLimits().minimumWidth; }
    int getWantedHeight() const                          { return getSizeLimits().minimumHeight; }

    // The content's top edge: the docked inset, or 4 px when free.
    void setTopInset (int inset, bool docked)            { topInset = docked ? inset : 4; }
    int getTopInset() const noexcept                     { return topInset; }

private:
    int topInset = 4;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RiffRecorderComponent)
};
