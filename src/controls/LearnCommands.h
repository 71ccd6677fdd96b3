#pragma once

#include <juce_core/juce_core.h>
#include <functional>

class MidiManager;

// What the right-click learn menus ask for an action: learning a key for it,
// or learning a MIDI control that runs it. Every learn menu of the main view
// (the mode buttons, the tagged buttons, the scene and preset menus) comes
// here. A MIDI learn starts in the MIDI manager with the press trigger, so the
// next control moved on a Host input is bound to the action and saved in
// midi_settings.xml; the manager's own time-outs and Esc handling apply.
// Learning a key needs the Controls window, which this version does not
// have: the request is noted in the log. Message thread only.
class LearnCommands
{
public:
    explicit LearnCommands (MidiManager&);

    // Starts a MIDI learn for one of the actions of the action table; false
    // (nothing started) for anything else.
    bool learnMidi (int action);
    void learnKey (int action);

    // The control set a new mapping for the action goes to: both sets for
    // the set switch itself, and when no switch exists; else the first set.
    static int setForAction (int action, bool hasControlSetSwitch);

private:
    MidiManager& midi;

    JUCE_DECLARE_NON_COPYABLE (LearnCommands)
};
