#pragma once

#include "settings/SettingsComponent.h"
#include "settings/UpdateChecker.h"
#include <juce_audio_devices/juce_audio_devices.h>

class MainComponent;

// What the Settings panel's hooks do in the application beyond opening
// windows: the engine load, the update check, saving and reloading the
// profile's stores around a backup, a restore and a media move, the keys rig
// switch, and what a media move asks of the recorder, the jam looper and the
// jam library. Message thread only.
class SettingsWiring
{
public:
    static void install (SettingsComponent& panel, MainComponent& main);

    // The open device's load, timing and dropouts as the panel shows them.
    static SettingsComponent::AudioPerformanceInfo describePerformance (juce::AudioDeviceManager& devices);

    // A remembered folder at or inside the old media root, moved to the same
    // place under the new one; any other folder as it was.
    static juce::String moveFolderSetting (const juce::String& folder, const juce::File& oldRoot, const juce::File& newRoot);

    // CHECK NOW: "Checking..." in the panel, then the checker's answer; a
    // newer version not skipped also runs showPrompt. A check already
    // running (the daily one) is waited for, then this one starts, so the
    // panel is never left waiting for an answer that won't come.
    static void checkForUpdates (juce::Component::SafePointer<SettingsComponent> panel, UpdateChecker& checker,
                                 std::function<void()> showPrompt = {});

private:
    static void saveAll (MainComponent& main);
    static void reloadProfile (MainComponent& main);

    SettingsWiring() = delete;
};
