#include "fxplugin/FxSceneQueue.h"

bool FxSceneQueue::request (int scene) noexcept
{
    const juce::SpinLock::ScopedLockType sl (lock);

    if (scene == lastSeen)
        return false;

    lastSeen = scene;
    const auto serial = requested.load() + 1;

    if (count == capacity)
        entries[(size_t) ((readIndex + count - 1) % capacity)] = { scene, serial };
    else
        entries[(size_t) ((readIndex + count++) % capacity)] = { scene, serial };

    requested.store (serial);
    return true;
}

void FxSceneQueue::noteShown (int scene) noexcept
{
    const juce::SpinLock::ScopedLockType sl (lock);
    lastSeen = scene;
}

int FxSceneQueue::next() noexcept
{
    const juce::SpinLock::ScopedLockType sl (lock);

    if (count == 0)
        return -1;

    const auto entry = entries[(size_t) readIndex];
    readIndex = (readIndex + 1) % capacity;
    --count;
    taken = entry.serial;
    return entry.scene;
}

void FxSceneQueue::markApplied() noexcept
{
    const juce::SpinLock::ScopedLockType sl (lock);

    if (taken > applied.load())
        applied.store (taken);
}
