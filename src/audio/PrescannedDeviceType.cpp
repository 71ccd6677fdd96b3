/*
 * Wraps another device type and passes each query and device creation straight to it, holding back
 * only scans. scanForDevices does nothing until endFirstListing clears the flag, so the list the
 * wrapped type made earlier stays in place. The wrapper also listens to the wrapped type and
 * repeats its change notices to its own listeners.
 */
#include "audio/PrescannedDeviceType.h"

// The base class reads the type name before the pointer is moved into the member, since bases are
// initialised first.
PrescannedDeviceType::PrescannedDeviceType (std::unique_ptr<juce::AudioIODeviceType> scannedType)
    : juce::AudioIODeviceType (scannedType->getTypeName()),
      type (std::move (scannedType))
{
    type->addListener (this);
}

PrescannedDeviceType::~PrescannedDeviceType()
{
    type->removeListener (this);
}

void PrescannedDeviceType::scanForDevices()
{
    if (! keepFirstList)
        type->scanForDevices();
}

juce::StringArray PrescannedDeviceType::getDeviceNames (bool wantInputNames) const
{
    return type->getDeviceNames (wantInputNames);
}

int PrescannedDeviceType::getDefaultDeviceIndex (bool forInput) const
{
    return type->getDefaultDeviceIndex (forInput);
}

int PrescannedDeviceType::getIndexOfDevice (juce::AudioIODevice* device, bool asInput) const
{
    return type->getIndexOfDevice (device, asInput);
}

bool PrescannedDeviceType::hasSeparateInputsAndOutputs() const
{
    return type->hasSeparateInputsAndOutputs();
}

juce::AudioIODevice* PrescannedDeviceType::createDevice (const juce::String& outputDeviceName,
                                                         const juce::String& inputDeviceName)
{
    return type->createDevice (outputDeviceName, inputDeviceName);
}

void PrescannedDeviceType::audioDeviceListChanged()
{
    callDeviceChangeListeners();
}
