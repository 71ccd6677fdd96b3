// The main window: built hidden, sized by its UI scale, and its start-up
// chain ending quietly when the window is gone.

#include "app/ProfileStore.h"
#include "app/UiSettings.h"
#include "support/BareDisplay.h"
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
    static void SetUpTestSuite()   { prepareBareDisplay(); }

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

    // The base size is the main component's unscaled size.
    auto* content = window.getContentComponent();
    ASSERT_NE (content, nullptr);
    const auto baseWidth = content->getWidth(), baseHeight = content->getHeight();
    const auto limit = juce::jmin (1.75f, defaultUiScaleFor (baseWidth, baseHeight));
    EXPECT_FLOAT_EQ (window.getUiScale(), limit);
    EXPECT_EQ (window.getWidth(), juce::roundToInt (baseWidth * limit));
    EXPECT_EQ (window.getHeight(), juce::roundToInt (baseHeight * limit) + MainWindow::titleBarHeight);

    window.applyUiScale (0.5f, true);
    EXPECT_FLOAT_EQ (window.getUiScale(), 0.75f);
    EXPECT_FLOAT_EQ (UiSettings::getScale(), 0.75f);
    EXPECT_EQ (window.getHeight(), juce::roundToInt (baseHeight * 0.75f) + MainWindow::titleBarHeight);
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
