#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A number control drawn as a bar with stepper arrows: TEMPO, KEY and LEVEL
// of the Practice view and the JAM window's tempo. A click on an arrow steps
// the value by arrowStep; a click on the value opens the list of common
// values (or, with typeInOnClick, the value's text editor); a drag changes
// the value relative to the press, 160 px covering the range; a double-click
// (or Alt+click) returns to the slider's double-click value.
//
// The look is the look-and-feel's bar drawing under the component
// properties "stepper", "verticalStepper" (both arrows in a column at the
// right, up over down; else minus at the left end, plus at the right) and
// "valueBar". Value changes reach the slider's listeners and onValueChange as
// juce::Slider sends them. Message thread only.
class StepperSlider : public juce::Slider
{
public:
    StepperSlider();
    ~StepperSlider() override;

    // The arrow under a point in local coordinates: -1 down or left, +1 up or
    // right, 0 none (also while disabled or without the "stepper" property).
    int arrowAt (juce::Point<float> localPoint) const;

    void setPresetValues (juce::Array<double> values)   { presetValues = std::move (values); }
    const juce::Array<double>& getPresetValues() const   { return presetValues; }

    // Sets the "verticalStepper" property and lays the control out again.
    void setVerticalStepper (bool shouldBeVertical);

    // The list of presetValues as it opens below the control: one item per
    // value (id = index + 1) in the slider's own text, the current one ticked.
    juce::PopupMenu createValueList() const;

    bool typeInOnClick = false;
    double arrowStep = 1.0;

    void mouseMove (const juce::MouseEvent&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void lookAndFeelChanged() override;
    void enablementChanged() override;
    void resized() override;

private:
    void layoutValueLabel();
    void showValueList();
    juce::Point<float> localPosition (const juce::MouseEvent&) const;

    juce::Array<double> presetValues;
    int pressedArrow = 0;
    bool pressed = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StepperSlider)
};
