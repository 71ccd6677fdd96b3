/*
 * Hands a JACK device type, scanned on a background thread, to the device manager through a
 * future. createAudioDeviceTypes waits for that scan and puts the wrapped result in place of the
 * type with the same name.
 */
#include "audio/EngineDeviceManager.h"

#include <mutex>

namespace
{
    // libjack can deadlock when clients of one process open and close at once.
    std::mutex& jackListingLock()
    {
        static std::mutex lock;
        return lock;
    }
}

EngineDeviceManager::~EngineDeviceManager()
{
    // A listing still running ends before the types go.
    if (jackListing.valid())
        jackListing.wait();
}

void EngineDeviceManager::listJackAhead()
{
    if (listedAhead)
        return;

    // A flag of its own, since get() leaves the future invalid and a later call would otherwise
    // scan again.
    listedAhead = true;
    jackListing = std::async (std::launch::async, []
    {
        std::unique_ptr<juce::AudioIODeviceType> type (juce::AudioIODeviceType::createAudioIODeviceType_JACK());

        if (type != nullptr)
        {
            const std::lock_guard<std::mutex> sl (jackListingLock());
            type->scanForDevices();
        }

        return type;
    });
}

void EngineDeviceManager::endFirstListing() noexcept
{
    // Still null if no scanned type was swapped in.
    if (prescanned != nullptr)
        prescanned->endFirstListing();
}

void EngineDeviceManager::createAudioDeviceTypes (juce::OwnedArray<juce::AudioIODeviceType>& types)
{
    juce::AudioDeviceManager::createAudioDeviceTypes (types);

    // Also true once an earlier call has taken the listing; the plain types then stay.
    if (! jackListing.valid())
        return;

    auto listed = jackListing.get();
    if (listed == nullptr)
        return;

    for (int i = 0; i < types.size(); ++i)
    {
        if (types[i]->getTypeName() == listed->getTypeName())
        {
            auto type = std::make_unique<PrescannedDeviceType> (std::move (listed));
            // Not owning: the array deletes the wrapper.
            prescanned = type.get();
            types.set (i, type.release(), true);
            return;
        }
    }
}
