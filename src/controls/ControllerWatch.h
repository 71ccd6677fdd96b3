#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>
#include <set>
#include "platform/Hook.h"

class DialogHost;
class MidiManager;

// Offers set-up for a MIDI controller once: check() runs every two seconds
// from the main component's timer and asks, for one device at a time,
// whether to set up an input that was plugged in while Tonmarr runs (or a
// Line 6 FBV first port found at any check). Inputs connected at the first
// check only prime it. A device is marked as offered in the MIDI settings as
// soon as it qualifies, so it is asked about at most once per profile; a
// device that already has a mapping is marked and never asked about.
//
// No prompt shows over a modal component or while isPromptBlocked() says so
// (the set-up and welcome windows). "Set up" calls onSetUp with the device's
// identifier and name, while the DialogHost is open. Message thread only.
class ControllerWatch
{
public:
    ControllerWatch (MidiManager&, DialogHost&);

    Hook<bool()> isPromptBlocked;
    Hook<void (const juce::String& deviceId, const juce::String& name)> onSetUp;

    void check();

    // The message of the prompt for a device's base name.
    static juce::String promptText (const juce::String& baseName);

private:
    void showPrompt (const juce::String& deviceId, const juce::String& baseName);

    MidiManager& midi;
    DialogHost& dialogs;
    std::set<juce::String> connected, newlyConnected;
    bool primed = false;

    JUCE_DECLARE_NON_COPYABLE (ControllerWatch)
};
