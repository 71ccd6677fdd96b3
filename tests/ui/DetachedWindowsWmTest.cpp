// The Practice and Jam windows beside the real main window under the window
// manager: placed beside it (moving it aside when the display has no room
// on either side), following it while docked, freed by a drag of their own
// title bar and docked again when dropped close to it, hidden and shown
// again with its minimise, and closed by their close buttons.

#include "app/UiSettings.h"
#include "ui/MainComponent.h"
#include "ui/MainWindow.h"
#include "support/Xdotool.h"
#include "ui/BareDisplay.h"

using namespace testsupport;

namespace
{
    class DetachedWindowsWm : public WindowManagerGuiTest
    {
    protected:
        // The main window after its start-up, shown and active.
        void openMainWindow()
        {
            UiSettings::setScale (1.0f);
            main = std::make_unique<MainWindow>();
            main->beginStartup ({});
            ASSERT_TRUE (pumpUntil ([&] { return main->isVisible() && ! content().isDeferredStartPending(); }, 60000));
            shown (*main);
        }

        void TearDown() override
        {
            main.reset();
            WindowManagerGuiTest::TearDown();
        }

        MainComponent& content()             { return *main->getMainComponent(); }
        DetachedWindows& windows()           { return content().getDetachedWindows(); }

        // Docked: its left or right edge on the main window's, its top 16 px
        // (the Practice window) or 8 px (the Jam window) above the header's.
        bool isDockedBeside (juce::Component& window, int side, int inset)
        {
            const auto m = main->getScreenBounds();
            const auto headerTop = content().localPointToGlobal (juce::Point<int> (0, 6)).y;
            const auto w = window.getScreenBounds();
            return w.getY() == headerTop - inset && (side > 0 ? w.getX() == m.getRight() : w.getRight() == m.getX());
        }

        // Drags a window by its title bar, as the player does.
        static void dragTitleBar (juce::Component& window, juce::Point<int> by)
        {
            const auto from = titleBarPoint (window, 300);
            ASSERT_TRUE (xdotool::drag (from, from + by, between));
        }

        std::unique_ptr<MainWindow> main;
    };
}

TEST_F (DetachedWindowsWm, ThePracticeWindowDocksFollowsComesFreeAndSnapsBack)
{
    openMainWindow();
    content().setMode (1);
    ASSERT_EQ (content().getHeight(), 608);

    // The display (1920 wide) has room for both but not beside the centred
    // main window: it moves aside, and the window docks on its right.
    content().showPracticeWindow (false);
    auto* window = windows().getWindow (DetachedWindows::practice);
    ASSERT_NE (window, nullptr);
    ASSERT_TRUE (pumpUntil ([&] { return WindowManager::isManaged (*window) && window->isShowing(); }, 10000));
    EXPECT_TRUE (pumpUntil ([&] { return main->getScreenPosition().x == 1920 - 580 - 1040; }, 30000)) << main->getScreenPosition().toString();
    EXPECT_TRUE (pumpUntil ([&] { return isDockedBeside (*window, 1, 16); }, 30000)) << window->getScreenBounds().toString();
    EXPECT_EQ (windows().getSide (DetachedWindows::practice), 1);
    EXPECT_EQ (window->getWidth(), 1040);
    EXPECT_EQ (content().getPracticeHost().getPracticeComponent()->getParentComponent(), window);
    EXPECT_EQ (content().getHeight(), 450) << "the compact panel gives up its place";

    // Dragging the main window drags the docked window along; its size is
    // stored once the move has settled.
    shown (*main);
    dragTitleBar (*main, { -60, 40 });
    EXPECT_TRUE (pumpUntil ([&] { return isDockedBeside (*window, 1, 16); }, 30000)) << window->getScreenBounds().toString();
    EXPECT_TRUE (pumpUntil ([&] { return UiSettings::getPracticeWindowSize (0, 0).width == 1040; }, 30000));

    // Dropped 200 px away it is free and stays where it was left.
    dragTitleBar (*window, { 200, 100 });
    EXPECT_TRUE (pumpUntil ([&] { return windows().getSide (DetachedWindows::practice) == 0; }, 30000));
    const auto left = window->getScreenPosition();
    dragTitleBar (*main, { 0, -40 });
    pump (500);
    EXPECT_EQ (window->getScreenPosition(), left);

    // Dropped with its left edge 20 px from the main window's right edge, it
    // docks there again once the button is released.
    const auto gap = window->getScreenPosition().x - main->getScreenBounds().getRight();
    dragTitleBar (*window, { 20 - gap, 0 });
    EXPECT_TRUE (pumpUntil ([&] { return windows().getSide (DetachedWindows::practice) == 1 && isDockedBeside (*window, 1, 16); }, 30000))
        << window->getScreenBounds().toString();

    // Minimised with the main window, back with it in PRACTICE.
    shown (*main);
    ASSERT_TRUE (xdotool::clickAt (centreOf (*main->getMinimiseButton())));
    EXPECT_TRUE (pumpUntil ([&] { return WindowManager::isMarkedHidden (*main) && ! window->isVisible(); }, 30000));
    EXPECT_EQ (content().getHeight(), 450) << "the view stays in the hidden window";
    EXPECT_TRUE (activated (*main, [&] { main->bringToFront(); }, [&] { return window->isVisible(); }));
    EXPECT_TRUE (pumpUntil ([&] { return isDockedBeside (*window, 1, 16); }, 30000)) << window->getScreenBounds().toString();

    // Its close button brings the view back into the main window's panel.
    ASSERT_NE (window->getCloseButton(), nullptr);
    ASSERT_TRUE (xdotool::clickAt (centreOf (*window->getCloseButton())));
    EXPECT_TRUE (pumpUntil ([&] { return ! window->isVisible(); }, 30000));
    EXPECT_EQ (content().getPracticeHost().getPracticeComponent()->getParentComponent(), &content());
    EXPECT_TRUE (content().getPracticeHost().getPracticeComponent()->isVisible());
    EXPECT_EQ (content().getHeight(), 608);
    EXPECT_EQ (content().getMode(), 1);

    // Opened outside PRACTICE (the Practice manager), a minimise keeps it
    // hidden; PRACTICE then finds the view back in its panel.
    content().setMode (0);
    content().showPracticeWindow (true);
    ASSERT_TRUE (pumpUntil ([&] { return window->isShowing() && WindowManager::isManaged (*window); }, 30000));
    shown (*main);
    ASSERT_TRUE (xdotool::clickAt (centreOf (*main->getMinimiseButton())));
    ASSERT_TRUE (pumpUntil ([&] { return WindowManager::isMarkedHidden (*main) && ! window->isVisible(); }, 30000));
    ASSERT_TRUE (activated (*main, [&] { main->bringToFront(); }));
    pump (300);
    EXPECT_FALSE (window->isVisible());
    content().setMode (1);
    EXPECT_EQ (content().getPracticeHost().getPracticeComponent()->getParentComponent(), &content());
    EXPECT_TRUE (content().getPracticeHost().getPracticeComponent()->isShowing());
    EXPECT_EQ (content().getHeight(), 608);
}

TEST_F (DetachedWindowsWm, TheJamWindowGoesAndComesWithTheMainWindowAndItsCloseButtonLeavesJam)
{
    // The Jam view is wider than the display holds beside the main window at
    // scale 1 (its SONG page alone is 1352 px): the window shows it smaller.
    UiSettings::setJamScaleCustomized (true);
    UiSettings::setJamScale (0.75f);
    const auto jamInset = juce::roundToInt (8 * 0.75f);   // the header's inset, at the window's scale
    openMainWindow();

    // JAM docks it on the main window's left, the main window moving aside for it.
    content().setMode (2);
    auto* window = windows().getWindow (DetachedWindows::jam);
    ASSERT_NE (window, nullptr);
    ASSERT_TRUE (pumpUntil ([&] { return WindowManager::isManaged (*window) && window->isShowing(); }, 10000));
    EXPECT_EQ (window->getName(), "Jam");
    EXPECT_TRUE (pumpUntil ([&] { return isDockedBeside (*window, -1, jamInset); }, 30000)) << window->getScreenBounds().toString()
                                                                                      << " beside " << main->getScreenBounds().toString();
    EXPECT_EQ (windows().getSide (DetachedWindows::jam), -1);
    EXPECT_TRUE (UiSettings::getRiffVisible());

    // Minimising the main window hides it; restoring brings it back.
    shown (*main);
    ASSERT_TRUE (xdotool::clickAt (centreOf (*main->getMinimiseButton())));
    EXPECT_TRUE (pumpUntil ([&] { return WindowManager::isMarkedHidden (*main) && ! window->isVisible(); }, 30000));
    EXPECT_TRUE (activated (*main, [&] { main->bringToFront(); }, [&] { return window->isVisible(); }));
    EXPECT_TRUE (pumpUntil ([&] { return isDockedBeside (*window, -1, jamInset); }, 30000));

    // Outside JAM it stays hidden through a minimise.
    content().setMode (0);
    EXPECT_FALSE (window->isVisible());
    ASSERT_TRUE (xdotool::clickAt (centreOf (*main->getMinimiseButton())));
    ASSERT_TRUE (pumpUntil ([&] { return WindowManager::isMarkedHidden (*main); }, 30000));
    ASSERT_TRUE (activated (*main, [&] { main->bringToFront(); }));
    pump (300);
    EXPECT_FALSE (window->isVisible());

    // Its close button leaves JAM for PLAY, and the next start opens in PLAY.
    content().setMode (2);
    ASSERT_TRUE (pumpUntil ([&] { return window->isShowing() && WindowManager::isManaged (*window); }, 30000));
    pump (300);
    ASSERT_TRUE (xdotool::clickAt (centreOf (*window->getCloseButton())));
    EXPECT_TRUE (pumpUntil ([&] { return content().getMode() == 0; }, 30000));
    EXPECT_FALSE (window->isVisible());
    EXPECT_FALSE (UiSettings::getRiffVisible());
}

TEST_F (DetachedWindowsWm, StartedInJamTheWindowsStandAsASwitchToJamPlacesThemAndKeepTheirSize)
{
    // A first run in JAM: no scale of the player's own for the Jam window.
    UiSettings::setJamScaleCustomized (false);
    UiSettings::setJamWindowWidthCustomized (false);
    UiSettings::setRiffVisible (true);
    openMainWindow();
    ASSERT_EQ (content().getMode(), 2);

    // Beside the main window, never over it: its mode switch stays in reach.
    // It takes the scale at which it fits beside it, and the main window
    // moves aside for it.
    auto* window = windows().getWindow (DetachedWindows::jam);
    ASSERT_NE (window, nullptr);
    ASSERT_TRUE (pumpUntil ([&] { return WindowManager::isManaged (*window) && window->isShowing(); }, 10000));
    EXPECT_LT (window->getUiScale(), 1.0f);
    const auto jamInset = juce::roundToInt (8 * window->getUiScale());
    EXPECT_TRUE (pumpUntil ([&] { return isDockedBeside (*window, -1, jamInset); }, 30000)) << window->getScreenBounds().toString()
                                                                                      << " beside " << main->getScreenBounds().toString();
    pump (500);
    const auto visible = window->getVisibleFrame().addedTo (window->getScreenBounds());
    EXPECT_FALSE (visible.intersects (main->getScreenBounds())) << visible.toString() << " over " << main->getScreenBounds().toString();
    const auto size = window->getBounds().getWidth();

    // Left and entered again: the same size and the same place beside it.
    for (int round = 0; round < 2; ++round)
    {
        content().setMode (0);
        ASSERT_TRUE (pumpUntil ([&] { return ! window->isVisible(); }, 10000));
        content().setMode (2);
        ASSERT_TRUE (pumpUntil ([&] { return window->isShowing(); }, 10000));
        EXPECT_TRUE (pumpUntil ([&] { return isDockedBeside (*window, -1, jamInset); }, 30000)) << window->getScreenBounds().toString();
        EXPECT_EQ (window->getWidth(), size) << "opening " << round + 2;
    }
}
