#pragma once

#include "practice/PracticeComponent.h"
#include "platform/Hook.h"

// The sections of the selected song: named markers on its backing track, each
// optionally bound to one of the four scenes of the song's linked preset.
// Adding (at once or through the "Add Section" dialog), renaming, moving,
// removing, selecting (which can loop a section and switch its scene), the
// right-click menus of a marker and of the waveform, the automatic "Start"
// marker, and how scenes are named.
//
// It holds which section is selected. Every operation acts on the selected
// song and does nothing without one. Dialog and menu results hold a weak
// reference to the sections and are dropped when the view is gone, another
// song is selected or the section changed meanwhile. Message thread only.
class PracticeComponent::Sections
{
public:
    // The view's hooks for the rig's scenes, read at each use: its four
    // scene names, its active scene and the scene change; any may be unset.
    struct Hooks
    {
        const std::function<juce::StringArray()>& sceneNames;
        const std::function<int()>& activeScene;
        const std::function<void (int scene)>& changeScene;
    };

    // What the view does for the sections; Sections calls only the ones that are set.
    struct Actions
    {
        // The track menu's file commands.
        Hook<void()> removeBackingTrack;
        Hook<void (bool pdf)> chooseFile;
        Hook<void()> removeLocalPdf;
    };

    // Dialogs open over the view.
    Sections (juce::Component& view, PracticeViewModel& model, PracticePlayer& player, Waveform& waveform,
              Transport& transport, const PracticeLinkedPreset& linkedPreset, Hooks hooks, Actions actions);

    // The selected section of the selected song; -1 for none.
    int getSelectedSection() const noexcept   { return selectedSection; }
    // No section is selected (the song or its track changed).
    void clearSelection() noexcept            { selectedSection = -1; }

    bool sceneHasName (int scene) const;
    juce::String sceneLabel (int scene) const;
    // What a section's band shows under its name: nothing for a section that
    // switches no scene.
    juce::String bandSceneLabel (int scene) const   { return scene < 0 ? juce::String() : sceneLabel (scene); }

    void addMarker (double seconds, bool askName);
    bool ensureStartMarker();
    void addSectionAt (double seconds);
    void renameSection (int index);
    int moveSection (int index, double newStart);
    void removeSection (int index);
    void selectSection (int index, bool loopIt);
    void refreshSectionControls();

    void showMarkerMenu (int index, juce::Point<int> screenPoint);
    void showWaveformMenu (double seconds, juce::Point<int> screenPoint);

    // The two menus as they open, for their callers and tests.
    juce::PopupMenu createMarkerMenu (int index) const;
    juce::PopupMenu createWaveformMenu() const;
    void applyMarkerMenuResult (int result, const juce::String& songId, double start, const juce::String& name);
    void applyWaveformMenuResult (int result, const juce::String& songId, double clickedSeconds);

    // Moves the dialog beside the marker at that time, on the marker's display.
    void placeDialogNearMarker (juce::Component& dialog, double seconds) const;

    // The dialogs while they are open, for tests; null when none.
    juce::AlertWindow* getOpenDialog() const   { return openDialog.getComponent(); }

private:
    bool canEditOnTrack() const;
    void finishAddDialog (juce::AlertWindow&, const juce::String& songId, double seconds, const std::vector<int>& scenes);
    void finishRenameDialog (juce::AlertWindow&, const juce::String& songId, double start);

    int activeScene() const;

    juce::Component& view;
    PracticeViewModel& model;
    PracticePlayer& player;
    Waveform& waveform;
    Transport& transport;
    const PracticeLinkedPreset& linkedPreset;
    const Hooks hooks;
    const Actions actions;
    int selectedSection = -1;
    juce::Component::SafePointer<juce::AlertWindow> openDialog;

    friend class PracticeViewInspector;   // tests look at the state in place

    JUCE_DECLARE_WEAK_REFERENCEABLE (Sections)
};
