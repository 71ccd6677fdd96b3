/*
 * Calls a function at an interval, driven by a window's vertical blanks or, without a window, by a
 * plain timer. startTimer() sets the due time and attach() picks the source, again whenever the
 * parent hierarchy changes or the periodic check finds another window. The owner must outlive this
 * object, which removes itself as its listener on destruction.
 */
#include "ui/FrameTimer.h"

FrameTimer::FrameTimer (juce::Component& c, std::function<void()> tick)
    : owner (c), onTick (std::move (tick))
{
    owner.addComponentListener (this);
}

FrameTimer::~FrameTimer()
{
    juce::Timer::stopTimer();
    detach();
    owner.removeComponentListener (this);
}

void FrameTimer::startTimer (int intervalMs)
{
    interval = juce::jmax (0, intervalMs);
    dueMs = juce::Time::getMillisecondCounterHiRes() + interval;
    attach();
}

void FrameTimer::attach()
{
    auto* now = interval > 0 ? owner.getPeer() : nullptr;

    if (now != peer || (peer != nullptr && ! juce::ComponentPeer::isValidPeer (peer)))
    {
        detach();

        if (now != nullptr)
            now->addVBlankListener (this);

        peer = now;
    }

    if (interval <= 0)
        juce::Timer::stopTimer();
    else if (const auto wanted = peer != nullptr ? checkIntervalMs : interval; juce::Timer::getTimerInterval() != wanted
                                                                              || ! juce::Timer::isTimerRunning())
        juce::Timer::startTimer (wanted);
}

void FrameTimer::detach()
{
    // The window may be gone already, so the pointer is tested before it is used.
    if (peer != nullptr && juce::ComponentPeer::isValidPeer (peer))
        peer->removeVBlankListener (this);

    peer = nullptr;
}

void FrameTimer::onVBlank()
{
    const auto now = juce::Time::getMillisecondCounterHiRes();

    if (interval <= 0 || now < dueMs)
        return;

    // A tick late by more than a period (a stall) starts the count again
    // rather than catching up in a burst.
    dueMs = now - dueMs >= interval ? now + interval : dueMs + interval;
    // Called after the next due time is set, so a startTimer() inside the tick is not overwritten.
    onTick();
}

void FrameTimer::timerCallback()
{
    if (peer != nullptr)
    {
        // The check: still on the window it rides?
        if (! juce::ComponentPeer::isValidPeer (peer) || owner.getPeer() != peer)
            attach();

        return;
    }

    attach();

    if (peer == nullptr)
        onTick();
}
