#pragma once

#include "app/TimerRate.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>

// A timer for a view that ticks on the vertical blanks of the window its
// component shows on: the window wakes for those anyway, so the ticks add no
// wake-ups of their own. Each tick falls on the first blank at or after it is
// due, which keeps the rate on average. Off a window it runs as a plain timer.
// While it rides the blanks, a check once a second finds a window that went
// away without the component hearing of it. Message thread only.
class FrameTimer : private juce::ComponentPeer::VBlankListener,
                   private juce::ComponentListener,
                   private juce::Timer
{
public:
    FrameTimer (juce::Component& owner, std::function<void()> onTick);
    ~FrameTimer() override;

    void startTimer (int intervalMs);
    void startTimerHz (int hz)                       { startTimer (hz > 0 ? juce::jmax (1, 1000 / hz) : 0); }
    void stopTimer()                                 { startTimer (0); }
    bool isTimerRunning() const noexcept             { return interval > 0; }
    int getTimerInterval() const noexcept            { return interval; }

    // Whether the ticks come from the window's blanks now.
    bool isOnBlanks() const noexcept                 { return peer != nullptr; }

private:
    void onVBlank() override;
    void timerCallback() override;
    void componentParentHierarchyChanged (juce::Component&) override   { attach(); }

    void attach();
    void detach();

    static constexpr int checkIntervalMs = 1000;

    juce::Component& owner;
    std::function<void()> onTick;
    juce::ComponentPeer* peer = nullptr;
    int interval = 0;
    double dueMs = 0.0;

    JUCE_DECLARE_NON_COPYABLE (FrameTimer)
};

inline void keepTimerAt (FrameTimer& timer, int hz)   { keepRateOf (timer, hz); }
