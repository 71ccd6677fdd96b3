#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>

class ChainPanelController;
class MainViewModes;
class MidiManager;
class PresetController;
class SceneCommands;
class SetlistController;
class StartupCoordinator;

// Keys to actions: the one place every bound action of the main window goes
// through. The main component hands it its key presses; a key, a MIDI control
// or a footswitch that names an action of the action table (ShortcutManager)
// comes to perform(). Actions without a handler here answer false, so the
// caller can pass the key on; their handlers come with the parts of the
// program they belong to. Message thread only.
class ActionDispatcher
{
public:
    ActionDispatcher (StartupCoordinator&, SceneCommands&, PresetController&, SetlistController&, ChainPanelController&,
                      MainViewModes&, MidiManager&);

    // Called with the control set MIDI controls use after a switch.
    std::function<void (int set)> onControlSetSwitched;

    // The recorder panel's commands, set by the owner; an empty one leaves its action unused.
    struct RecorderCommands
    {
        std::function<void()> playPause, stop, toggleLoop, record;
        std::function<bool()> undo, saveTake;
    };

    RecorderCommands recorder;

    // A key pressed in the main window; true when it was used. While the
    // start-up runs every key is swallowed; while a text field has the focus
    // none is taken.
    bool keyPressed (const juce::KeyPress& key);

    // Runs one action of the action table; false when it has no handler.
    bool perform (int action);

private:
    StartupCoordinator& startup;
    SceneCommands& sceneCommands;
    PresetController& presets;
    SetlistController& setlists;
    ChainPanelController& chainPanel;
    MainViewModes& viewModes;
    MidiManager& midi;

    JUCE_DECLARE_NON_COPYABLE (ActionDispatcher)
};
