#include "ui/ProfileReload.h"
#include "app/Diagnostics.h"
#include "app/UiSettings.h"
#include "controls/ShortcutManager.h"
#include "jam/JamSessionsList.h"
#include "ui/MainComponent.h"
#include "ui/MainWindow.h"

void ProfileReload::run (MainComponent& main)
{
    Diagnostics::log ("Reloading the profile");

    // Nothing of the old files lands in the new ones: no session save still
    // queued, no Practice view saving its songs when it goes.
    main.rigSession.discardQueuedSaves();
    main.practiceHost.dropPracticeComponent();

    for (auto kind : { UtilityWindows::plugins, UtilityWindows::libraryManager })
        if (auto* window = main.windows.get (kind))
            window->setVisible (false);

    reloadStores (main);

    // The rig of the restored session, as at start-up.
    main.startup.restoreAfterProfileChange();

    showReloadedViews (main);
}

void ProfileReload::reloadStores (MainComponent& main)
{
    auto& engine = main.engine;

    main.saveRefusalNotice.forgetToldFiles();
    main.pluginManager.reloadKnownPluginList();
    main.pluginManager.loadPrefs();
    main.presetLibrary.reload();
    main.setlistManager.reload();
    main.jamLibrary.reload();
    main.practiceLibrary.reload();
    main.journal.reload();
    ShortcutManager::load();
    engine.getMidiManager().restart (true);

    // The device that plays reopens as the restored settings have it; with
    // none open there is nothing to reopen.
    if (engine.getDeviceManager().getCurrentAudioDevice() != nullptr)
        if (const auto audioError = engine.reloadAudioSettings(); audioError.isNotEmpty())
            Diagnostics::log ("Audio settings of the restored profile: " + audioError);

    // The jam library told its listeners (the Jam Manager) as it read its
    // file. The take in the looper belongs to the jams of before: it counts
    // as saved, so that only what the player does from now on is written.
    if (main.jamSessions != nullptr)
    {
        main.jamSessions->getAutosave().markSaved();
        main.jamSessions->getSessionsList().rebuild();
        main.jamSessions->refreshSceneChoices();
    }
}

void ProfileReload::showReloadedViews (MainComponent& main)
{
    auto& engine = main.engine;

    // The keys rig and its MIDI input as the restored rig has them.
    main.applyKeysRigEnabled();
    main.updateSignalChainHeader();

    // The setlist bar: the store's selection, and SETLIST mode as stored
    // when that setlist exists.
    main.setlists.reloadFromStore();
    main.presetBar.showSetlistSwitch (main.setlists.isSetlistMode());
    main.updatePresetHeader();

    // The panels, the metronome and the scale as the restored settings have them.
    {
        const juce::ScopedValueSetter<bool> batch (main.batchingPanelChanges, true);
        main.metronomePanel.setExpanded (UiSettings::getMetronomeExpanded());
        main.tunerPanel.setMute (UiSettings::getTunerMute());
        main.tunerPanel.setExpanded (UiSettings::getTunerExpanded());
        main.recorderPanel.setExpanded (UiSettings::getRecorderExpanded());
        main.viewModes.readSettingsAgain();
    }

    UiSettings::applyMetronomeSettings (engine.getMetronome(), engine.getTransport());
    main.metronomePanel.refresh();
    main.updateMetronomeButton();

    if (auto* window = main.findParentComponentOfClass<MainWindow>())
        window->applyUiScale (UiSettings::getScale(), false);

    // The mode: JAM when the restored settings have the Jam view on; else
    // PRACTICE shows a Practice view made on the restored songs.
    const auto jamOn = main.viewModes.isJamViewVisible();
    const auto mode = main.viewModes.getMode();

    if (jamOn != (mode == MainViewModes::jam))
        main.viewModes.setMode (jamOn ? MainViewModes::jam : MainViewModes::play);
    else if (mode == MainViewModes::practice)
        main.practiceHost.modeChanged (MainViewModes::play);

    main.keyHintRefresh.checkSoon();
    main.refreshSceneBar();
    main.updateStatusBanner (true);
    main.updateWindowSize();
    main.repaint();
}
