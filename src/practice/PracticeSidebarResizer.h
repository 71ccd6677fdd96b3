#pragma once

#include "practice/PracticeComponent.h"

// The grip in the sidebar's corner that scales the sidebar by dragging.
class PracticeComponent::SidebarResizer : public juce::Component
{
public:
    SidebarResizer (PracticeComponent& owner, PracticeViewModel& model);
    void paint (juce::Graphics&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;

    // The scale a drag of (dx, dy) from startScale asks for in a view of that width.
    static float scaleForDrag (float startScale, int dx, int dy, int ownerWidth);

private:
    PracticeComponent& owner;
    PracticeViewModel& model;
    float dragStartScale = 1.0f;
    bool hovered = false, dragging = false;
};
