#pragma once

#include <juce_events/juce_events.h>
#include <atomic>
#include <functional>

// The wait of a DAW thread for work that Tonmarr FX does on its message
// thread (preparing the hosted chain, restoring or building a state,
// switching a scene). The waiter wakes the message thread's update through
// the given function and waits, at most a given time, until a condition
// holds; the message thread calls ran() after each of its updates.
//
// A message thread that let one wait run out is taken as stuck: no thread
// waits again until it has run, so a stuck message thread costs one delay,
// not one per block. Any thread but the message thread waits; ran() is the
// message thread's.
class FxHandOver
{
public:
    explicit FxHandOver (std::function<void()> wakeMessageThread);

    // True when done() holds, at once or within timeoutMs.
    bool waitFor (const std::function<bool()>& done, int timeoutMs);
    void ran();

private:
    std::function<void()> wake;
    juce::WaitableEvent event;
    std::atomic<bool> stalled { false };

    JUCE_DECLARE_NON_COPYABLE (FxHandOver)
};
