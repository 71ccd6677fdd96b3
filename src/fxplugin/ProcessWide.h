#pragma once

#include <juce_core/juce_core.h>
#include <memory>

// The one object of type T that every Tonmarr FX instance of the DAW process
// shares: made on first request, kept alive by the instances that hold it,
// and made afresh once the last holder has let go. Any thread.
template <typename T>
std::shared_ptr<T> getProcessWide()
{
    static juce::SpinLock lock;
    static std::weak_ptr<T> current;

    const juce::SpinLock::ScopedLockType sl (lock);

    if (auto existing = current.lock())
        return existing;

    auto made = std::make_shared<T>();
    current = made;
    return made;
}
