#pragma once

#include <juce_gui_extra/juce_gui_extra.h>

// The bubble that names the control set MIDI controls now use, shown for a
// moment beside a target (the preset name) when a control switches sets.
// The main component owns one on itself and calls show(); a click removes
// it early. Message thread only.
class ControlSetNotice
{
public:
    static constexpr int shownForMs = 1500;

    // Goes onto the parent, above its views, when first shown.
    explicit ControlSetNotice (juce::Component& parent);
    ~ControlSetNotice();

    void show (int set, juce::Component& target);

    bool isShowing() const                 { return bubble.isVisible(); }
    const juce::String& getText() const    { return text; }

private:
    juce::Component& parent;
    juce::BubbleMessageComponent bubble { 150 };
    juce::String text;

    JUCE_DECLARE_NON_COPYABLE (ControlSetNotice)
};
