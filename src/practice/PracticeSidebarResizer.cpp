/*
 * Turns a drag of the sidebar's corner grip into a scale and applies it live to the model, the
 * library and the owner's layout. Pressing records the starting scale, each drag step works from
 * it, and releasing saves; a double click returns to 1 and saves at once.
 */
#include "practice/PracticeSidebarResizer.h"
#include "ui/StrumhallLookAndFeel.h"
#include "ui/WidgetStyles.h"

PracticeComponent::SidebarResizer::SidebarResizer (PracticeComponent& o, PracticeViewModel& m) : owner (o), model (m)
{
    setMouseCursor (juce::MouseCursor::BottomRightCornerResizeCursor);
}

// Moving right or down enlarges, 360 pixels of combined travel adding 1.0: from 1.0, 36 right and
// 36 down give 1.2. The upper limit follows the owner's width: 860 allows 260 / 224, about 1.16,
// and from 936 on it is 1.5.
float PracticeComponent::SidebarResizer::scaleForDrag (float startScale, int dx, int dy, int ownerWidth)
{
    const auto wanted = (float) (dx + dy) / 360.0f + startScale;

    if (wanted < 0.85f)
        return 0.85f;

    const auto limit = juce::jlimit (0.85f, 1.5f, (float) (ownerWidth - 600) / 224.0f);
    return juce::jmin (limit, wanted);
}

void PracticeComponent::SidebarResizer::paint (juce::Graphics& g)
{
    if (dynamic_cast<StrumhallLookAndFeel*> (&getLookAndFeel()) != nullptr)
        drawResizeGrip (g, getLocalBounds().toFloat(), hovered, dragging);
    else
        getLookAndFeel().drawCornerResizer (g, getWidth(), getHeight(), hovered, dragging);
}

void PracticeComponent::SidebarResizer::mouseEnter (const juce::MouseEvent&)
{
    hovered = true;
    repaint();
}

void PracticeComponent::SidebarResizer::mouseExit (const juce::MouseEvent&)
{
    hovered = false;
    repaint();
}

void PracticeComponent::SidebarResizer::mouseDown (const juce::MouseEvent&)
{
    dragStartScale = model.getSidebarScale();
    dragging = true;
    repaint();
}

void PracticeComponent::SidebarResizer::mouseDrag (const juce::MouseEvent& e)
{
    if (! dragging)
        return;

    // The distances count from the press, so they need the scale recorded there; adding them to
    // the current scale would compound with each event.
    const auto scale = scaleForDrag (dragStartScale, e.getDistanceFromDragStartX(), e.getDistanceFromDragStartY(),
                                     owner.getWidth());
    model.setSidebarScale (scale);
    model.getLibrary().sidebarScale = scale;
    model.markChanged();
    owner.resized();
    owner.repaint();
}

void PracticeComponent::SidebarResizer::mouseUp (const juce::MouseEvent&)
{
    dragging = false;
    owner.saveChanges();
    repaint();
}

void PracticeComponent::SidebarResizer::mouseDoubleClick (const juce::MouseEvent&)
{
    dragging = false;
    model.setSidebarScale (1.0f);
    model.getLibrary().sidebarScale = 1.0;
    model.markChanged();
    owner.saveChanges();
    owner.resized();
    owner.repaint();
}
