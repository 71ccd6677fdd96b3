#pragma once

// What the main component's collaborators tell it after they changed the rig,
// so that it brings its views in line. The main component implements it; the
// collaborators call it on the message thread and never wait on it.
class RigListener
{
public:
    virtual ~RigListener() = default;

    // The selected preset or the current setlist song changed: the preset bar.
    virtual void presetSelectionChanged() = 0;
    // The rig's unsaved state may have changed: the unsaved marker.
    virtual void rigModifiedChanged() = 0;
    // The live scenes changed: the scene bar and the chain rows.
    virtual void scenesChanged() = 0;
    // Plug-ins began or ended loading in the background.
    virtual void rigLoadingChanged (bool loading) = 0;
    // The output mute decision changed: the engine and the mute buttons follow it.
    virtual void outputMuteChanged() = 0;
    // Both chains' contents are about to be replaced, and were replaced.
    virtual void chainsWillChange() = 0;
    virtual void chainsChanged() = 0;
    // The gains, paths or keys settings around the chains changed.
    virtual void rigValuesChanged() = 0;
    // The content's height may have changed: the window follows it.
    virtual void contentSizeChanged() = 0;
    // The start-up's status text changed, and the start-up ended.
    virtual void startupStatusChanged() = 0;
    virtual void startupEnded() = 0;
    // The player asked for the Preset / Setlist Manager window: its setlist
    // page, or its preset page at the selected preset, with the keyboard
    // focus in the first scene name when focusSceneNames.
    virtual void libraryManagerRequested (bool setlistPage, bool focusSceneNames) = 0;
};
