/*
 * Passes timer ticks and updates to the target while holding a lock that cut() also takes.
 */
#include "fxplugin/FxMessageLink.h"

FxMessageLink::FxMessageLink (Target& t)
    : target (&t)
{
}

FxMessageLink::~FxMessageLink()
{
    stopTimer();
    cancelPendingUpdate();
}

void FxMessageLink::runPendingUpdate()
{
    // The update runs even if none was pending; cancelling first keeps a queued one from running
    // again.
    cancelPendingUpdate();
    handleAsyncUpdate();
}

void FxMessageLink::cut()
{
    {
        const juce::ScopedLock sl (callLock);
        target = nullptr;
    }

    // From any thread; a timer call already past its check finds no target.
    stopTimer();
}

void FxMessageLink::timerCallback()
{
    const juce::ScopedLock sl (callLock);

    if (target != nullptr)
        target->timerTick();
}

void FxMessageLink::handleAsyncUpdate()
{
    const juce::ScopedLock sl (callLock);

    if (target != nullptr)
        target->asyncUpdate();
}
