#pragma once

#include "practice/PracticeComponent.h"

// The sections of the selected song: named markers on its backing track, each
// optionally bound to one of the four scenes of the song's linked preset.
// Adding (at once or through the "Add Section" dialog), renaming, moving,
// removing, selecting (which can loop a section and switch its scene), the
// right-click menus of a marker and of the waveform, the automatic "Start"
// marker, and how scenes are named.
//
// Every operation acts on the selected song and does nothing without one.
// Dialog and menu results hold a weak reference to the view and are dropped
// when the view is gone, another song is selected or the section changed
// meanwhile. Message thread only.
class PracticeComponent::Sections
{
public:
    Sections (PracticeComponent& owner, PracticeViewModel& model);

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

    PracticeComponent& owner;
    PracticeViewModel& model;
    juce::Component::SafePointer<juce::AlertWindow> openDialog;
};
