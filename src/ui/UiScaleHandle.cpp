/*
 * Turns mouse events into start, move, end and reset calls on the target, which does the scaling,
 * and repaints the grip to match its state.
 */
#include "ui/UiScaleHandle.h"

UiScaleHandle::UiScaleHandle (Target& owner) : window (owner)
{
    setWantsKeyboardFocus (false);
}

void UiScaleHandle::mouseEnter (const juce::MouseEvent&)   { hovering = true;  repaint(); }
void UiScaleHandle::mouseExit (const juce::MouseEvent&)    { hovering = false; repaint(); }

void UiScaleHandle::mouseDown (const juce::MouseEvent& e)
{
    dragging = true;
    startScale = window.getUiScale();
    // Screen coordinates hold still while the window resizes under the pointer; local ones would
    // shift with the grip.
    startPosition = e.getScreenPosition();
    window.scaleDragStarted();
    repaint();
}

void UiScaleHandle::mouseDrag (const juce::MouseEvent& e)
{
    if (! dragging)
        return;

    window.scaleDragged (e.getScreenPosition(), startPosition, startScale);
    repaint();
}

void UiScaleHandle::mouseUp (const juce::MouseEvent&)
{
    if (! dragging)
        return;

    dragging = false;
    window.scaleDragEnded();
    repaint();
}

void UiScaleHandle::mouseDoubleClick (const juce::MouseEvent&)
{
    // JUCE sends a double-click after the second mouseUp, so the target gets scaleDragEnded before
    // this reset.
    dragging = false;
    window.scaleDragReset();
    repaint();
}

void UiScaleHandle::paint (juce::Graphics& g)
{
    getLookAndFeel().drawCornerResizer (g, getWidth(), getHeight(), hovering || dragging, dragging);
}
