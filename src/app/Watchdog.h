#pragma once

#include <juce_events/juce_events.h>
#include <atomic>

// Notices when the message thread stops running its queue: a timer on the
// message thread beats every 500 ms, and a low-priority thread looks at the
// beat once a second. After 2 s it posts wake-ups, after 10 s it writes one
// hang report, and when the beat comes back it logs the recovery.
class Watchdog : private juce::Thread,
                 private juce::Timer
{
public:
    static constexpr int heartbeatPeriodMs = 500;
    static constexpr int wakeUpPeriodMs = 1000;
    static constexpr juce::uint32 sleepGapMs = 5000;
    static constexpr juce::uint32 stallMs = 2000;
    static constexpr juce::uint32 hangMs = 10000;
    static constexpr int stopTimeoutMs = 3000;

    // Message thread: starts the beat and the thread.
    Watchdog();
    ~Watchdog() override;

    void beat() noexcept   { heartbeat.store (juce::Time::getMillisecondCounter()); }

    // What one pass of the loop decides, kept apart from the thread so the
    // timing can be checked without waiting for it.
    struct LoopState
    {
        juce::uint32 previousPass = 0;
        juce::uint32 hungHeartbeat = 0;
        // The beat at which a stall was first seen while the message thread
        // sat waiting for events (the queue, not a handler, stood still); 0 = none.
        juce::uint32 stallStart = 0;
        bool hung = false;
        int wakeUps = 0;
    };

    struct Pass
    {
        bool heartbeatReset = false;   // the watchdog itself was asleep
        bool postWakeUp = false;
        int recoveredAfterSeconds = -1;
        int stallEndedAfterSeconds = -1;
        int stallWakeUps = 0;
        bool reportHang = false;
        int hangSeconds = 0;
    };

    // messageThreadWaiting: the message thread waits for events in the
    // system (it would answer), looked at only while the beat is late.
    static Pass decide (LoopState& state, juce::uint32 now, juce::uint32& heartbeat, bool debuggerAttached,
                        bool messageThreadWaiting = false) noexcept;

    // True when the thread (a kernel thread id of this process) is blocked
    // in one of the calls an event loop waits in.
    static bool isWaitingForEvents (int threadId);

private:
    void run() override;
    void timerCallback() override   { beat(); }

    std::atomic<juce::uint32> heartbeat;
    const int messageThreadId;

    JUCE_DECLARE_NON_COPYABLE (Watchdog)
};
