#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

class PluginChain;

// The texts that crash and hang reports show about the running program: the
// session (mode, preset, scene, paths, mute, windows), the audio device and
// the two chains' plug-ins. The main component's timer builds them every two
// seconds and hands them to Diagnostics::setContext. Text building only;
// message thread (it reads the chains' slots).
class ReportContext
{
public:
    struct Session
    {
        int mode = 0;                 // 0 Play, 1 Practice, 2 Jam
        juce::String presetName;      // the selected library preset, or empty
        bool modified = false;
        juce::String sceneName;       // empty: the scene's letter is shown
        int scene = 0;
        bool setlistMode = false, guitarPathOn = true, keysPathOn = true, outputMuted = false;
        bool practiceWindowOpen = false, jamViewVisible = false, safeMode = false;
    };

    static juce::String describeSession (const Session&);

    // The open device's driver, names, rate, buffer, latencies and channels;
    // "No audio device open" without one.
    static juce::String describeAudio (juce::AudioIODevice* device, const juce::AudioDeviceManager::AudioDeviceSetup&);

    // The label, the slot count, and per slot its plug-in, the name the player
    // gave it, its maker, version and format, its state marks and its file.
    static juce::String describeChainForReport (const PluginChain&, const juce::String& label);

    // The set-up description the feedback form offers to send: mode, audio
    // device (owners' names taken out of device names), mute and safe mode,
    // and the plug-ins of both chains without their files or given names.
    static juce::String describeSetupDetails (const Session&, juce::AudioIODevice* device,
                                              const juce::AudioDeviceManager::AudioDeviceSetup&,
                                              const PluginChain& guitar, const PluginChain& keys);

private:
    ReportContext() = delete;
};
