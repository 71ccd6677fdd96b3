#include "fxplugin/FxHandOver.h"

FxHandOver::FxHandOver (std::function<void()> wakeMessageThread)
    : wake (std::move (wakeMessageThread))
{
}

bool FxHandOver::waitFor (const std::function<bool()>& done, int timeoutMs)
{
    if (stalled.load() && ! done())
        return false;

    return wait (done, timeoutMs, true);
}

bool FxHandOver::waitEach (const std::function<bool()>& done, int timeoutMs)
{
    return wait (done, timeoutMs, false);
}

bool FxHandOver::wait (const std::function<bool()>& done, int timeoutMs, bool stallOnTimeout)
{
    if (done())
        return true;

    if (juce::MessageManager::getInstanceWithoutCreating() == nullptr)
        return false;

    wake();
    const auto start = juce::Time::getMillisecondCounter();

    while (! done())
    {
        if (juce::Time::getMillisecondCounter() - start > (juce::uint32) timeoutMs)
        {
            if (stallOnTimeout)
                stalled.store (true);

            return false;
        }

        // Short slices: several threads may wait at once on one event.
        event.wait (10);
    }

    return true;
}

void FxHandOver::ran()
{
    stalled.store (false);
    event.signal();
}
