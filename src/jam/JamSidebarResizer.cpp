/*
 * Turns a drag on the corner square into a sidebar scale. Each move is reckoned from the scale at
 * the press, so repeated events do not add up, and JamSidebar::setScale() passes the change on to
 * the layout hook.
 */
#include "jam/JamSidebarResizer.h"
#include "app/UiSettings.h"
#include "look/Palette.h"

JamSidebarResizer::JamSidebarResizer (JamSidebar& s, std::function<int()> width)
    : sidebar (s), viewWidth (std::move (width))
{
    setMouseCursor (juce::MouseCursor::BottomRightCornerResizeCursor);
}

float JamSidebarResizer::scaleFor (float start, int distance, int width)
{
    const auto scale = start + (float) distance / 360.0f;
    // The view keeps 600 px for the rest. On a view 800 wide the limit is 200 / 224, about 0.89,
    // so a 90 px drag from 1.0 asks for 1.25 but gets 0.89. A narrower view never pushes the limit
    // below 0.85.
    const auto widest = juce::jmax (0.85f, juce::jmin (1.5f, (float) juce::jmax (1, width - 600) / 224.0f));
    return scale < 0.85f ? 0.85f : juce::jmin (scale, widest);
}

void JamSidebarResizer::mouseDown (const juce::MouseEvent&)
{
    startScale = sidebar.getScale();
    dragging = true;
}

void JamSidebarResizer::mouseDrag (const juce::MouseEvent& e)
{
    if (dragging)
        sidebar.setScale (scaleFor (startScale, e.getDistanceFromDragStartX() + e.getDistanceFromDragStartY(),
                                    viewWidth != nullptr ? viewWidth() : 0));
}

void JamSidebarResizer::mouseUp (const juce::MouseEvent&)
{
    dragging = false;
    UiSettings::setJamSidebarScale (sidebar.getScale());
}

void JamSidebarResizer::mouseDoubleClick (const juce::MouseEvent&)
{
    sidebar.setScale (1.0f);
    UiSettings::setJamSidebarScale (1.0f);
}

void JamSidebarResizer::paint (juce::Graphics& g)
{
    g.setColour (Palette::textSecondary.withAlpha (0.6f));
    const auto b = getLocalBounds().toFloat().reduced (3.0f);

    for (int i = 1; i <= 3; ++i)
    {
        const auto d = b.getWidth() * (float) i / 3.0f;
        g.drawLine (b.getRight() - d, b.getBottom(), b.getRight(), b.getBottom() - d, 1.0f);
    }
}
