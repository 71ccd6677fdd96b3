// The main window: built hidden, sized by its UI scale, and its start-up
// chain ending quietly when the window is gone.

#include "app/ProfileStore.h"
#include "app/UiSettings.h"
#include "support/TestSupport.h"
#include "ui/MainComponent.h"
#include "ui/MainWindow.h"

#include <gtest/gtest.h>
#include <X11/Xlib.h>

using namespace testsupport;

namespace
{
class MainWindowGui : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // JUCE installs its tolerant X error handler only in a real application.
        XSetErrorHandler ([] (Display*, XErrorEvent*) { return 0; });

        // A window manager would have made these atoms; JUCE only looks them up.
        if (auto* display = XOpenDisplay (nullptr))
        {
            for (auto* name : { "WM_PROTOCOLS", "WM_DELETE_WINDOW", "WM_TAKE_FOCUS" })
                XInternAtom (display, name, False);
            XSync (display, False);
            XCloseDisplay (display);
        }
    }

    TempFolder home;
    ScopedEnv homeEnv { "HOME", home.get().getFullPathName() };
    ScopedEnv configEnv { "XDG_CONFIG_HOME", (home / ".config").getFullPathName() };
};
}

TEST_F (MainWindowGui, ScaleFromTheSettingsIsLimitedToTheDisplay)
{
    UiSettings::setScale (2.0f);   // stored as 1.75 at most
    EXPECT_FLOAT_EQ (UiSettings::getScale(), 1.75f);

    MainWindow window;
    EXPECT_FALSE (window.isVisible());

    const auto limit = juce::jmin (1.75f, defaultUiScaleFor (580, 640));
    EXPECT_FLOAT_EQ (window.getUiScale(), limit);
    EXPECT_EQ (window.getWidth(), juce::roundToInt (580 * limit));
    EXPECT_EQ (window.getHeight(), juce::roundToInt (640 * limit) + MainWindow::titleBarHeight);

    window.applyUiScale (0.5f, true);
    EXPECT_FLOAT_EQ (window.getUiScale(), 0.75f);
    EXPECT_FLOAT_EQ (UiSettings::getScale(), 0.75f);
    EXPECT_EQ (window.getHeight(), 480 + MainWindow::titleBarHeight);
}

TEST_F (MainWindowGui, StartupChainShowsTheWindowAndCallsTheContinuationOnce)
{
    MainWindow window;
    int calls = 0;
    window.beginStartup ([&] { ++calls; });

    ASSERT_TRUE (pumpUntil ([&] { return calls > 0; }, 10000));
    EXPECT_TRUE (window.isVisible());
    EXPECT_FALSE (window.getMainComponent()->isDeferredStartPending());

    // A second arming finds the start done and runs nothing.
    window.beginStartup ([&] { ++calls; });
    pump (300);
    EXPECT_EQ (calls, 1);
}

TEST_F (MainWindowGui, AWindowClosedBeforeItsStartupNeverRunsTheContinuation)
{
    bool called = false;
    {
        auto window = std::make_unique<MainWindow>();
        window->beginStartup ([&] { called = true; });
    }
    pump (500);
    EXPECT_FALSE (called);
}
