/*
 * Connects the settings panel to the rest of the application. install fills the panel's hooks with
 * lambdas that keep references to the main component and its engine, so both must outlive the
 * calls of those hooks; the panel itself is held through a SafePointer where an answer can come
 * late. Saving and reloading the profile each walk over the stores one by one, and the media hooks
 * report what blocks a move and carry the remembered loop folder along.
 */
#include "ui/SettingsWiring.h"
#include "app/UiSettings.h"
#include "controls/ShortcutManager.h"
#include "platform/ChildPath.h"
#include "practice/PracticeComponent.h"
#include "ui/MainComponent.h"

SettingsComponent::AudioPerformanceInfo SettingsWiring::describePerformance (juce::AudioDeviceManager& devices)
{
    SettingsComponent::AudioPerformanceInfo info;
    info.cpuLoad = devices.getCpuUsage();
    const auto overruns = devices.getXRunCount();

    if (auto* device = devices.getCurrentAudioDevice(); device != nullptr && device->isOpen())
    {
        info.sampleRate = device->getCurrentSampleRate();
        info.bufferSize = device->getCurrentBufferSizeSamples();
        info.roundTripSamples = device->getInputLatencyInSamples() + device->getOutputLatencyInSamples();
        // A driver that cannot count reports a negative number, and the subtraction below is then
        // skipped: a total of 7 with 5 from the driver leaves 2 callback overruns, with -1 it
        // stays 7.
        info.driverXRuns = device->getXRunCount();
        info.deviceName = device->getName();
        info.deviceTypeName = device->getTypeName();
    }

    // The manager counts the driver's dropouts and its own overruns together.
    info.callbackOverruns = juce::jmax (0, info.driverXRuns >= 0 ? overruns - info.driverXRuns : overruns);
    return info;
}

juce::String SettingsWiring::moveFolderSetting (const juce::String& folder, const juce::File& oldRoot, const juce::File& newRoot)
{
    // juce::File expects an absolute path, so an empty or relative setting is handed back before a
    // File is made from it.
    if (folder.isEmpty() || ! juce::File::isAbsolutePath (folder))
        return folder;

    const juce::File remembered (folder);

    // The root is not a child of itself, so it needs its own case.
    if (remembered == oldRoot)
        return newRoot.getFullPathName();

    // With /old moved to /new, /old/Loops becomes /new/Loops, while /older/Loops is no child of
    // /old and stays.
    if (remembered.isAChildOf (oldRoot))
        return ChildPath::samePlace (remembered, oldRoot, newRoot).getFullPathName();

    return folder;
}

void SettingsWiring::install (SettingsComponent& panel, MainComponent& main)
{
    auto& engine = main.engine;
    juce::Component::SafePointer<SettingsComponent> safe (&panel);

    panel.setAudioPerformanceSource ([&engine] { return describePerformance (engine.getDeviceManager()); });
    panel.onJamManager = [&main] { main.showJamManager(); };
    panel.onPracticeManager = [&main] { main.showPracticeWindow (true); };
    panel.onCheckForUpdates = [safe, &main] { checkForUpdates (safe, main.getUpdateChecker(), [&main] { main.showUpdatePrompt(); }); };
    panel.onSaveAll = [&main] { saveAll (main); };
    panel.onProfileRestored = [&main] { reloadProfile (main); };

    panel.onKeysRigChanged = [&main] (bool enabled)
    {
        // Stored first, since applyKeysRigEnabled is not handed the new value.
        UiSettings::setKeysRigEnabled (enabled);
        main.applyKeysRigEnabled();
    };

    panel.getMediaChangeBlocker = [&engine]
    {
        const auto recorder = engine.getRecorder().getState();
        auto& jam = engine.getRiffRecorder();
        // Playback does not block a move; a looper that is only counting in or waiting does, as it
        // may start recording at any moment.
        const auto recording = recorder != AudioRecorder::idle && recorder != AudioRecorder::playing;
        const auto jamBusy = jam.isRecording() || jam.isOverdubbing() || jam.isCountingIn() || jam.isWaitingForSignal()
                          || jam.isDubPending() || jam.isRecordNextPending();
        return recording || jamBusy ? juce::String ("Stop recording before changing the folder.") : juce::String();
    };

    panel.onMediaFolderChanged = [&main] (const juce::File& oldRoot, const juce::File& newRoot)
    {
        const auto folder = UiSettings::getJamLoopFolder();
        const auto moved = moveFolderSetting (folder, oldRoot, newRoot);

        if (moved != folder)
            UiSettings::setJamLoopFolder (moved);

        // Reloaded after the loop folder is stored, and also when that setting did not change.
        main.jamLibrary.reload();
        main.updateStatusBanner (true);
    };
}

void SettingsWiring::checkForUpdates (juce::Component::SafePointer<SettingsComponent> panel, UpdateChecker& checker,
                                      std::function<void()> showPrompt)
{
    // This also ends the retries: once the panel is gone, the next call stops here without
    // starting a check.
    if (panel == nullptr)
        return;

    panel->setUpdateStatus ("Checking...", true);

    // The daily check may be running: this one starts when it has ended. The
    // checker lives as long as the panel's owner, so it outlives the panel.
    if (checker.isBusy())
    {
        // Looks again every half second, so a check that takes 1.2 s more is followed by this one
        // after about 1.5 s.
        juce::Timer::callAfterDelay (500, [panel, &checker, showPrompt] { checkForUpdates (panel, checker, showPrompt); });
        return;
    }

    checker.checkNow ([panel, &checker, showPrompt] (UpdateChecker::Outcome outcome, const juce::String& message)
    {
        // The answer can come after the panel has closed; then neither the status nor the prompt
        // appears.
        if (panel == nullptr)
            return;

        panel->setUpdateStatus (message, false);

        // A version the player skipped is named, but not asked about again.
        if (outcome == UpdateChecker::updateAvailable && checker.hasUpdate() && showPrompt != nullptr)
            showPrompt();
    });
}

void SettingsWiring::saveAll (MainComponent& main)
{
    auto& engine = main.engine;

    if (auto* practice = main.practiceHost.getPracticeComponent())
        practice->saveChanges();

    main.rigSession.queueSessionSave();
    UiSettings::saveMetronomeSettings (engine.getMetronome(), engine.getTransport());
    engine.saveAudioSettings();
    main.pluginManager.saveKnownPluginList();
    main.setlistManager.save();
}

void SettingsWiring::reloadProfile (MainComponent& main)
{
    auto& engine = main.engine;

    // The stores are read back before the keys rig, the preset header and the banner are refreshed
    // below, so that those follow the restored profile and not the old one.
    ShortcutManager::load();
    main.pluginManager.reloadKnownPluginList();
    main.pluginManager.loadPrefs();
    main.presetLibrary.reload();
    main.setlistManager.reload();
    main.jamLibrary.reload();
    engine.reloadAudioSettings();
    engine.getMidiManager().restart();
    UiSettings::applyMetronomeSettings (engine.getMetronome(), engine.getTransport());

    main.applyKeysRigEnabled();
    main.updatePresetHeader();
    main.updateStatusBanner (true);
}
