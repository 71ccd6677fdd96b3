#pragma once

#include "platform/WindowManager.h"
#include "ui/StrumhallLookAndFeel.h"
#include "support/BareDisplay.h"
#include "support/TestSupport.h"
#include "support/XWindowTree.h"

#include <functional>

#include <gtest/gtest.h>

// A GUI test on the bare display with the application's look-and-feel as the default.
class LookAndFeelGuiTest : public testing::Test
{
protected:
    static void SetUpTestSuite() { prepareBareDisplay(); }
    void SetUp() override        { juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel); }
    void TearDown() override     { juce::LookAndFeel::setDefaultLookAndFeel (nullptr); }

    StrumhallLookAndFeel lookAndFeel;
};

// A test under the window manager the test command starts (skipped without
// one), with a temporary home so the windows' settings go nowhere real.
class WindowManagerGuiTest : public LookAndFeelGuiTest
{
protected:
    void SetUp() override
    {
        LookAndFeelGuiTest::SetUp();
        if (! WindowManager::isRunning())
            GTEST_SKIP() << "no window manager runs on this display (the test command starts openbox for these tests)";
    }

    // Shown, taken by the window manager and focused, so its title bar shows
    // it active. (What the test waits on asks the X server through a
    // connection of its own: JUCE's would leave its events unread.)
    static void shown (juce::TopLevelWindow& window)
    {
        window.setVisible (true);
        ASSERT_TRUE (activated (window, [&window] { window.toFront (true); }));
        testsupport::pump (200);
    }

    // Makes the request (to bring the window to the front) and waits on what
    // the window manager reports: until it manages the window, shows it and
    // names it the active window, and JUCE has seen the focus arrive. While
    // that has not happened the request is made again every 2 s: the window
    // manager can lose one that meets a window it is still minimising or
    // focusing. isDone adds what the window itself must have
    // seen. The deadline only ends a test whose window manager never acts.
    static ::testing::AssertionResult activated (juce::TopLevelWindow& window, const std::function<void()>& request,
                                                  const std::function<bool()>& isDone = [] { return true; })
    {
        const auto start = juce::Time::getMillisecondCounter();
        auto requested = start;
        int requests = 1;
        bool shownByIt = false, activeByIt = false;
        request();

        while (juce::Time::getMillisecondCounter() - start < 120000)
        {
            testsupport::pump (20);
            auto* peer = window.getPeer();
            const auto native = peer != nullptr ? (unsigned long) peer->getNativeHandle() : 0ul;
            shownByIt = native != 0 && WindowManager::isManaged (window) && ! WindowManager::isMarkedHidden (window);
            activeByIt = shownByIt && xwindows::activeWindow() == native;

            if (activeByIt && window.isActiveWindow() && isDone())
                return ::testing::AssertionSuccess();

            const auto now = juce::Time::getMillisecondCounter();

            if (now - requested > 2000)
            {
                request();
                requested = now;
                ++requests;
            }
        }

        return ::testing::AssertionFailure() << "after " << requests << " requests: shown by the window manager " << shownByIt
                                             << ", active by it " << activeByIt << ", active for JUCE " << window.isActiveWindow()
                                             << ", done " << isDone();
    }

    static void between()   { testsupport::pump (25); }

    // A point of the title bar, from the window's top-left corner on screen.
    static juce::Point<int> titleBarPoint (juce::Component& window, int x = 120)
    {
        return window.getScreenPosition() + juce::Point<int> (x, 16);
    }

    static juce::Point<int> centreOf (juce::Component& c)   { return c.getScreenBounds().getCentre(); }

    testsupport::TempFolder home;
    testsupport::ScopedEnv homeEnv { "HOME", home.get().getFullPathName() };
    testsupport::ScopedEnv configEnv { "XDG_CONFIG_HOME", (home / ".config").getFullPathName() };
};
