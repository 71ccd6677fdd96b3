#pragma once

#include "controls/MidiControl.h"
#include <functional>
#include "platform/Hook.h"

class PresetController;
class PresetLibrary;
class PluginChain;
class PluginChainComponent;

// Runs the commands MIDI controls fire, on the message thread: a shortcut
// runs its action through the action dispatcher (performAction), a preset
// command loads the library preset of exactly that name, a bypass command
// toggles a live slot of the guitar chain in its view. Preset changes from
// MIDI (preset commands, previous and next preset) are dropped within 250 ms
// of the end of the last one, so a bouncing or doubled switch steps once. Nothing runs while the
// start-up is deferred.
//
// The main component owns one, wires performAction to its ActionDispatcher and
// hands it every MidiManager command event.
class MidiCommandHandler
{
public:
    static constexpr juce::uint32 presetDebounceMs = 250;

    MidiCommandHandler (PresetLibrary&, PresetController&, PluginChain& guitarChain, PluginChainComponent& guitarView);

    Hook<bool()> isStartupDeferred;
    Hook<bool (int action)> performAction;

    void handle (const MidiControl::CommandEvent&);

private:
    PresetLibrary& library;
    PresetController& presets;
    PluginChain& guitarChain;
    PluginChainComponent& guitarView;
    juce::uint32 lastPresetChangeMs = 0;

    JUCE_DECLARE_NON_COPYABLE (MidiCommandHandler)
};
