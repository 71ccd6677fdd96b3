#pragma once

#include "jam/JamControlState.h"
#include <juce_gui_basics/juce_gui_basics.h>

// How the Jam view's controls are styled and how a refreshed state reaches
// them: panel buttons, part-row combo boxes, level knobs and captions, and
// setters that change a text, tooltip, toggle, enabled state or
// look-and-feel property only when it differs (the view refreshes 30 times
// a second). Message thread only.
namespace JamControlLook
{
    // Panel colour and primary text; with onAccent the on-state text is the accent.
    void panelButton (juce::TextButton&, const juce::String& text, const juce::String& componentID, bool onAccent = false);
    // nameDropdown, centred, no keyboard focus, panel background, outline ff212a36.
    void partRowBox (juce::ComboBox&);
    // A rotary level knob in dB: -40 to +6 in 0.5 steps, the skew's middle
    // and the double-click value at midDb, the value popping up while dragged.
    void levelKnob (juce::Slider&, double midDb, juce::Component& popupParent);
    // Heading font 9.5 bold, secondary text, centred.
    void caption (juce::Label&, const juce::String& text);

    void setText (juce::Button&, const juce::String&);
    void setTooltip (juce::SettableTooltipClient&, const juce::String&);
    void setToggle (juce::Button&, bool on);
    void setEnabled (juce::Component&, bool on);
    void setVisible (juce::Component&, bool on);
    // A property set to a value, or removed for void; repaints when it changed.
    void setProperty (juce::Component&, const juce::Identifier&, const juce::var& value);
    void setColourProperty (juce::Component&, const juce::Identifier&, std::optional<juce::Colour>);
    void setLabelText (juce::Label&, const juce::String&, juce::Colour);

    // Text, tooltip, icon, toggle, glow, glow colour, state fill, enabled
    // and current, each only when it changed.
    void apply (juce::TextButton&, const JamControlState::Button&, bool withText, bool withIcon);
}
