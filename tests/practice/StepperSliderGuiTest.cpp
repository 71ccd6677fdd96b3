// The stepper slider under the mouse: arrows step and clamp, a drag from the
// value moves it but one from an arrow does not, a double-click resets only
// on the value, a disabled control ignores its arrows, and the value list
// ticks the current value.

#include "practice/StepperSlider.h"
#include "support/BareDisplay.h"

#include <gtest/gtest.h>

namespace
{
    juce::MouseEvent mouseAt (juce::Component& c, juce::Point<float> p, juce::Point<float> down, bool dragged = false,
                              int clicks = 1, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
    {
        const auto now = juce::Time::getCurrentTime();
        return { juce::Desktop::getInstance().getMainMouseSource(), p, mods, juce::MouseInputSource::defaultPressure,
                 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, now, down, now, clicks, dragged };
    }

    // The Practice view's TEMPO: 50..150 %, arrows of 5, a vertical stepper.
    struct Tempo : StepperSlider
    {
        Tempo()
        {
            setRange (50.0, 150.0, 1.0);
            setTextValueSuffix ("%");
            setValue (100.0, juce::dontSendNotification);
            setDoubleClickReturnValue (true, 100.0);
            arrowStep = 5.0;
            setPresetValues ({ 50, 60, 70, 75, 80, 85, 90, 95, 100, 110, 120 });
            setVerticalStepper (true);
            setBounds (0, 0, 112, 36);
        }

        void press (juce::Point<float> p, int clicks = 1)
        {
            mouseDown (mouseAt (*this, p, p, false, clicks));
            mouseUp (mouseAt (*this, p, p, false, clicks));
        }
    };

    juce::StringArray tickedItems (const juce::PopupMenu& menu)
    {
        juce::StringArray ticked;
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            if (it.getItem().isTicked)
                ticked.add (it.getItem().text);
        return ticked;
    }
}

TEST (StepperSliderGui, ArrowsStepWithinTheRangeAndOnlyTheValueDragsOrResets)
{
    prepareBareDisplay();
    Tempo tempo;
    const juce::Point<float> up (105.0f, 5.0f), down (105.0f, 30.0f), value (40.0f, 18.0f);

    EXPECT_EQ (tempo.arrowAt (up), 1);
    EXPECT_EQ (tempo.arrowAt (down), -1);
    EXPECT_EQ (tempo.arrowAt (value), 0);

    tempo.press (up);
    EXPECT_DOUBLE_EQ (tempo.getValue(), 105.0);
    tempo.press (down);
    tempo.press (down);
    EXPECT_DOUBLE_EQ (tempo.getValue(), 95.0);
    tempo.setValue (150.0);
    tempo.press (up);
    EXPECT_DOUBLE_EQ (tempo.getValue(), 150.0);

    // A double-click on an arrow is two steps, on the value a reset.
    tempo.setValue (100.0);
    tempo.press (down);
    tempo.press (down, 2);
    tempo.mouseDoubleClick (mouseAt (tempo, down, down, false, 2));
    EXPECT_DOUBLE_EQ (tempo.getValue(), 90.0);
    tempo.mouseDoubleClick (mouseAt (tempo, value, value, false, 2));
    EXPECT_DOUBLE_EQ (tempo.getValue(), 100.0);

    // A drag from an arrow leaves the value where the press put it; from the value it moves it.
    tempo.mouseDown (mouseAt (tempo, up, up));
    tempo.mouseDrag (mouseAt (tempo, up + juce::Point<float> (80.0f, 0.0f), up, true));
    tempo.mouseUp (mouseAt (tempo, up + juce::Point<float> (80.0f, 0.0f), up, true));
    EXPECT_DOUBLE_EQ (tempo.getValue(), 105.0);
    tempo.mouseDown (mouseAt (tempo, value, value));
    tempo.mouseDrag (mouseAt (tempo, value + juce::Point<float> (40.0f, 0.0f), value, true));
    tempo.mouseUp (mouseAt (tempo, value + juce::Point<float> (40.0f, 0.0f), value, true));
    EXPECT_GT (tempo.getValue(), 110.0);

    // Disabled, the arrows are not there.
    tempo.setValue (100.0);
    tempo.setEnabled (false);
    EXPECT_EQ (tempo.arrowAt (up), 0);
    tempo.setEnabled (true);

    // A horizontal stepper has minus at the left and plus at the right.
    tempo.setVerticalStepper (false);
    EXPECT_EQ (tempo.arrowAt ({ 5.0f, 18.0f }), -1);
    EXPECT_EQ (tempo.arrowAt ({ 107.0f, 18.0f }), 1);
    EXPECT_EQ (tempo.arrowAt ({ 56.0f, 18.0f }), 0);
}

TEST (StepperSliderGui, TheValueListTicksTheCurrentValueOnly)
{
    prepareBareDisplay();
    Tempo tempo;
    EXPECT_EQ (tickedItems (tempo.createValueList()), juce::StringArray { "100%" });
    EXPECT_EQ (tempo.createValueList().getNumItems(), 11);
    tempo.setValue (101.0);
    EXPECT_TRUE (tickedItems (tempo.createValueList()).isEmpty());

    // A right-click on the value opens nothing.
    const juce::Point<float> value (40.0f, 18.0f);
    tempo.mouseDown (mouseAt (tempo, value, value, false, 1, juce::ModifierKeys::rightButtonModifier));
    tempo.mouseUp (mouseAt (tempo, value, value, false, 1, juce::ModifierKeys::rightButtonModifier));
    EXPECT_FALSE (juce::PopupMenu::dismissAllActiveMenus());
}
