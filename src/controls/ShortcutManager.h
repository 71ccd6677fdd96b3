#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The application's table of user actions with their default keys. One
// number names an action for keys, MIDI controls and the buttons tagged with
// the component property "shortcutAction". Message thread only.
class ShortcutManager
{
public:
    enum Action
    {
        play, stop, record, loop, previousPreset, nextPreset, savePreset, presetBrowser,
        sceneA, sceneB, sceneC, sceneD,
        toggleTuner, toggleMetronome, toggleRecorder, togglePractice, toggleJam, mute, metronomeClick, tapTempo,
        openSettings, undoLoop, clearLoop, switchLoopTrack, loopTrackA, loopTrackB, loopTrackAB,
        loopARec, loopAPlay, loopBRec, loopBPlay, showPlay, toggleMiniMode, saveTake, openUserGuide,
        toggleKeyHints, nextScene, previousScene, switchControlSet,
        numActions,
        noAction = numActions   // what every lookup gives when nothing matches
    };

    // The identifier stored in files, the label and the category (0 VIEW,
    // 1 SCENES, 2 TOOLS, 3 TRANSPORT, 4 JAM LOOPER, 5 PRESETS); out of range
    // gives empty texts and category 3.
    static juce::String getActionId (int action);
    static juce::String getActionLabel (int action);
    static int getActionCategory (int action);

    // The key an action has when nothing else was chosen; the empty key for
    // actions without one and out of range.
    static juce::KeyPress getDefaultKey (int action);
    static juce::KeyPress ctrlKey (int keyCode, juce::juce_wchar textCharacter);

    // The key the action answers to. Key bindings of the player's own are not
    // kept yet, so this is the default key.
    static juce::KeyPress getKey (int action);

    // "Ctrl+O", "Space", "Esc", "F5" ...; "Unassigned" for the empty key.
    static juce::String describeKey (const juce::KeyPress& key);

    // The action of a key press, noAction when none. Keys compare by key code
    // (letters in either case) and the Shift, Ctrl and Alt modifiers: on X11
    // the text of a Ctrl+letter press is a control character.
    static int actionForKey (const juce::KeyPress& key);

    // text + " (" + the action's key + ")" when the action has a key, else text.
    static juce::String withKeyHint (const juce::String& text, int action);

    // sceneA to sceneD for scenes 0 to 3, noAction for anything else.
    static int sceneAction (int scene);

    // The keyboard focus is in a text entry: keys go there, not to actions.
    static bool isTextEntryFocused();

private:
    ShortcutManager() = delete;
};
