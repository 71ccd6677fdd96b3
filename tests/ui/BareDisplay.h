#pragma once

#include "platform/WindowManager.h"
#include "ui/StrumhallLookAndFeel.h"
#include "support/BareDisplay.h"
#include "support/TestSupport.h"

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
        window.toFront (true);
        ASSERT_TRUE (testsupport::pumpUntil ([&] { return WindowManager::isManaged (window) && ! WindowManager::isMarkedHidden (window)
                                                          && window.isActiveWindow(); }, 10000));
        testsupport::pump (200);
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
