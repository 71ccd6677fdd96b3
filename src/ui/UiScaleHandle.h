#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The corner grip that scales a whole window: dragging it scales the window,
// a double-click resets the scale. The handle keeps the drag and hover state
// and draws the grip; the window it sits in is its Target and turns the drag
// into its own scale. Message thread only.
class UiScaleHandle : public juce::Component
{
public:
    struct Target
    {
        virtual ~Target() = default;
        virtual float getUiScale() const = 0;
        virtual void scaleDragStarted() = 0;
        // The pointer at a screen position, the drag having begun at startPosition with startScale.
        virtual void scaleDragged (juce::Point<int> screenPosition, juce::Point<int> startPosition, float startScale) = 0;
        virtual void scaleDragEnded() = 0;
        // A double-click.
        virtual void scaleDragReset() = 0;
    };

    explicit UiScaleHandle (Target& window);

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

private:
    Target& window;
    bool dragging = false, hovering = false;
    float startScale = 1.0f;
    juce::Point<int> startPosition;

    JUCE_DECLARE_NON_COPYABLE (UiScaleHandle)
};
