// The view timer that rides its window's vertical blanks: it ticks on a
// window and off one, follows its component onto a window and off it again
// (a window that goes away without telling the component included), and
// stops when stopped.

#include "ui/FrameTimer.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace
{
    struct Ticking
    {
        juce::Component view;
        int ticks = 0;
        FrameTimer timer { view, [this] { ++ticks; } };

        // Whether n more ticks come within the deadline.
        bool ticksAgain (int n = 3)
        {
            const auto until = ticks + n;
            return testsupport::pumpUntil ([&] { return ticks >= until; }, 10000);
        }
    };

    struct Window
    {
        juce::Component window;

        explicit Window (juce::Component& content)
        {
            window.setBounds (100, 100, 200, 100);
            content.setBounds (window.getLocalBounds());
            window.addAndMakeVisible (content);
            window.addToDesktop (0);
            window.setVisible (true);
        }
    };
}

TEST (FrameTimerGui, TicksOnAWindowAndOffOne)
{
    Ticking t;
    t.timer.startTimerHz (30);
    EXPECT_TRUE (t.timer.isTimerRunning());
    EXPECT_EQ (t.timer.getTimerInterval(), 33);
    EXPECT_FALSE (t.timer.isOnBlanks());
    EXPECT_TRUE (t.ticksAgain());

    {
        Window window (t.view);
        EXPECT_TRUE (t.timer.isOnBlanks());
        EXPECT_TRUE (t.ticksAgain());

        // Taken out of its window, it runs on its own again.
        window.window.removeChildComponent (&t.view);
        EXPECT_FALSE (t.timer.isOnBlanks());
        EXPECT_TRUE (t.ticksAgain());

        window.window.addAndMakeVisible (t.view);
        EXPECT_TRUE (t.timer.isOnBlanks());
        EXPECT_TRUE (t.ticksAgain());

        // The window goes off the desktop; the content hears nothing of it.
        window.window.removeFromDesktop();
        EXPECT_TRUE (t.ticksAgain());
        EXPECT_FALSE (t.timer.isOnBlanks());
    }

    EXPECT_TRUE (t.ticksAgain());
}

TEST (FrameTimerGui, StopsWhenStoppedAndStartsOnAWindow)
{
    Ticking t;
    Window window (t.view);

    // Not started, it does not tick on the window's blanks either.
    testsupport::pump (200);
    EXPECT_EQ (t.ticks, 0);
    EXPECT_FALSE (t.timer.isOnBlanks());

    t.timer.startTimer (20);
    EXPECT_TRUE (t.timer.isOnBlanks());
    EXPECT_TRUE (t.ticksAgain());

    t.timer.stopTimer();
    EXPECT_FALSE (t.timer.isTimerRunning());
    const auto stoppedAt = t.ticks;
    testsupport::pump (300);
    EXPECT_EQ (t.ticks, stoppedAt);
}

TEST (FrameTimerGui, KeepsTheRateOnAverage)
{
    Ticking t;
    Window window (t.view);
    t.timer.startTimerHz (10);
    ASSERT_TRUE (t.ticksAgain (1));

    // Ten ticks at 10 Hz take about a second: never much less, whatever the
    // rate of the display's blanks (a loaded machine can only make it longer).
    const auto start = juce::Time::getMillisecondCounterHiRes();
    ASSERT_TRUE (t.ticksAgain (10));
    EXPECT_GE (juce::Time::getMillisecondCounterHiRes() - start, 900.0);
}
