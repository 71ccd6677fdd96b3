/*
 * Polls a condition until it holds or time runs out, and remembers a timeout so that later waits
 * fail at once.
 */
#include "fxplugin/FxHandOver.h"

FxHandOver::FxHandOver (std::function<void()> wakeMessageThread)
    : wake (std::move (wakeMessageThread))
{
}

bool FxHandOver::waitFor (const std::function<bool()>& done, int timeoutMs)
{
    // Checked before the stalled flag, so work already done counts even then.
    if (done())
        return true;

    if (stalled.load())
        return false;

    if (juce::MessageManager::getInstanceWithoutCreating() == nullptr)
        return false;

    wake();
    const auto start = juce::Time::getMillisecondCounter();

    while (! done())
    {
        // Unsigned subtraction stays right when the millisecond counter wraps.
        if (juce::Time::getMillisecondCounter() - start > (juce::uint32) timeoutMs)
        {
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
