#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The DRUMS popover of the Jam view's SONG page: the kit chooser, the kit
// level knob and the fills switch, in a call-out box that points at the
// DRUMS button. The three controls belong to the view and live in it,
// hidden, while the popover is closed; the popover borrows them while it is
// open and gives them back when it closes. Message thread only.
class JamDrumControls
{
public:
    explicit JamDrumControls (juce::Component& popupParent);

    void addTo (juce::Component& parent);
    juce::Array<juce::Component*> all()                     { return { &kitChooser, &kitLevel, &fills }; }

    // "ON" / "OFF", toggle and glow from the engine's fills.
    void showFills (bool on);
    void showKit (const juce::String& kitName);

    // The kit menu: Acoustic, Rock, Hard Rock, Metal, Modern and Synth, ids
    // kit number + 1, the current kit ticked.
    static juce::PopupMenu kitMenu (int currentKit);

    juce::TextButton kitChooser, fills;
    juce::Slider kitLevel;

    JUCE_DECLARE_NON_COPYABLE (JamDrumControls)
};
