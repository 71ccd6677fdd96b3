#pragma once

#include "jam/JamSidebar.h"
#include <functional>

// The square at the Jam sidebar's bottom-right corner that scales the
// sidebar by dragging: (dx + dy) / 360 per pixel from the scale at the
// press, 0.85 to 1.5 and no wider than the view leaves room for; a
// double-click returns to 1.0. The scale is stored when the drag ends.
// Message thread only.
class JamSidebarResizer : public juce::Component
{
public:
    JamSidebarResizer (JamSidebar& sidebar, std::function<int()> viewWidth);

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

    // The scale a drag by that distance gives, from startScale on a view that wide.
    static float scaleFor (float startScale, int distance, int viewWidth);

private:
    JamSidebar& sidebar;
    std::function<int()> viewWidth;
    float startScale = 1.0f;
    bool dragging = false;

    JUCE_DECLARE_NON_COPYABLE (JamSidebarResizer)
};
