#pragma once

#include <juce_audio_devices/juce_audio_devices.h>
#include <memory>

// A device type whose first list of devices was made before the device
// manager took it (on another thread, while the window was built). The scans
// the device manager asks for while it opens its first device keep that list;
// from endFirstListing on every scan asks the type again. Everything else is
// the wrapped type's, its change notices included.
class PrescannedDeviceType : public juce::AudioIODeviceType,
                             private juce::AudioIODeviceType::Listener
{
public:
    // The type must have scanned already.
    explicit PrescannedDeviceType (std::unique_ptr<juce::AudioIODeviceType> scannedType);
    ~PrescannedDeviceType() override;

    void endFirstListing() noexcept   { keepFirstList = false; }

    void scanForDevices() override;
    juce::StringArray getDeviceNames (bool wantInputNames) const override;
    int getDefaultDeviceIndex (bool forInput) const override;
    int getIndexOfDevice (juce::AudioIODevice* device, bool asInput) const override;
    bool hasSeparateInputsAndOutputs() const override;
    juce::AudioIODevice* createDevice (const juce::String& outputDeviceName,
                                       const juce::String& inputDeviceName) override;

private:
    void audioDeviceListChanged() override;

    std::unique_ptr<juce::AudioIODeviceType> type;
    bool keepFirstList = true;

    JUCE_DECLARE_NON_COPYABLE (PrescannedDeviceType)
};
