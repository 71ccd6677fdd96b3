// The Practice and Jam windows under the window manager, driven by the
// pointer as the player drives them: scaled from their corner handle, resized
// by their edges, back to the default scale by a double-click on the title
// bar, and opened again at the same size and scale.

#include "app/UiSettings.h"
#include "jam/JamWindow.h"
#include "support/Xdotool.h"
#include "ui/BareDisplay.h"

using namespace testsupport;

namespace
{
    // Fixture for windows that share one view. Settings outlive a window, which is what the
    // restart tests rely on, and also why each test has to begin by clearing them.
    class JamWindowWm : public WindowManagerGuiTest
    {
    protected:
        void SetUp() override
        {
            WindowManagerGuiTest::SetUp();
            // With the flags off and the sizes at zero, a window opens at the size and scale its
            // content asks for and not at those an earlier test left behind.
            UiSettings::setJamScaleCustomized (false);
            UiSettings::setPracticeScaleCustomized (false);
            UiSettings::setJamWindowWidthCustomized (false);
            UiSettings::setJamWindowSize (0, 0);
            UiSettings::setPracticeWindowSize (0, 0);
        }

        // Opens a window as the application would: the content size comes before restoreSize,
        // which works from it, and the window is shown last. A default scale of 1 makes one
        // content unit one pixel, so the drags below can be worked out in pixels. Calling it again
        // after the window is gone plays a restart.
        std::unique_ptr<JamWindow> open (int mode)
        {
            auto window = std::make_unique<JamWindow> (mode);
            window->getDefaultScale = [] { return 1.0f; };
            window->setViewComponent (&view);

            if (mode == JamWindow::jamMode)
                window->setContentSize (900, 560, true, 760, 1000);
            else
                window->setContentSize (1040, 580, true, 0, 0);

            window->restoreSize (1.0f);
            window->setTopLeftPosition (100, 100);
            shown (*window);
            return window;
        }

        static juce::Point<int> handleCentre (JamWindow& w)   { return centreOf (w.getScaleHandle()); }

        // Belongs to the fixture, so it outlives the windows the tests open; a window must not
        // delete it.
        juce::Component view;
    };
}

TEST_F (JamWindowWm, TheCornerHandleScalesAlongTheDiagonalAndTheTitleBarResetsIt)
{
    auto window = open (JamWindow::jamMode);
    ASSERT_EQ (window->getContentSize(), juce::Point<int> (900, 560)) << "the minimum width at first";
    EXPECT_EQ (window->getWidth(), 900);
    // The title bar comes on top of the content height and does not grow with the scale, as the
    // size after the drag shows.
    EXPECT_EQ (window->getHeight(), 560 + JamWindow::titleBarHeight);

    // A fifth of the diagonal down and right: a fifth larger.
    const auto from = handleCentre (*window);
    // 180 is a fifth of 900 and 112 a fifth of 560, so the pointer stays on the diagonal and both
    // directions ask for 1.2.
    ASSERT_TRUE (xdotool::drag (from, from + juce::Point<int> (180, 112), between));
    // The pointer events reach the window through the X server, so the release is waited for
    // before the scale is read.
    EXPECT_TRUE (pumpUntil ([&] { return ! window->getScaleHandle().isMouseButtonDown(); }, 10000));
    EXPECT_NEAR (window->getUiScale(), 1.2f, 0.01f);
    EXPECT_TRUE (window->isScaleCustomized());
    EXPECT_TRUE (UiSettings::getJamScaleCustomized());
    EXPECT_NEAR (UiSettings::getJamScale(), 1.2f, 0.01f);
    EXPECT_EQ (window->getContentSize(), juce::Point<int> (900, 560));
    // The window manager applies the new size in its own time, hence the wait. 900 * 1.2 is 1080
    // and 560 * 1.2 is 672.
    EXPECT_TRUE (pumpUntil ([&] { return window->getWidth() == 1080 && window->getHeight() == 672 + JamWindow::titleBarHeight; }, 10000))
        << window->getBounds().toString();
    // The view keeps its 900 x 560 layout and is enlarged by its transform; mat00 is the
    // horizontal factor.
    EXPECT_NEAR (view.getTransform().mat00, 1.2f, 0.01f);
    EXPECT_EQ (view.getCachedComponentImage(), nullptr) << "drawn directly again after the drag";

    // Far past the limit: 1.75 at most, and what fits the display.
    const auto again = handleCentre (*window);
    // The handle moved with the corner, so its centre was taken anew. At 1.75 the content would be
    // 1575 x 980, and with the title bar and the window's position the display can be the tighter
    // limit, so upper bounds are checked and not one exact scale.
    ASSERT_TRUE (xdotool::drag (again, { 1915, 1075 }, between));
    pump (200);
    EXPECT_LE (window->getUiScale(), 1.75f);
    EXPECT_LE (window->getHeight(), 1080);

    // A double-click on the title bar goes back to the default scale.
    ASSERT_TRUE (xdotool::clickAt (titleBarPoint (*window, 300), 2));
    // The reset has to clear the flag along with the scale, in the window and in the settings, or
    // the next window would open with the old choice.
    EXPECT_TRUE (pumpUntil ([&] { return juce::approximatelyEqual (window->getUiScale(), 1.0f); }, 10000)) << window->getUiScale();
    EXPECT_FALSE (window->isScaleCustomized());
    EXPECT_FALSE (UiSettings::getJamScaleCustomized());
    EXPECT_TRUE (pumpUntil ([&] { return window->getWidth() == 900; }, 10000));

    // So does a double-click on the handle.
    const auto h = handleCentre (*window);
    // A tenth of each side gives about 1.1; waiting for 1.05 leaves room for a pixel or two lost
    // in the drag.
    ASSERT_TRUE (xdotool::drag (h, h + juce::Point<int> (90, 56), between));
    EXPECT_TRUE (pumpUntil ([&] { return window->getUiScale() > 1.05f; }, 10000));
    ASSERT_TRUE (xdotool::clickAt (handleCentre (*window), 2));
    EXPECT_TRUE (pumpUntil ([&] { return juce::approximatelyEqual (window->getUiScale(), 1.0f) && ! window->isScaleCustomized(); }, 10000));
}

TEST_F (JamWindowWm, AWiderJamWindowKeepsItsRatioAndItsSizeAndScaleAcrossARestart)
{
    {
        auto window = open (JamWindow::jamMode);
        // Two pixels inside the frame, where the resize border takes the pointer.
        const auto right = window->getScreenBounds().getRight() - 2;
        const auto y = window->getScreenBounds().getCentreY();
        ASSERT_TRUE (xdotool::drag ({ right, y }, { right + 180, y }, between));
        // At scale 1 the 180 px of the drag are 180 units of content: 900 + 180 = 1080.
        EXPECT_TRUE (pumpUntil ([&] { return window->getContentSize().x == 1080; }, 10000)) << window->getContentSize().toString();
        EXPECT_TRUE (window->isWidthCustomized());
        EXPECT_TRUE (UiSettings::getJamWindowWidthCustomized());
        EXPECT_EQ (UiSettings::getJamWindowSize (0, 0).width, 1080);
        EXPECT_EQ (view.getWidth(), 1080);

        // The view asks for more width: the window grows in the same proportion.
        window->setContentSize (900, 560, true, 760, 1100);
        // The width is kept as a ratio to the last argument: 1080 of 1000 is 1.08, and 1.08 * 1100
        // is 1188.
        EXPECT_EQ (window->getContentSize().x, 1188);

        const auto h = handleCentre (*window);
        // A tenth of 1188 x 560, rounded, so the drag follows the diagonal of the widened window.
        ASSERT_TRUE (xdotool::drag (h, h + juce::Point<int> (119, 56), between));
        EXPECT_TRUE (pumpUntil ([&] { return window->isScaleCustomized(); }, 10000));
        window->closeButtonPressed();
    }

    // The exact scale depends on where the drag ended, so the next window is compared with what
    // was saved and not with 1.1.
    const auto savedScale = UiSettings::getJamScale();
    EXPECT_GT (savedScale, 1.05f);

    auto window = open (JamWindow::jamMode);
    // open() passes 1000 again, for which the ratio of 1.08 would give 1080; the saved width is
    // taken as it stands.
    EXPECT_EQ (window->getContentSize().x, 1188) << "the saved width";
    EXPECT_NEAR (window->getUiScale(), savedScale, 0.001f) << "the chosen scale, not the main window's";

    // Without the width flag the saved width counts for nothing.
    window.reset();
    // The saved 1188 stays in the settings; the flag alone decides whether it is used.
    UiSettings::setJamWindowWidthCustomized (false);
    window = open (JamWindow::jamMode);
    EXPECT_EQ (window->getContentSize().x, 900);
}

TEST_F (JamWindowWm, APracticeWindowsTopEdgeDoesNotResizeIt)
{
    auto window = open (JamWindow::practiceMode);
    const auto before = window->getScreenBounds();
    // 400 px along the edge keeps the pointer well away from the corners, which could resize in
    // two directions.
    const auto x = before.getX() + 400;
    ASSERT_TRUE (xdotool::drag ({ x, before.getY() + 1 }, { x, before.getY() - 60 }, between));
    // There is no change to wait for, so a fixed time gives an unwanted resize the chance to show
    // itself.
    pump (300);
    EXPECT_EQ (window->getScreenBounds().getY(), before.getY());
    EXPECT_EQ (window->getHeight(), before.getHeight());

    // Its bottom edge does.
    const auto bottom = window->getScreenBounds().getBottom() - 2;
    ASSERT_TRUE (xdotool::drag ({ x, bottom }, { x, bottom + 80 }, between));
    // 580 + 80 = 660, and the height is saved by the resize itself, with the window still open.
    EXPECT_TRUE (pumpUntil ([&] { return window->getContentSize().y == 660; }, 10000)) << window->getContentSize().toString();
    EXPECT_EQ (UiSettings::getPracticeWindowSize (0, 0).height, 660);
}

TEST_F (JamWindowWm, APracticeWindowTheWindowManagerResizedKeepsThatSizeAcrossARestart)
{
    auto window = open (JamWindow::practiceMode);
    // On X11 the native handle is the window's id, which xdotool takes as a decimal number.
    const auto id = juce::String ((juce::int64) (juce::pointer_sized_int) window->getWindowHandle());

    // As the window manager's keys or grip resize it, not our border.
    ASSERT_TRUE (xdotool::run ({ "windowsize", id, "1200", juce::String (700 + JamWindow::titleBarHeight) }));
    ASSERT_TRUE (pumpUntil ([&] { return window->getContentSize() == juce::Point<int> (1200, 700); }, 10000))
        << window->getContentSize().toString();
    // Saving is waited for separately, as it may come after the window has its new size.
    EXPECT_TRUE (pumpUntil ([&] { return UiSettings::getPracticeWindowSize (0, 0).height == 700; }, 5000));
    EXPECT_EQ (UiSettings::getPracticeWindowSize (0, 0).width, 1200);

    // The old window goes first: a plain assignment would build the new one while the old still
    // held the shared view.
    window.reset();
    window = open (JamWindow::practiceMode);
    EXPECT_EQ (window->getContentSize(), juce::Point<int> (1200, 700));
}

TEST_F (JamWindowWm, TheFirstWindowFitsTheRoomBesideTheMainWindowButNotBelowThreeQuarters)
{
    JamWindow window (JamWindow::jamMode);
    window.setViewComponent (&view);
    window.setContentSize (900, 560, true, 760, 1000);
    window.getSpaceBesideMainWindow = [] { return juce::Point<int> (800, 1080); };
    window.restoreSize (1.0f);
    // Width is what limits here: 798 / 900 is about 0.887, while 1080 px of height would hold 560
    // nearly twice.
    EXPECT_NEAR (window.getUiScale(), (800.0f - 2.0f) / 900.0f, 0.001f);

    // The test stands for a smaller room: its own callback again.
    window.getSpaceBesideMainWindow.replace ([] { return juce::Point<int> (300, 1080); });
    window.restoreSize (1.0f);
    // 298 / 900 would be about 0.33, so the floor of 0.75 applies. The scale is worked out afresh
    // on this second call, since no chosen scale is saved.
    EXPECT_FLOAT_EQ (window.getUiScale(), 0.75f);
}
