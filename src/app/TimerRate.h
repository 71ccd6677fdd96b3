#pragma once

#include <juce_events/juce_events.h>

// Runs a timer at the given rate: a timer that runs at it already is left
// alone (starting it again would put off its next call), and 0 stops it.
// For views that poll fast while what they show moves and slowly, or not at
// all, while it stands still. Any timer with juce::Timer's calls will do.
template <typename TimerType>
void keepRateOf (TimerType& timer, int hz)
{
    if (hz <= 0)
    {
        timer.stopTimer();
        return;
    }

    const int interval = juce::jmax (1, 1000 / hz);

    if (! timer.isTimerRunning() || timer.getTimerInterval() != interval)
        timer.startTimer (interval);
}

inline void keepTimerAt (juce::Timer& timer, int hz)   { keepRateOf (timer, hz); }
