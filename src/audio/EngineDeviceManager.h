#pragma once

#include "audio/PrescannedDeviceType.h"
#include <juce_audio_devices/juce_audio_devices.h>
#include <future>
#include <memory>

// The engine's device manager. Listing the JACK server's ports opens and
// closes a client of its own, and JUCE lists every type twice when it makes
// the types: listJackAhead makes that list once, on a thread of its own,
// before anything of the device manager runs, and the device manager's
// first listing takes it.
class EngineDeviceManager : public juce::AudioDeviceManager
{
public:
    EngineDeviceManager() = default;
    ~EngineDeviceManager() override;

    // Called before the device manager is first used; later calls do nothing.
    void listJackAhead();

    // The first device is set up: from now on every scan asks JACK again.
    void endFirstListing() noexcept;

protected:
    void createAudioDeviceTypes (juce::OwnedArray<juce::AudioIODeviceType>& types) override;

private:
    std::future<std::unique_ptr<juce::AudioIODeviceType>> jackListing;
    PrescannedDeviceType* prescanned = nullptr;
    bool listedAhead = false;

    JUCE_DECLARE_NON_COPYABLE (EngineDeviceManager)
};
