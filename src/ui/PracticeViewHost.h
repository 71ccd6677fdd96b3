#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>
#include <memory>

#include "practice/PracticeComponent.h"
#include "ui/DetachedWindows.h"
#include "platform/Hook.h"

class AudioEngine;
class ActionDispatcher;
class MainViewModes;
class MetronomeComponent;
class PresetController;
class PresetLibrary;
class SceneCommands;
class SceneEngine;
class SetlistController;
class SetlistManager;

// Where the Practice view lives: the compact panel of the main view in
// PRACTICE, or the full Practice window beside the main window. It creates
// the view on first use with its hooks filled from the rig's collaborators,
// moves the one view between the main view and the window (telling it so,
// so that the move does not stop its backing track), stops the backing
// track when PRACTICE ends and brings back the preset of the song that was
// loaded when it ended.
//
// The view works on the application's practice library and journal. When
// either is read again from its file (a restore), the view is let go without
// saving and, while PRACTICE shows, made again on the new content.
//
// The main component owns it after the collaborators it uses, calls it on
// every mode change and lays out the compact panel where it says; it reports
// a wanted change of the main view's height through onContentSizeChanged.
// Message thread only; the backing track is stopped by an atomic store.
class PracticeViewHost : private PracticeLibrary::Listener,
                         private PracticeJournal::Listener
{
public:
    struct Services
    {
        AudioEngine& engine;
        PracticeLibrary& practiceLibrary;
        PracticeJournal& journal;
        PresetLibrary& presetLibrary;
        PresetController& presets;
        SceneEngine& sceneEngine;
        SceneCommands& scenes;
        SetlistController& setlists;
        SetlistManager& setlistStore;
        ActionDispatcher& actions;
        MetronomeComponent& metronomePanel;
        MainViewModes& modes;
        DetachedWindows& windows;
    };

    PracticeViewHost (juce::Component& mainView, Services);
    ~PracticeViewHost() override;

    // The main view's height follows the compact panel.
    Hook<void()> onContentSizeChanged;

    //==============================================================================
    // Creates the view on first use, hidden in the main view.
    PracticeComponent& ensurePracticeComponent();
    PracticeComponent* getPracticeComponent() const noexcept   { return practiceComponent.get(); }

    // The mode changed from previousMode to the modes' current one.
    void modeChanged (int previousMode);
    // The mini view changed: the compact panel shows only in the full view.
    void miniModeChanged();

    // Into the full Practice window, with the song editor open or not.
    void showPracticeWindow (bool withManager);
    // Back from the Practice window into the main view.
    void dockPracticeComponent();
    // The stores are about to be read again: the view and the Practice
    // window go, and nothing the view holds is saved.
    void dropPracticeComponent();
    bool isPracticeWindowShowing() const                 { return windows.isShowing (DetachedWindows::practice); }
    // The view is in the Practice window, showing or hidden with a minimise.
    bool isInPracticeWindow() const;

    // The compact panel's height in the main view's column (0 when not shown).
    int getPracticePanelHeight() const;
    // Lays the view out in its panel area of the main view (empty when not shown).
    void layoutCompactPanel (juce::Rectangle<int> panelArea);

    const juce::String& getRememberedPreset() const noexcept  { return rememberedPracticePreset; }

    // The view while the mode is PRACTICE, else null: what is dropped on the
    // main window goes there.
    PracticeComponent* getDropTarget() const;

private:
    void libraryReloaded() override                      { replacePracticeComponent(); }
    void journalReloaded() override                      { replacePracticeComponent(); }
    // A view on stale content goes; PRACTICE shows a new one where it was.
    void replacePracticeComponent();
    void installHooks (PracticeComponent&);
    bool isJamEngineRunning() const;

    juce::Component& mainView;
    Services services;
    DetachedWindows& windows;
    std::unique_ptr<PracticeComponent> practiceComponent;
    juce::String rememberedPracticePreset;
    bool presetLoadHeld = false;   // a song's preset was not loaded while Practice was not shown
    int compactHeight = 0;   // the height the main view last laid the panel out at

    JUCE_DECLARE_WEAK_REFERENCEABLE (PracticeViewHost)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PracticeViewHost)
};
