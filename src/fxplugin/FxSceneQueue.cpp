#include "fxplugin/FxSceneQueue.h"

bool FxSceneQueue::request (int scene) noexcept
{
    if (lastSeen.exchange (scene) == scene)
        return false;

    const auto serial = requested.fetch_add (1) + 1;
    auto& entry = entries[(size_t) (serial % capacity)];
    entry.serial.store (0);
    entry.scene.store (scene);
    entry.serial.store (serial);
    return true;
}

void FxSceneQueue::noteShown (int scene) noexcept
{
    lastSeen.store (scene);
}

int FxSceneQueue::next() noexcept
{
    for (;;)
    {
        auto wanted = taken + 1;
        const auto newest = requested.load();

        if (wanted > newest)
            return -1;

        // Requests the queue could not hold gave way to newer ones.
        if (newest - wanted >= (juce::uint32) capacity)
            wanted = newest - (juce::uint32) capacity + 1;

        auto& entry = entries[(size_t) (wanted % capacity)];

        if (entry.serial.load() != wanted)
        {
            // Still being written: it comes at the next call. Overwritten by
            // a newer request: look again from the newest.
            if (requested.load() - wanted < (juce::uint32) capacity)
                return -1;

            continue;
        }

        const auto scene = entry.scene.load();

        if (entry.serial.load() != wanted)
            continue;

        taken = wanted;
        return scene;
    }
}

void FxSceneQueue::markApplied() noexcept
{
    if (taken > applied.load())
        applied.store (taken);
}
