#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>

#include "app/MediaWriteHold.h"
#include "rig/RigContext.h"
#include "platform/Hook.h"

class ChainPanelController;
class KeyHintRefresh;
class MainViewModes;
class MetronomeComponent;
class MidiManager;
class OutputMutePolicy;
class PresetController;
class RigSession;
class SceneCommands;
class SetlistController;
class StartupCoordinator;

// Keys to actions: the one place every action of the action table
// (ShortcutManager) goes through, whether a key, a MIDI control, a footswitch
// or a view asked for it. perform() runs an action as the current mode (PLAY,
// PRACTICE or JAM) has it; an action that does nothing in the current state
// answers false, so that the caller can pass the key on. Actions whose
// windows are not built yet (the Practice view's transport without the view)
// say so in the log.
//
// The main component owns one, hands it its key presses and fills the hooks
// for the views it owns. Message thread only.
class ActionDispatcher : private MediaWriteHold::Listener
{
public:
    ActionDispatcher (RigContext&, RigSession&, OutputMutePolicy&, StartupCoordinator&, SceneCommands&,
                      PresetController&, SetlistController&, ChainPanelController&, MainViewModes&,
                      MetronomeComponent&, MidiManager&, KeyHintRefresh&);
    ~ActionDispatcher() override;

    //==============================================================================
    // Hooks the main component fills; each is called only when set.
    // After a switch, with the control set MIDI controls now use.
    Hook<void (int set)> onControlSetSwitched;
    // The metronome started or stopped: its panel and tool button follow.
    Hook<void()> onMetronomeChanged;
    // The Settings window shows, or hides when it shows.
    Hook<void()> onToggleSettings;
    // The user guide did not open: what the player can do instead. It may
    // come after the dispatcher is gone, so it must check its own target.
    Hook<void (const juce::String& instead)> onUserGuideFailed;

    // The recorder panel's commands, for its transport keys outside JAM.
    struct RecorderCommands
    {
        Hook<void()> playPause, stop, toggleLoop, record;
        Hook<bool()> undo, saveTake;
    };

    RecorderCommands recorder;

    // PRACTICE's play, stop and loop for the Practice view; false while the
    // view does not exist.
    Hook<bool (int action)> practiceTransport;

    // JAM's transport (play, stop, record, loop) and looper actions (undoLoop
    // to loopBPlay, saveTake) for the Jam view; the answer is the action's.
    Hook<bool (int action)> jamAction;
    // The Jam runs (counts in, records, plays or dubs): the click is the Jam's then.
    Hook<bool()> jamRunning;

    //==============================================================================
    // A key pressed in the main window; true when it was used. While the
    // start-up runs every key is swallowed; while a text field has the focus
    // none is taken.
    bool keyPressed (const juce::KeyPress& key);

    // Runs one action; false when it does nothing now. While the start-up
    // runs every action is swallowed (true). While the media folder moves,
    // the actions that record, save or leave a mode (and so may write a take
    // or a jam) wait and run in order once it has moved.
    bool perform (int action);

    // The actions that may write into the media folder.
    static bool mayWriteMedia (int action) noexcept;

    // The player's mute (the mute action and the header's OUTPUT button): the
    // automatic mutes give way, the engine and the buttons follow, the
    // session is saved.
    void setOutputMuted (bool muted);

private:
    bool performTransport (int action);
    bool performLooper (int action);
    void stepScene (int direction);
    void toggleMetronomeClick();
    void toggleToolPanel (int tool);
    static bool notBuilt (int action, const char* window);
    void mediaWritesResumed() override;

    RigContext& context;
    RigSession& rigSession;
    OutputMutePolicy& mutePolicy;
    StartupCoordinator& startup;
    SceneCommands& sceneCommands;
    PresetController& presets;
    SetlistController& setlists;
    ChainPanelController& chainPanel;
    MainViewModes& viewModes;
    MetronomeComponent& metronomePanel;
    MidiManager& midi;
    KeyHintRefresh& keyHints;

    juce::Array<int> heldActions;
    static constexpr int maxHeldActions = 32;

    JUCE_DECLARE_NON_COPYABLE (ActionDispatcher)
};
