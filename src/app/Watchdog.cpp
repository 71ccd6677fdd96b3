#include "app/Watchdog.h"
#include "app/Diagnostics.h"

Watchdog::Watchdog()
    : juce::Thread ("TonmarrWatchdog"),   // pthread names hold 15 characters
      heartbeat (juce::Time::getMillisecondCounter())
{
    startTimer (heartbeatPeriodMs);
    startThread (juce::Thread::Priority::low);
}

Watchdog::~Watchdog()
{
    stopTimer();
    stopThread (stopTimeoutMs);
}

Watchdog::Pass Watchdog::decide (LoopState& state, juce::uint32 now, juce::uint32& beatTime, bool debuggerAttached) noexcept
{
    Pass pass;

    // A long gap since the last pass means the machine slept, not the UI.
    if (state.previousPass != 0 && now - state.previousPass > sleepGapMs)
    {
        beatTime = now;
        pass.heartbeatReset = true;
    }

    state.previousPass = now;
    const auto age = now - beatTime;

    if (age >= stallMs && ! state.hung)
    {
        ++state.wakeUps;
        pass.postWakeUp = true;
    }
    else
    {
        state.wakeUps = 0;
    }

    if (state.hung && beatTime != state.hungHeartbeat && age < stallMs)
    {
        pass.recoveredAfterSeconds = (int) ((now - state.hungHeartbeat) / 1000);
        state.hung = false;
        state.wakeUps = 0;
    }

    if (age >= hangMs && ! state.hung && ! debuggerAttached)
    {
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
        const auto pass = decide (loop, now, beatTime, juce::juce_isRunningUnderDebugger());

        if (pass.heartbeatReset)
        {
            auto expected = before;   // a beat meanwhile wins
            heartbeat.compare_exchange_strong (expected, beatTime);
        }

        if (pass.postWakeUp)
            juce::MessageManager::callAsync ([] {});

        if (pass.recoveredAfterSeconds >= 0)
        {
            Diagnostics::forgetPendingReport();
            const auto line = "Stopped responding for about " + juce::String (pass.recoveredAfterSeconds)
                            + " s, then recovered (hang report saved)";
            juce::MessageManager::callAsync ([line] { Diagnostics::log (line); });
        }

        if (pass.reportHang)
        {
            Diagnostics::captureMessageThreadStack();
            Diagnostics::setHangFacts (true, pass.hangSeconds);
            Diagnostics::writeFailureReport (nullptr, nullptr);
            Diagnostics::setHangFacts (false, 0);
        }
    }
}
