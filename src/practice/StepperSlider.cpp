/*
 * Turns a linear-bar slider into a control with arrow zones, a value list and an optional in-place
 * editor. A press decides once whether it belongs to an arrow, and the drag and release that
 * follow obey that decision. The value label is laid out again after the base class has handled a
 * resize, enablement or look-and-feel change, using the same column widths as the arrow hit test.
 */
#include "practice/StepperSlider.h"
#include "ui/StrumhallLookAndFeel.h"
#include <cmath>
#include <utility>

StepperSlider::StepperSlider()
{
    setSliderStyle (juce::Slider::LinearBar);
    setSliderSnapsToMousePosition (false);
    setMouseDragSensitivity (160);
    setTextBoxStyle (juce::Slider::TextBoxBelow, true, 60, 20);
    getProperties().set (StyleProperty::stepper, true);
}

StepperSlider::~StepperSlider() = default;

// The value label passes its mouse events on to the slider, in its own
// coordinates.
juce::Point<float> StepperSlider::localPosition (const juce::MouseEvent& e) const
{
    return e.getEventRelativeTo (const_cast<StepperSlider*> (this)).position;
}

int StepperSlider::arrowAt (juce::Point<float> p) const
{
    if (! StrumhallLookAndFeel::flag (*this, StyleProperty::stepper) || ! isEnabled())
        return 0;

    const int w = getWidth(), h = getHeight();

    if (StrumhallLookAndFeel::flag (*this, StyleProperty::verticalStepper))
    {
        // A third of the width, at most 30 px: at width 120 the column is 30, so x from 90 up hits
        // an arrow. This must match layoutValueLabel.
        const int column = juce::jmin (w / 3, 30);

        if (p.x >= (float) (w - column))
            return p.y < (float) (h / 2) ? 1 : -1;

        return 0;
    }

    // A quarter of the width, at most 22 px, at each end: at width 80 minus lies below 20 and plus
    // from 60 up.
    const int column = juce::jmin (w / 4, 22);

    if (p.x < (float) column)
        return -1;

    if (p.x >= (float) (w - column))
        return 1;

    return 0;
}

void StepperSlider::setVerticalStepper (bool shouldBeVertical)
{
    getProperties().set (StyleProperty::verticalStepper, shouldBeVertical);
    // The size has not changed, so the layout has to be asked for directly.
    resized();
    repaint();
}

//==============================================================================
void StepperSlider::mouseMove (const juce::MouseEvent& e)   { juce::Slider::mouseMove (e);  repaint(); }
void StepperSlider::mouseEnter (const juce::MouseEvent& e)  { juce::Slider::mouseEnter (e); repaint(); }
void StepperSlider::mouseExit (const juce::MouseEvent& e)   { juce::Slider::mouseExit (e);  repaint(); }

// An arrow press steps the value and is kept from the base slider, so it starts no drag. With
// typeInOnClick the base gets no press either, and editing waits for the release.
void StepperSlider::mouseDown (const juce::MouseEvent& e)
{
    pressed = true;
    pressedArrow = arrowAt (localPosition (e));

    if (pressedArrow != 0)
        setValue (getValue() + pressedArrow * arrowStep, juce::sendNotificationSync);
    else if (! typeInOnClick)
        juce::Slider::mouseDown (e);
}

void StepperSlider::mouseDrag (const juce::MouseEvent& e)
{
    if (pressedArrow == 0 && ! typeInOnClick)
        juce::Slider::mouseDrag (e);
}

void StepperSlider::mouseUp (const juce::MouseEvent& e)
{
    // A release without a recorded press is ignored; the exchange also clears the flag for every
    // return below.
    if (! std::exchange (pressed, false))
        return;

    if (pressedArrow != 0)
    {
        pressedArrow = 0;
        return;
    }

    const bool plainClick = ! e.mods.isPopupMenu() && ! e.mouseWasDraggedSinceMouseDown();

    if (typeInOnClick)
    {
        if (isEnabled() && plainClick)
            showTextBox();

        return;
    }

    // The base slider ends its own drag before the list opens.
    juce::Slider::mouseUp (e);

    if (plainClick && ! presetValues.isEmpty())
        showValueList();
}

// Double-clicks on an arrow stop here, or quick stepping would reset the value to the slider's
// double-click value.
void StepperSlider::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (! typeInOnClick && arrowAt (localPosition (e)) == 0)
        juce::Slider::mouseDoubleClick (e);
}

//==============================================================================
juce::PopupMenu StepperSlider::createValueList() const
{
    juce::PopupMenu menu;

    for (int i = 0; i < presetValues.size(); ++i)
    {
        const auto value = presetValues[i];
        // A dismissed menu returns 0, so ids start at 1. The tolerance lets 0.1 + 0.2 still tick
        // 0.3.
        menu.addItem (i + 1, const_cast<StepperSlider*> (this)->getTextFromValue (value), true, std::abs (value - getValue()) < 1.0e-6);
    }

    return menu;
}

void StepperSlider::showValueList()
{
    // The menu outlives this call: the safe pointer covers a deleted slider, and the copied values
    // keep the ids matched to the list shown.
    juce::Component::SafePointer<StepperSlider> safeThis (this);
    const auto values = presetValues;

    createValueList().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this)
                                                               .withMinimumWidth (getWidth()),
                                     [safeThis, values] (int result)
                                     {
                                         if (safeThis != nullptr && result >= 1 && result <= values.size())
                                             safeThis->setValue (values[result - 1], juce::sendNotificationSync);
                                     });
}

//==============================================================================
void StepperSlider::lookAndFeelChanged()
{
    // The base class rebuilds its value label here, so bounds and editability must be applied
    // again afterwards.
    juce::Slider::lookAndFeelChanged();
    layoutValueLabel();
}

void StepperSlider::enablementChanged()
{
    juce::Slider::enablementChanged();
    layoutValueLabel();
}

void StepperSlider::resized()
{
    juce::Slider::resized();
    layoutValueLabel();
}

void StepperSlider::layoutValueLabel()
{
    const bool vertical = StrumhallLookAndFeel::flag (*this, StyleProperty::verticalStepper);

    if (! typeInOnClick && ! vertical)
        return;

    const int w = getWidth(), h = getHeight();

    for (auto* child : getChildren())
    {
        auto* label = dynamic_cast<juce::Label*> (child);

        if (label == nullptr)
            continue;

        if (vertical)
        {
            label->setBounds (2, 1, juce::jmax (0, w - juce::jmin (w / 3, 30) - 4), juce::jmax (0, h - 2));
        }
        else
        {
            const int column = juce::jmin (w / 4, 22);
            label->setBounds (column + 2, 1, juce::jmax (0, w - 2 * column - 4), juce::jmax (0, h - 2));
        }

        if (typeInOnClick)
        {
            // A single click edits, only while enabled; losing the focus keeps the typed text.
            label->setEditable (isEnabled(), false, false);
        }
    }
}
