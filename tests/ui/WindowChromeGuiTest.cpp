// Our title bar as drawn and laid out on a bare display: the product name in
// two colours, other titles in one, the buttons 46 px wide from the right,
// their hover and press fills and glyphs; the maximise handler's one action
// per click series, the resize brackets, and always-on-top kept on the same
// native window.

#include "platform/WindowManager.h"
#include "support/TestSupport.h"
#include "ui/BareDisplay.h"
#include "ui/StyleImages.h"
#include "ui/TitleBarButton.h"
#include "ui/WindowChrome.h"

using namespace styleimages;
using testsupport::pump;
using testsupport::pumpUntil;

namespace
{
    class WindowChromeGui : public LookAndFeelGuiTest {};

    const auto T = Palette::titleBar;

    std::unique_ptr<juce::DocumentWindow> makeWindow (const char* title, int buttons, int width = 480)
    {
        auto w = std::make_unique<juce::DocumentWindow> (title, Palette::darkest, buttons, false);
        w->setUsingNativeTitleBar (false);
        w->setTitleBarHeight (WindowChrome::titleBarHeight);
        w->setSize (width, 200);
        return w;
    }

    juce::Image titleBar (juce::DocumentWindow& w)
    {
        return snapshot (w).getClippedImage ({ 0, 0, w.getWidth(), WindowChrome::titleBarHeight });
    }

    juce::Image paintTitleButton (juce::Button* button, bool hovered, bool pressed)
    {
        auto* b = dynamic_cast<TitleBarButton*> (button);
        if (b == nullptr)
            return {};
        return drawInto (b->getWidth(), b->getHeight(), [&] (juce::Graphics& g) { b->paintButton (g, hovered, pressed); }, T);
    }
}

TEST_F (WindowChromeGui, TheTitleBarWritesTheProductNameInTwoColours)
{
    auto main = makeWindow ("Tonmarr", juce::DocumentWindow::allButtons);
    const int ton = juce::roundToInt (headingFont (13.0f, juce::Font::bold).getStringWidthFloat ("TON"));

    // Inactive: both runs grey on the dark bar.
    auto bar = titleBar (*main);
    EXPECT_EQ (bar.getPixelAt (200, 3), T);
    EXPECT_GT (countNear (bar, Palette::textSecondary, 40, { 12, 0, ton, 32 }), 6);
    EXPECT_EQ (countNear (bar, Palette::accent, 60), 0);

    // (Active, TON takes the text colour and MARR the accent: the window-manager tests show it.)
    // Any other title is one run, in capitals, kept clear of the three buttons' 138 px.
    auto other = makeWindow ("Plugins", juce::DocumentWindow::closeButton, 240);
    other->setName (juce::String::repeatedString ("Plugins ", 10));
    bar = titleBar (*other);
    EXPECT_EQ (countNear (bar, Palette::accent, 60), 0);
    EXPECT_GT (countNear (bar, Palette::textSecondary, 40), 10);
    EXPECT_EQ (countCloser (bar, Palette::textSecondary, T, { 240 - 138, 0, 138 - 46, 32 }), 0);

    // A window icon goes first and moves the title to x 40.
    auto withIcon = makeWindow ("Plugins", juce::DocumentWindow::closeButton);
    juce::Image icon (juce::Image::ARGB, 18, 18, true);
    icon.clear (icon.getBounds(), Palette::red);
    withIcon->setIcon (icon);
    bar = titleBar (*withIcon);
    EXPECT_LE (distance (bar.getPixelAt (20, 16), over (T, Palette::red.withAlpha (0.6f))), 6) << "an inactive window's icon is dimmed";
    EXPECT_EQ (countCloser (bar, Palette::textSecondary, T, { 0, 0, 40, 32 }), 0);
    EXPECT_GT (countCloser (bar, Palette::textSecondary, T, { 40, 0, 80, 32 }), 10);
}

TEST_F (WindowChromeGui, ButtonsStandFortySixPixelsWideFromTheRight)
{
    auto all = makeWindow ("Tonmarr", juce::DocumentWindow::allButtons, 400);
    ASSERT_NE (all->getCloseButton(), nullptr);
    const auto bar = all->getTitleBarArea();
    EXPECT_EQ (bar.getHeight(), 32);
    EXPECT_EQ (all->getCloseButton()->getBounds(), juce::Rectangle<int> (bar.getRight() - 46, bar.getY(), 46, 32));
    EXPECT_EQ (all->getMaximiseButton()->getBounds(), juce::Rectangle<int> (bar.getRight() - 92, bar.getY(), 46, 32));
    EXPECT_EQ (all->getMinimiseButton()->getBounds(), juce::Rectangle<int> (bar.getRight() - 138, bar.getY(), 46, 32));
    EXPECT_EQ (all->getCloseButton()->getName(), "Close");
    EXPECT_EQ (all->getMaximiseButton()->getName(), "Maximize");
    EXPECT_EQ (all->getMinimiseButton()->getName(), "Minimize");
    EXPECT_FALSE (all->getCloseButton()->getWantsKeyboardFocus());

    // Buttons a window lacks take no room.
    auto two = makeWindow ("Jam", juce::DocumentWindow::minimiseButton | juce::DocumentWindow::closeButton, 400);
    EXPECT_EQ (two->getCloseButton()->getBounds(), juce::Rectangle<int> (bar.getRight() - 46, bar.getY(), 46, 32));
    EXPECT_EQ (two->getMinimiseButton()->getBounds(), juce::Rectangle<int> (bar.getRight() - 92, bar.getY(), 46, 32));
}

TEST_F (WindowChromeGui, TitleButtonsFillUnderThePointerAndShowTheirGlyphs)
{
    auto w = makeWindow ("Tonmarr", juce::DocumentWindow::allButtons, 400);

    // Close: red under the pointer, a little see-through while pressed, a white cross.
    const auto closeHover = paintTitleButton (w->getCloseButton(), true, false);
    EXPECT_EQ (closeHover.getPixelAt (3, 3), Palette::closeRed);
    EXPECT_LE (distance (paintTitleButton (w->getCloseButton(), true, true).getPixelAt (3, 3),
                         over (T, Palette::closeRed.withAlpha (0.85f))), 3);
    EXPECT_GT (countCloser (closeHover, juce::Colours::white, Palette::closeRed, { 18, 11, 10, 10 }), 6);

    // The others: a faint light fill; the glyph grey while the window is inactive.
    const auto minimiseIdle = paintTitleButton (w->getMinimiseButton(), false, false);
    EXPECT_EQ (minimiseIdle.getPixelAt (3, 3), T);
    EXPECT_LE (distance (paintTitleButton (w->getMinimiseButton(), true, false).getPixelAt (3, 3),
                         over (T, Palette::textPrimary.withAlpha (0.1f))), 3);
    EXPECT_LE (distance (paintTitleButton (w->getMinimiseButton(), true, true).getPixelAt (3, 3),
                         over (T, Palette::textPrimary.withAlpha (0.06f))), 3);
    EXPECT_GT (countCloser (minimiseIdle, Palette::textSecondary, T, { 18, 11, 10, 10 }), 6);
    EXPECT_EQ (countCloser (minimiseIdle, Palette::textSecondary, T, { 0, 0, 18, 32 }), 0) << "inside its 10 px square";

    // Maximise shows the restore glyph while the window asks for it.
    const auto maximise = paintTitleButton (w->getMaximiseButton(), false, false);
    w->getProperties().set (StyleProperty::showRestoreGlyph, true);
    const auto restore = paintTitleButton (w->getMaximiseButton(), false, false);
    EXPECT_FALSE (sameImage (maximise, restore));
    EXPECT_GT (countCloser (restore, Palette::textSecondary, T, { 18, 11, 10, 10 }), 6);
}

TEST_F (WindowChromeGui, AFastClickSeriesRunsTheMaximiseHandlerOnce)
{
    auto w = makeWindow ("Tonmarr", juce::DocumentWindow::allButtons);
    int runs = 0;

    // No native window: no handler is kept.
    WindowChrome::setMaximiseHandler (*w, [&] { ++runs; });
    EXPECT_FALSE (WindowChrome::requestMaximise (*w));

    w->addToDesktop();
    WindowChrome::setMaximiseHandler (*w, [&] { ++runs; });
    EXPECT_TRUE (WindowChrome::requestMaximise (*w));
    EXPECT_FALSE (WindowChrome::requestMaximise (*w));
    EXPECT_FALSE (WindowChrome::requestMaximise (*w));
    EXPECT_EQ (runs, 0) << "the handler runs later, on the message loop";
    pump (100);
    EXPECT_EQ (runs, 1);

    pump (juce::MouseEvent::getDoubleClickTimeout() + 100);
    EXPECT_TRUE (WindowChrome::requestMaximise (*w));
    pump (100);
    EXPECT_EQ (runs, 2);

    // A request whose window goes before it runs does nothing.
    pump (juce::MouseEvent::getDoubleClickTimeout() + 100);
    EXPECT_TRUE (WindowChrome::requestMaximise (*w));
    w.reset();
    pump (100);
    EXPECT_EQ (runs, 2);
}

TEST_F (WindowChromeGui, ResizeBracketsNestAndNeverGoBelowZero)
{
    juce::Component c;
    const auto depth = WindowChrome::getResizeDepth();
    WindowChrome::beginWindowResize (c);
    WindowChrome::beginWindowResize (c);
    EXPECT_EQ (WindowChrome::getResizeDepth(), depth + 2);
    WindowChrome::endWindowResize (c);
    EXPECT_EQ (WindowChrome::getResizeDepth(), depth + 1);
    WindowChrome::endWindowResize (c);
    WindowChrome::endWindowResize (c);
    EXPECT_EQ (WindowChrome::getResizeDepth(), 0);
}

TEST_F (WindowChromeGui, AlwaysOnTopKeepsTheNativeWindow)
{
    // Off the desktop JUCE's own flag is used; it goes with the window when it is added.
    auto w = makeWindow ("Tonmarr", juce::DocumentWindow::allButtons);
    WindowManager::setAlwaysOnTop (*w, true);
    EXPECT_TRUE (w->isAlwaysOnTop());
    EXPECT_TRUE (WindowManager::isAlwaysOnTop (*w));
    WindowManager::setAlwaysOnTop (*w, false);

    // On the desktop: the same native window, marked for the window manager.
    w->addToDesktop();
    w->setVisible (true);
    const auto* native = w->getPeer()->getNativeHandle();
    EXPECT_FALSE (WindowManager::isAnyWindowAlwaysOnTop());
    WindowManager::setAlwaysOnTop (*w, true);
    EXPECT_EQ (w->getPeer()->getNativeHandle(), native);
    EXPECT_TRUE (WindowManager::isAlwaysOnTop (*w));
    EXPECT_TRUE (WindowManager::isMarkedAbove (*w));
    EXPECT_TRUE (WindowManager::isAnyWindowAlwaysOnTop());

    // Styling again (as after showing it) keeps the mark; unpinning clears it.
    WindowChrome::styleTopLevelWindow (*w);
    EXPECT_TRUE (WindowManager::isMarkedAbove (*w));
    WindowManager::setAlwaysOnTop (*w, false);
    EXPECT_FALSE (WindowManager::isMarkedAbove (*w));
    EXPECT_FALSE (WindowManager::isAnyWindowAlwaysOnTop());
    EXPECT_EQ (w->getPeer()->getNativeHandle(), native);
    EXPECT_TRUE (w->isOpaque());
}
