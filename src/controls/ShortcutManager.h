#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The application's table of user actions, their default keys and the keys
// the player bound to them, with the key-hints switch. One number names an
// action for keys, MIDI controls and the buttons tagged with the component
// property "shortcutAction"; the identifier names it in files. All static,
// one table for the process, kept in shortcuts.xml (ShortcutsFile).
//
// Message thread only; getActionId, getActionLabel and the category calls
// read constant data only and may be called from anywhere.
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

    // The caption of a category ("VIEW" ... "PRESETS"); empty out of range.
    static juce::String getCategoryName (int category);

    // The key the action answers to now; the empty key when unassigned or
    // out of range. getKeyText is describeKey of it.
    static juce::KeyPress getKey (int action);
    static juce::String getKeyText (int action);

    // "Ctrl+O", "Space", "Esc", "F5" ...; "Unassigned" for the empty key.
    static juce::String describeKey (const juce::KeyPress& key);

    // The action of a key press, noAction when none. Keys compare by key code
    // (letters in either case) and the Shift, Ctrl and Alt modifiers; the text
    // character only counts without Ctrl and Alt (see KeyBindingTable).
    static int actionForKey (const juce::KeyPress& key);
    static bool matches (int action, const juce::KeyPress& key)   { return actionForKey (key) == action && action < numActions; }

    // Binds the key to the action (the empty key unbinds it), takes it away
    // from any other action and saves; false, changing nothing, out of range.
    static bool setKey (int action, const juce::KeyPress& key);
    // Every action on its default key; the key-hints switch stays.
    static void resetToDefaults (bool save);

    // Whether buttons show their key in a badge; saved with the keys.
    static bool areKeyHintsShown();
    static void setKeyHintsShown (bool shown);

    // shortcuts.xml of the active profile. load() (also run by the first
    // call that needs the keys) starts from the defaults, reads the file and
    // rewrites it when it is missing, unreadable or older than version 7. An
    // unreadable file is copied aside first. A file of a newer version is
    // read but never written over: changes then last for the run only. A
    // failed write is logged; the keys in memory stay as set.
    static void load();
    static void save();
    static juce::File getFile();

    // text + " (" + the action's key + ")" when the action has a key, else text.
    static juce::String withKeyHint (const juce::String& text, int action);

    // sceneA to sceneD for scenes 0 to 3, noAction for anything else.
    static int sceneAction (int scene);

    // The keyboard focus is in a text entry: keys go there, not to actions.
    static bool isTextEntryFocused();

private:
    ShortcutManager() = delete;
};
