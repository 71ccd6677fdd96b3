#pragma once

#include <juce_events/juce_events.h>

// How the message thread calls one Tonmarr FX instance back: its timer, its
// asynchronous update and its change messages. They live in this object,
// apart from the processor and counted by reference, so that a processor the
// DAW destroys on another thread never waits for the message thread: cut()
// ends every call into the processor (waiting only for one of its own
// callbacks already under way), and the link itself is let go on the
// message thread, where its timer and updates belong.
//
// Threads: trigger() and cut() from any thread; everything else on the
// message thread.
class FxMessageLink : public juce::ReferenceCountedObject,
                      private juce::Timer,
                      private juce::AsyncUpdater
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<FxMessageLink>;

    // What the link calls, on the message thread, until it is cut.
    struct Target
    {
        virtual ~Target() = default;
        virtual void timerTick() = 0;
        virtual void asyncUpdate() = 0;
    };

    explicit FxMessageLink (Target& target);
    ~FxMessageLink() override;

    void start (int intervalMs)                       { startTimer (intervalMs); }

    // Any thread: the target's asynchronous update runs soon.
    void trigger()                                    { triggerAsyncUpdate(); }
    // Message thread: runs a pending update now.
    void runPendingUpdate();

    juce::ChangeBroadcaster& getChanges() noexcept    { return changes; }

    // Any thread: after it returns, nothing reaches the target any more.
    void cut();

private:
    void timerCallback() override;
    void handleAsyncUpdate() override;

    juce::CriticalSection callLock;
    Target* target;
    juce::ChangeBroadcaster changes;

    JUCE_DECLARE_NON_COPYABLE (FxMessageLink)
};
