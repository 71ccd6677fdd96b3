/*
 * Checks once a second how old the message thread's last beat is, and answers a late one with
 * wake-up messages, log lines or a hang report. run() reads the clock and the beat, asks
 * isWaitingForEvents() about the message thread when the beat is late, and carries out the Pass
 * that decide() returns. What decide() must remember between passes stays in run()'s own
 * LoopState; the two threads meet in the atomic heartbeat.
 */
#include "app/Watchdog.h"
#include "app/Diagnostics.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

// Must be constructed on the message thread, since the id taken here is the one inspected later.
// The heartbeat starts at the current time, so the first pass finds no overdue beat.
Watchdog::Watchdog()
    : juce::Thread ("TonmarrWatchdog"),   // pthread names hold 15 characters
      heartbeat (juce::Time::getMillisecondCounter()),
      messageThreadId ((int) ::syscall (SYS_gettid))
{
    startTimer (heartbeatPeriodMs);
    startThread (juce::Thread::Priority::low);
}

Watchdog::~Watchdog()
{
    stopTimer();
    // The thread has to end before the members it reads are destroyed; stopThread() also wakes it
    // from its wait.
    stopThread (stopTimeoutMs);
}

bool Watchdog::isWaitingForEvents (int threadId)
{
    // The first field is the number of the system call the thread is blocked in.
    char path[64];
    std::snprintf (path, sizeof (path), "/proc/self/task/%d/syscall", threadId);
    const int fd = ::open (path, O_RDONLY | O_CLOEXEC);

    if (fd < 0)
        return false;

    char text[32] {};
    const auto got = ::read (fd, text, sizeof (text) - 1);
    ::close (fd);

    if (got <= 0 || text[0] < '0' || text[0] > '9')
        return false;   // running, or not in a system call

    // Parsing stops at the first blank: "7 0x..." gives 7, which is poll on x86-64.
    const long call = std::strtol (text, nullptr, 10);

    // Some architectures, arm64 among them, lack the older calls, hence the guards.
    for (const long waiting : {
#ifdef SYS_poll
             (long) SYS_poll,
#endif
#ifdef SYS_select
             (long) SYS_select,
#endif
#ifdef SYS_epoll_wait
             (long) SYS_epoll_wait,
#endif
             (long) SYS_ppoll, (long) SYS_pselect6, (long) SYS_epoll_pwait })
        if (call == waiting)
            return true;

    return false;
}

Watchdog::Pass Watchdog::decide (LoopState& state, juce::uint32 now, juce::uint32& beatTime, bool debuggerAttached,
                                 bool messageThreadWaiting) noexcept
{
    Pass pass;

    // A long gap since the last pass means the machine slept, not the UI.
    if (state.previousPass != 0 && now - state.previousPass > sleepGapMs)
    {
        // Makes the age below 0, so time spent suspended does not count as a hang.
        beatTime = now;
        pass.heartbeatReset = true;
    }

    state.previousPass = now;
    const auto age = now - beatTime;

    if (age >= stallMs && ! state.hung)
    {
        ++state.wakeUps;
        pass.postWakeUp = true;

        if (messageThreadWaiting && state.stallStart == 0)
            state.stallStart = beatTime;
    }
    else if (state.stallStart == 0)
    {
        state.wakeUps = 0;
    }

    if (state.hung && beatTime != state.hungHeartbeat && age < stallMs)
    {
        pass.recoveredAfterSeconds = (int) ((now - state.hungHeartbeat) / 1000);
        state.hung = false;
        state.stallStart = 0;
        state.wakeUps = 0;
    }

    // The queue ran again after a stall the wake-ups were meant for.
    if (state.stallStart != 0 && beatTime != state.stallStart)
    {
        // With the last beat at 10000, wake-ups at 12000 and 13000 and a new beat seen at 14000,
        // this reports 4 s and 2 wake-ups. A recovery from a hang has already cleared stallStart,
        // so it is not reported twice.
        pass.stallEndedAfterSeconds = (int) ((now - state.stallStart) / 1000);
        pass.stallWakeUps = state.wakeUps;
        state.stallStart = 0;
        state.wakeUps = 0;
    }

    if (age >= hangMs && ! state.hung && ! debuggerAttached)
    {
        // Allows one report per hang and ends the wake-ups until a new beat arrives.
        state.hung = true;
        state.hungHeartbeat = beatTime;
        pass.reportHang = true;
        pass.hangSeconds = (int) (age / 1000);
    }

    return pass;
}

void Watchdog::run()
{
    LoopState loop;

    while (! threadShouldExit())
    {
        wait (wakeUpPeriodMs);
        if (threadShouldExit())
            break;

        Diagnostics::refreshTimeOffset();

        const auto now = juce::Time::getMillisecondCounter();
        auto beatTime = heartbeat.load();
        const auto before = beatTime;
        const bool waiting = now - beatTime >= stallMs && isWaitingForEvents (messageThreadId);
        const auto pass = decide (loop, now, beatTime, juce::juce_isRunningUnderDebugger(), waiting);

        if (pass.heartbeatReset)
        {
            auto expected = before;   // a beat meanwhile wins
            heartbeat.compare_exchange_strong (expected, beatTime);
        }

        // The message does nothing itself; posting it gives a blocked event loop a reason to
        // return.
        if (pass.postWakeUp)
            juce::MessageManager::callAsync ([] {});

        if (pass.recoveredAfterSeconds >= 0)
        {
            Diagnostics::forgetPendingReport();
            const auto line = "Stopped responding for about " + juce::String (pass.recoveredAfterSeconds)
                            + " s, then recovered (hang report saved)";
            juce::MessageManager::callAsync ([line] { Diagnostics::log (line); });
        }

        if (pass.stallEndedAfterSeconds >= 0)
        {
            const auto line = "Message queue stalled for about " + juce::String (pass.stallEndedAfterSeconds)
                            + " s while the UI was idle; the watchdog woke it (" + juce::String (pass.stallWakeUps)
                            + " wake-up(s))";
            juce::MessageManager::callAsync ([line] { Diagnostics::log (line); });
        }

        if (pass.reportHang)
        {
            // Runs on this thread, because the message thread cannot report its own hang.
            Diagnostics::captureMessageThreadStack();
            Diagnostics::setHangFacts (true, pass.hangSeconds);
            Diagnostics::writeFailureReport (nullptr, nullptr);
            Diagnostics::setHangFacts (false, 0);
        }
    }
}
