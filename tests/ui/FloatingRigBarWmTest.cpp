// The floating rig bar under a real window manager (openbox, which the test
// command starts for these tests): minimising the main window leaves the bar
// on the desktop, restoring hides it, its close button keeps it away until the
// next minimise, and a drag off the screen leaves enough of it to grab.

#include "platform/WindowManager.h"
#include "support/TestSupport.h"
#include "support/Xdotool.h"
#include "ui/BareDisplay.h"
#include "ui/FloatingRigBar.h"
#include "ui/MainComponent.h"
#include "ui/MainWindow.h"

#include <gtest/gtest.h>

using namespace testsupport;

namespace
{
    class FloatingRigBarWm : public WindowManagerGuiTest
    {
    protected:
        static void minimise (MainWindow& window)
        {
            ASSERT_TRUE (xdotool::clickAt (window.getMinimiseButton()->getScreenBounds().getCentre()));
            ASSERT_TRUE (pumpUntil ([&] { return WindowManager::isMarkedHidden (window) && window.isMinimisedShown(); }, 30000));
        }

        // Back from minimised, in front and focused.
        static void restore (MainWindow& window)
        {
            ASSERT_TRUE (activated (window, [&window] { window.bringToFront(); }, [&window] { return ! window.isMinimisedShown(); }));
            pump (200);
        }

        static bool barShowing (MainWindow& window)
        {
            auto* bar = window.getFloatingBar();
            return bar != nullptr && bar->isOnDesktop() && bar->isVisible();
        }
    };
}

TEST_F (FloatingRigBarWm, MinimisingLeavesTheBarOnTheDesktopUntilTheWindowComesBack)
{
    MainWindow window;
    shown (window);
    ASSERT_EQ (window.getFloatingBar(), nullptr);

    minimise (window);
    ASSERT_TRUE (pumpUntil ([&] { return barShowing (window); }, 30000));
    auto* bar = window.getFloatingBar();
    const auto user = juce::Desktop::getInstance().getDisplays().getDisplayForRect (window.getScreenBounds())->userArea;
    EXPECT_EQ (bar->getScreenPosition(), user.getTopLeft() + juce::Point<int> (24, 24));
    EXPECT_FALSE (bar->hasKeyboardFocus (true));

    // Restored, the bar goes.
    restore (window);
    EXPECT_FALSE (bar->isVisible());

    // Closed by its button, it stays away while the window is minimised, and
    // the next minimise shows it where it was.
    minimise (window);
    ASSERT_TRUE (pumpUntil ([&] { return barShowing (window); }, 30000));
    EXPECT_EQ (window.getFloatingBar(), bar);

    // Dragged by its grip to another place, which it keeps.
    const auto grip = bar->getScreenBounds().getTopLeft() + juce::Point<int> (18, 27);
    ASSERT_TRUE (xdotool::drag (grip, grip + juce::Point<int> (300, 200), between));
    ASSERT_TRUE (pumpUntil ([&] { return bar->getScreenPosition() == user.getTopLeft() + juce::Point<int> (324, 224); }, 30000))
        << bar->getScreenBounds().toString();
    const auto kept = bar->getScreenPosition();

    auto* close = dynamic_cast<juce::Button*> (bar->findChildWithID ("floatingBarClose"));
    ASSERT_NE (close, nullptr);
    ASSERT_TRUE (xdotool::clickAt (close->getScreenBounds().getCentre()));
    ASSERT_TRUE (pumpUntil ([&] { return ! bar->isVisible(); }, 30000));
    pump (300);
    EXPECT_FALSE (bar->isVisible());

    restore (window);
    minimise (window);
    ASSERT_TRUE (pumpUntil ([&] { return barShowing (window); }, 30000));
    EXPECT_EQ (bar->getScreenPosition(), kept);

    // Dragged far past the right edge: 80 px stay on screen.
    const auto from = bar->getScreenBounds().getTopLeft() + juce::Point<int> (18, 27);
    ASSERT_TRUE (xdotool::drag (from, { user.getRight() - 2, from.y + 100 }, between));
    ASSERT_TRUE (pumpUntil ([&] { return bar->getScreenY() > kept.y + 50; }, 30000));
    EXPECT_LE (bar->getScreenX(), user.getRight() - 80) << bar->getScreenBounds().toString();
    EXPECT_GT (bar->getScreenX(), kept.x);

    ASSERT_TRUE (activated (window, [&window] { window.bringToFront(); }, [&] { return ! bar->isVisible(); }));
}
