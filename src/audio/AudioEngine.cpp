#include "audio/AudioEngine.h"
#include "app/Diagnostics.h"

AudioEngine::~AudioEngine()
{
    deviceManager.closeAudioDevice();
}

void AudioEngine::start()
{
    if (std::exchange (started, true))
        return;

    lastDeviceError = deviceManager.initialiseWithDefaultDevices (1, 2);
    if (lastDeviceError.isNotEmpty())
        Diagnostics::log ("Audio device could not be opened: " + lastDeviceError);
}
