#pragma once

// What the metronome panel's tests use of it in place.

#include "tools/MetronomeComponent.h"
#include "support/TestSupport.h"

class MetronomeComponentInspector
{
public:
    using M = MetronomeComponent;

    static juce::Label& bpmField (M& m)            { return m.bpmField; }
    static juce::Label& beatNumber (M& m)          { return m.beatNumber; }
    static juce::Label& levelCaption (M& m)        { return m.levelCaption; }
    static juce::ComboBox& timeBox (M& m)          { return m.timeBox; }
    static juce::TextButton& swingButton (M& m)    { return m.swingButton; }
    static juce::TextButton& playButton (M& m)     { return m.playButton; }
    static juce::TextButton& tapButton (M& m)      { return m.tapButton; }
    static juce::Slider& levelKnob (M& m)          { return m.levelKnob; }
    static M::BeatIndicator& lamps (M& m)          { return m.lamps; }
    static void tick (M& m)                        { m.timerCallback(); }

    // As the player's edit of the BPM field ends.
    static void type (M& m, const juce::String& text) { m.bpmField.setText (text, juce::sendNotificationSync); }

    static void click (juce::Button& b)
    {
        b.triggerClick();
        testsupport::pump (30);   // the click arrives as a message
    }

    // A press of the left button on one of the panel's children, as its mouse listener hears it.
    static void pressOn (M& m, juce::Component& c)
    {
        const auto now = juce::Time::getCurrentTime();
        const juce::MouseEvent e (juce::Desktop::getInstance().getMainMouseSource(), {}, juce::ModifierKeys::leftButtonModifier,
                                  0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, now, {}, now, 1, false);
        m.mouseDown (e);
    }
};
