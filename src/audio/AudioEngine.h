#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

// The audio engine: the device and what plays through it.
class AudioEngine
{
public:
    AudioEngine() = default;
    ~AudioEngine();

    // Opens the audio device (1 input, 2 outputs by default). A failure is
    // kept as the last device error and logged, never thrown.
    void start();

    juce::AudioDeviceManager& getDeviceManager()   { return deviceManager; }
    juce::String getLastDeviceError() const        { return lastDeviceError; }

private:
    juce::AudioDeviceManager deviceManager;
    juce::String lastDeviceError;
    bool started = false;

    JUCE_DECLARE_NON_COPYABLE (AudioEngine)
};
