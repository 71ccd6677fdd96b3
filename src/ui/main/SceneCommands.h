#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>
#include <utility>
#include <vector>

#include "rig/RigContext.h"
#include "platform/Hook.h"

class PresetController;
class RigSession;

// The scene bar's commands: switching scenes, adding, naming and copying them
// with their dialogs, the scene menu of a right-click, the scene guide, and
// the names, labels and tooltips the bar and other views show. Scene names
// belong to the selected library preset and are stored in it at once; a
// dialog's result is dropped once another preset is selected.
//
// It reports through the RigListener of its context (scenesChanged) and asks
// the main component, through the hooks below, about the Preset Manager
// window and the chain view's scene letters. Message thread only.
class SceneCommands
{
public:
    SceneCommands (RigContext&, RigSession&, PresetController&);

    //==============================================================================
    // Hooks the main component sets after construction.
    Hook<bool()> isPresetManagerShowing;
    Hook<bool()> areSceneLettersShown;
    Hook<void (bool)> showSceneLetters;
    // Learning a key or a MIDI control for a scene's action.
    Hook<void (int action)> learnKey, learnMidi;

    //==============================================================================
    // A failed switch stays on the playing scene and tells the player; a copy
    // answers an error text, empty on success.
    void switchScene (int scene);
    juce::String copyScene (int from, int to);
    // The scene names of the selected library preset become the live ones.
    void applyPresetScenes (int scene);

    //==============================================================================
    // What a scene dialog hands to its result: the preset selected when it
    // opened, the scene concerned and the texts of its fields.
    struct SceneDialogResult
    {
        int result = 0;
        int presetIndex = -1;
        juce::String presetName;
        int scene = -1;          // the scene added, named, or copied onto
        int fromScene = -1;      // copies only
        int changeCounter = 0;   // copies only: the scene change count at opening
        bool hasFirstField = false;
        juce::String firstName, name;
    };

    using SceneNameList = std::vector<std::pair<int, juce::String>>;

    void showAddSceneDialog();
    void onAddSceneNamed (const SceneDialogResult& result);
    void showRenameSceneDialog (int scene);
    void onRenameSceneNamed (const SceneDialogResult& result);
    void showCopySceneDialog (int from, int to);
    void onCopySceneConfirmed (const SceneDialogResult& result);
    // Checks every name and only then stores them in the library preset;
    // an error text, empty on success.
    juce::String validateSceneNames (int presetIndex, const SceneNameList& names);
    // The right-click menu of a scene button, shown at the button.
    void showSceneMenu (int scene, juce::Component& button);
    bool showHowScenesWork();

    //==============================================================================
    // The live scene names, with "*" on those that differ from the saved preset.
    juce::StringArray getSceneLabels() const;
    juce::String getSceneButtonTooltip (int scene) const;
    // The live names as the bar shows them: trimmed and cut to 3 characters.
    juce::StringArray getLiveSceneNames() const;

private:
    juce::PopupMenu buildSceneMenu (int scene);
    void onSceneMenuChosen (int scene, int itemId, int presetIndex, const juce::String& presetName);
    bool isSamePresetSelected (int presetIndex, const juce::String& presetName) const;
    bool presetManagerShowing() const         { return isPresetManagerShowing != nullptr && isPresetManagerShowing(); }
    void openSceneDialog (juce::AlertWindow* dialog, SceneDialogResult base,
                          std::function<void (const SceneDialogResult&)> handler);
    juce::String copySceneAndStoreNames (int from, int to);

    RigContext& context;
    RigSession& rigSession;
    PresetController& presets;

    friend class SceneCommandsInspector;   // tests build and answer the scene menu

    JUCE_DECLARE_NON_COPYABLE (SceneCommands)
};
