/*
 * Connects the main component's panels, header, view modes and detached windows by filling their
 * hooks with lambdas, and holds the reactions those hooks run. A click in the header changes the
 * view modes, whose own hooks then call modeChanged, miniModeChanged or toolPanelChanged to bring
 * panels, hosts and window size into line. There is no state here: the lambdas hold the main
 * component by reference, so they must not run after it is gone.
 */
#include "ui/ViewModeWiring.h"
#include "ui/MainComponent.h"
#include "ui/MainWindow.h"
#include "app/UiSettings.h"
#include "practice/PracticeComponent.h"

//==============================================================================
void ViewModeWiring::wireToolPanels (MainComponent& main)
{
    // The metronome's expanded state, sound, level and tempo live in the UI settings.
    main.metronomePanel.layoutChanged = [&main]
    {
        UiSettings::setMetronomeExpanded (main.metronomePanel.isExpanded());
        main.updateWindowSize();
    };
    main.metronomePanel.settingsChanged = [&main]
    {
        UiSettings::saveMetronomeSettings (main.engine.getMetronome(), main.engine.getTransport());

        // Plug-ins that follow the new tempo are not the player's edits.
        if (! main.sceneEngine.rigModified && main.presets.getSelectedPreset() >= 0)
            main.sceneEngine.retakeReferenceAfter (45);
    };
    main.metronomePanel.playStateChanged = [&main] { main.updateMetronomeButton(); };

    // The recorder: its expanded state lives in the UI settings; new takes
    // belong to the Practice song in PRACTICE (or while it plays), else to
    // the setlist song on stage.
    main.recorderPanel.layoutChanged = [&main]
    {
        UiSettings::setRecorderExpanded (main.recorderPanel.isExpanded());
        main.updateWindowSize();
    };
    main.recorderPanel.metronomeChanged = [&main]
    {
        main.updateMetronomeButton();
        main.metronomePanel.refresh();
    };
    main.recorderPanel.currentSongName = [&main]
    {
        // Practice takes precedence over the setlist. Once this branch is entered, a selection
        // outside the song list gives an empty name and does not fall through to the setlist song.
        if (auto* practice = main.practiceHost.getPracticeComponent();
            practice != nullptr && (main.viewModes.getMode() == MainViewModes::practice || main.engine.practicePlayer.isPlaying()))
        {
            const auto& songs = practice->getLibrary().songs;
            const auto index = practice->getSelectedSong();
            return juce::isPositiveAndBelow (index, (int) songs.size()) ? songs[(size_t) index].title : juce::String();
        }

        if (main.setlists.isSetlistMode())
            if (const auto* song = main.setlists.getCurrentSetlistSong())
                return SetlistManager::getSongDisplayName (*song);

        return juce::String();
    };

    // The tuner keeps its options in the UI settings, its calibration in the session.
    main.tunerPanel.onMuteChanged = [&main] { UiSettings::setTunerMute (main.tunerPanel.isMuteWhileTuning()); };
    main.tunerPanel.onCalibrationChanged = [&main] { main.rigSession.queueSessionSave(); };
    main.tunerPanel.onExpandedChanged = [&main]
    {
        UiSettings::setTunerExpanded (main.tunerPanel.isExpanded());
        main.updateWindowSize();
    };
}

//==============================================================================
void ViewModeWiring::wireViewModes (MainComponent& main)
{
    main.viewModes.onModeChanged = [&main] (int previous) { modeChanged (main, previous); };
    main.viewModes.onMiniModeChanged = [&main] { miniModeChanged (main); };
    main.viewModes.onToolChanged = [&main] (int tool) { toolPanelChanged (main, tool); };
    main.header.onModeClicked = [&main] (int button)
    {
        main.viewModes.setMode (MainViewModes::modeForButton (button, main.viewModes.getMode()));
    };
    main.header.onToolClicked = [&main] (int tool, bool on) { main.viewModes.toolButtonClicked (tool, on); };
}

// Runs after the switch, so getMode already gives the new mode and the old one comes in as the
// argument. Without jam sessions the leave and enter steps are skipped, but the views are still
// updated.
void ViewModeWiring::modeChanged (MainComponent& main, int previousMode)
{
    const auto mode = main.viewModes.getMode();
    main.practiceHost.modeChanged (previousMode);

    // Leaving JAM saves the take; entering may start a New jam.
    if (main.jamSessions != nullptr && previousMode == MainViewModes::jam && mode != MainViewModes::jam)
    {
        // The jam view is stopped before leaveJam, so the session is left with playback at rest.
        main.jamView.setJamManagerVisible (false);
        main.jamView.stop();
        main.jamSessions->leaveJam (main.presets.getSelectedLibraryPresetName());
    }
    else if (main.jamSessions != nullptr && mode == MainViewModes::jam)
    {
        main.jamSessions->enterJam (main.presets.getSelectedLibraryPresetName());
    }

    {
        // While this flag is set, toolPanelChanged does not size the window. The setter restores
        // the old value at the end of the block, and the single updateWindowSize after it covers
        // all the changes together.
        const juce::ScopedValueSetter<bool> batch (main.batchingPanelChanges, true);
        main.jamHost.setJamViewVisible (mode == MainViewModes::jam, false);

        // A metronome panel left open shows again in the main view.
        if (main.viewModes.isToolShown (MainViewModes::metronome))
            toolPanelChanged (main, MainViewModes::metronome);

        if (main.viewModes.isJamViewVisible())
            main.jamHost.fadeIn();

        main.header.setMode (mode);
    }

    main.updateWindowSize();
}

void ViewModeWiring::wireDetachedWindows (MainComponent& main)
{
    main.practiceHost.onContentSizeChanged = [&main] { main.updateWindowSize(); };

    main.detachedWindows.isWanted = [&main] (DetachedWindows::Kind kind)
    {
        // The Jam window follows the visibility of the jam view, which the view modes report
        // separately from the mode, while the Practice window follows the mode alone.
        return kind == DetachedWindows::jam ? main.viewModes.isJamViewVisible() : main.viewModes.getMode() == MainViewModes::practice;
    };
    main.detachedWindows.setTopInset = [&main] (DetachedWindows::Kind kind, std::optional<int> inset)
    {
        // An empty inset means there is none: the jam view gets 0 and false for it, while the
        // practice component takes the optional as it is. An inset for Practice is dropped while
        // its component does not exist.
        if (kind == DetachedWindows::jam)
            main.jamView.setTopInset (inset.value_or (0), inset.has_value());
        else if (auto* practice = main.practiceHost.getPracticeComponent())
            practice->setTopInset (inset);
    };
    // Closing the Practice window brings the view back; closing the Jam window leaves JAM.
    main.detachedWindows.onClosed = [&main] (DetachedWindows::Kind kind)
    {
        // The mode is checked for Jam so that a close arriving after the player has moved on, say
        // to PRACTICE, does not throw the view back to PLAY.
        if (kind == DetachedWindows::practice)
            main.practiceHost.dockPracticeComponent();
        else if (main.viewModes.getMode() == MainViewModes::jam)
            main.viewModes.setMode (MainViewModes::play);
    };
}

void ViewModeWiring::miniModeChanged (MainComponent& main)
{
    // The mini view keeps the header without the mode switch.
    main.header.setModeSwitchShown (! main.viewModes.isMiniMode());
    main.practiceHost.miniModeChanged();
    main.updateWindowSize();
    main.repaint();

    // The search finds nothing while the main component is not inside a MainWindow, and then there
    // is no button to update.
    if (auto* window = main.findParentComponentOfClass<MainWindow>())
        window->updateMiniViewButton();
}

void ViewModeWiring::toolPanelChanged (MainComponent& main, int tool)
{
    const auto shown = main.viewModes.isToolShown (tool);
    auto& panel = main.layout.toolPanel (tool);

    // The panel may sit in another parent, and adding it here takes it out of that one. It is
    // added without being made visible, so the next step alone decides whether it shows.
    if (panel.getParentComponent() != &main)
        main.addChildComponent (panel);

    panel.setVisible (shown);

    // The tuner is active just as long as its panel is shown.
    if (tool == MainViewModes::tuner)
        main.tunerPanel.setActive (shown);

    // The metronome button has its own update, which the play state and recorder hooks use too;
    // the other tools have their button set straight from the panel's visibility.
    if (tool == MainViewModes::metronome)
        main.updateMetronomeButton();
    else
        main.header.setToolState (tool, shown, shown);

    if (! main.batchingPanelChanges)
        main.updateWindowSize();

    // The focus is taken last, after the panel is visible and the window sized, and just when the
    // panel is really on screen, as JUCE expects of a component that grabs it.
    if (shown && tool == MainViewModes::recorder && main.recorderPanel.isShowing())
        main.recorderPanel.grabKeyboardFocus();
}
