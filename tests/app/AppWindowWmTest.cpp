// The real program under a window manager (openbox, which the test command
// starts for these tests), handled only through its own title bar as a player
// would: dragged, double-clicked, minimised and closed.

#include "AppProcess.h"
#include "support/TestSupport.h"
#include "support/Xdotool.h"
#include <gtest/gtest.h>

using namespace testsupport;
using namespace apptest;

namespace
{
class AppWindowWm : public testing::Test
{
protected:
    void SetUp() override
    {
        display = openTestDisplay();
        ASSERT_NE (display, nullptr) << "no X display";
        if (! isWindowManagerRunning (display))
            GTEST_SKIP() << "no window manager runs on this display (the test command starts openbox for these tests)";
    }

    void TearDown() override
    {
        closeTestDisplay (display);
    }

    // A point of the title bar, x from the window's left edge (negative: from its right edge).
    juce::Point<int> onTitleBar (XWindow window, int x)
    {
        const auto b = screenBounds (display, window);
        return { x >= 0 ? b.x + x : b.x + b.width + x, b.y + 16 };
    }

    XDisplay* display = nullptr;
    TempFolder home;
};
}

TEST_F (AppWindowWm, TheTitleBarMovesSwitchesTheViewMinimisesAndCloses)
{
    ASSERT_TRUE (markWelcomeCompleted (home.get()));

    AppRun app (home.get(), {});
    const auto window = app.waitForWindow (display);
    ASSERT_NE (window, 0u);
    ASSERT_TRUE (pumpUntil ([&] { return app.logText().contains ("Daily backup checked in "); }, 20000));
    pump (500);

    // Dragged by the title bar, the window follows the pointer.
    const auto start = screenBounds (display, window);
    const auto from = onTitleBar (window, 140);
    ASSERT_TRUE (xdotool::drag (from, from + juce::Point<int> (140, 70), [] { pump (30); }));
    EXPECT_TRUE (pumpUntil ([&] { const auto b = screenBounds (display, window);
                                  return b.x == start.x + 140 && b.y == start.y + 70; }, 30000));

    // A double-click on the title bar switches to the mini view, once.
    ASSERT_TRUE (xdotool::clickAt (onTitleBar (window, 140), 2));
    EXPECT_TRUE (pumpUntil ([&] { return app.logText().contains ("Mini mode"); }, 30000));
    pump (600);
    EXPECT_FALSE (app.logText().contains ("Full view"));

    // Minimised by its button (the third from the right), back when activated.
    ASSERT_TRUE (xdotool::clickAt (onTitleBar (window, -46 * 2 - 23)));
    EXPECT_TRUE (pumpUntil ([&] { return isIconic (display, window); }, 30000));
    ASSERT_TRUE (xdotool::run ({ "windowactivate", juce::String ((juce::int64) window) }));
    EXPECT_TRUE (pumpUntil ([&] { return ! isIconic (display, window); }, 30000));
    pump (300);

    // The close button at the right quits the program in its order.
    ASSERT_TRUE (xdotool::clickAt (onTitleBar (window, -23)));
    ASSERT_TRUE (app.waitForExit (20000)) << "the program did not quit by its close button";
    EXPECT_TRUE (app.exitedCleanly()) << "status " << app.rawStatus();
    EXPECT_TRUE (app.logText().contains ("Closed normally"));
}
