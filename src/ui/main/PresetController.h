#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>

#include "rig/RigContext.h"
#include "platform/Hook.h"

class PresetBrowserMenu;
class PresetWriteTask;
class RigSession;
class SetlistController;
struct Preset;

// The commands on library presets: the selected preset, loading one (at once
// or with background loading), stepping through them, saving over the
// selected preset in the background, save as, new, duplicate, rename, delete,
// revert and starting empty, the preset browser and options menus, and
// reloading presets.xml when another program changed it.
//
// Dialogs and menus are asynchronous; a result that arrives after the main
// component began closing, or after another preset was selected, is dropped.
// In setlist mode saving, reverting and stepping go to the setlist controller.
// It reports through the RigListener of its context. Message thread only.
class PresetController
{
public:
    PresetController (RigContext&, RigSession&, SetlistController&);
    ~PresetController();

    // Hooks the main component sets after construction: learning a key or a
    // MIDI control for an action.
    Hook<void (int action)> learnKey, learnMidi;
    // Renames the preset in the practice songs that link it, and saves them.
    Hook<void (const juce::String& oldName, const juce::String& newName)> renameInPracticeSongs;

    // Menus open at this component unless given another (the preset name).
    void setMenuAnchor (juce::Component& anchor)         { menuAnchor = &anchor; }

    //==============================================================================
    // The library preset the rig was loaded from or saved to; -1 and empty for none.
    int getSelectedPreset() const noexcept               { return selectedPreset; }
    const juce::String& getSelectedPresetName() const noexcept { return selectedPresetName; }
    bool hasSelectedPreset() const;
    // The selected name while it names a preset of the library, else empty.
    juce::String getSelectedLibraryPresetName() const;
    void selectPreset (int index);
    void reselectPresetAfterLibraryChange();

    //==============================================================================
    // Loading. A load asked for while a preset write runs waits for its end.
    void loadPreset (int index);
    void loadPresetTrackingProgress (int index);
    bool loadPresetByName (const juce::String& name);
    void stepPreset (int direction);
    // Loads a rig that belongs to no library preset; it counts as unchanged.
    void loadUnselectedRig (const Preset& rig, juce::StringArray& unavailable);

    //==============================================================================
    // Saving. The save command writes over the selected preset on the session
    // writer thread; the rest store on the message thread.
    void saveCurrentPreset();
    void startPresetWrite();
    bool isPresetWriteRunning() const noexcept           { return presetWriteTask != nullptr; }
    bool savePresetAs (const juce::String& name, const juce::String& group);
    bool saveRigToPreset (const juce::String& name);
    // Waits for a running write before the main component goes, at most
    // maxWaitMs; true when it had to be left running.
    bool finishWriteBeforeClosing();

    // What the new-preset dialog hands back besides its result.
    struct NewPresetChoice
    {
        juce::String name, newGroup;
        int groupIndex = 0;             // position in the group choice
        juce::StringArray groupsShown;  // the library's groups as listed
        bool linkToSong = false, newEmpty = false, ungroupedOffered = false;
    };

    void showNewPresetDialog (bool linkToSong, bool newEmpty);
    void onSavePresetAsChosen (int result, const NewPresetChoice& choice);

    //==============================================================================
    // The other commands.
    bool presetNameExists (const juce::String& name) const;
    bool createPreset (const juce::String& name, const juce::String& group);
    void showDuplicatePresetDialog();
    void onDuplicatePresetNamed (int result, const juce::String& name, const juce::String& group);
    void showRenamePresetDialog();
    void onRenamePresetNamed (int result, int index, const juce::String& oldName, const juce::String& newName);
    void renamePresetInSongLinks (const juce::String& oldName, const juce::String& newName);
    // A preset the library renamed elsewhere (the Preset Manager): setlists,
    // practice songs and the selection follow the new name.
    void followPresetRename (const juce::String& oldName, const juce::String& newName);
    void showDeletePresetDialog();
    void onDeletePresetConfirmed (int result, int index, const juce::String& name);
    void revertPreset();
    void showStartEmptyPrompt();
    void startEmptyRig();

    //==============================================================================
    // The preset browser (a click on the name) and the options menu (a right-click).
    void showPresetBrowserMenu (juce::Component* target);
    void onPresetBrowserChosen (int itemId, const PresetBrowserMenu& menu);
    void showPresetOptionsMenu();
    void onPresetOptionsChosen (int itemId, const juce::String& nameAtOpening);

    // Every 30 timer ticks: presets.xml is read again when Tonmarr FX or
    // another program changed it, unless a write runs or the Preset Manager,
    // which shows the library as it is, is open (libraryShown).
    void tick (bool libraryShown = false);

private:
    void onPresetWriteFinished (PresetWriteTask& task, const juce::MemoryBlock& fingerprint, juce::uint64 revision);
    // True while the dialog opened for this preset name still applies.
    bool isDialogStillValid (const juce::String& nameAtOpening) const;
    // With no library preset selected, tells the player so and answers false.
    bool requireSelectedPreset (const juce::String& title, const juce::String& text);
    // Saves into the library; a failure is told in these words and gives -1.
    int storePreset (Preset preset, const juce::String& failureTitle, const juce::String& failureText);
    void askForName (const juce::String& title, const juce::String& text, const juce::String& proposal,
                     const juce::String& confirmText, std::function<void (int, const juce::String&)> callback);
    juce::Component* anchor() const                      { return menuAnchor.getComponent(); }

    RigContext& context;
    RigSession& rigSession;
    SetlistController& setlists;
    juce::Component::SafePointer<juce::Component> menuAnchor;

    int selectedPreset = -1;
    juce::String selectedPresetName;
    std::unique_ptr<PresetWriteTask> presetWriteTask;
    int presetWriteWaitMs = 10000;   // the wait for a running write at closing
    // A preset load asked for while a preset write runs.
    juce::String deferredLoadName;
    bool deferredLoadInBackground = false;
    int libraryCheckTicks = 0;

    friend class PresetCommandsInspector;   // tests look at the write in place
    friend class MainComponentInspector;

    JUCE_DECLARE_NON_COPYABLE (PresetController)
};
