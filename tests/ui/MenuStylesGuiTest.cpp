// The program's popup menus: the shared row painter's name, badge, right text
// and sub-menu chevron, separators and section headers, the menu background,
// the ideal item size, and the registry of open menu windows that lets one
// menu replace another.

#include "platform/WindowManager.h"
#include "ui/BareDisplay.h"
#include "ui/MenuPainters.h"
#include "ui/PopupMenuWindows.h"
#include "ui/StyleImages.h"
#include "support/TestSupport.h"

using namespace styleimages;
using testsupport::pump;
using testsupport::pumpUntil;

namespace
{
    class MenuStylesGui : public LookAndFeelGuiTest {};

    const auto W = Palette::window;

    juce::Image row (int width, const juce::String& name, const juce::String& right, bool highlighted, bool current,
                     const juce::String& badge, bool rightInAccent, bool enabled, juce::Colour colour, bool subMenu)
    {
        return drawInto (width, 28, [&] (juce::Graphics& g)
        {
            drawMenuRow (g, { 0, 0, width, 28 }, name, right, highlighted, current, badge, rightInAccent, enabled, colour, subMenu);
        }, W);
    }

    const juce::Colour none = juce::Colours::transparentBlack;
}

TEST_F (MenuStylesGui, RowsColourTheirNameByStateAndPlaceRightTextAndChevron)
{
    struct Case { const char* what; bool current, enabled; juce::Colour colour, expected; };
    const Case cases[] = {
        { "plain", false, true, none, Palette::textPrimary },
        { "current", true, true, none, Palette::accent },
        { "custom colour", false, true, Palette::sceneC, Palette::sceneC },
        { "custom colour on the current row", true, true, Palette::sceneC, Palette::sceneC },
        { "disabled ignores the custom colour", false, false, Palette::sceneC, over (W, Palette::textSecondary.withAlpha (0.6f)) },
    };
    for (auto& c : cases)
    {
        const auto image = row (260, "WWWW", {}, false, c.current, {}, false, c.enabled, c.colour, false);
        EXPECT_GT (countNear (image, c.expected, 24, { 36, 0, 100, 28 }), 10) << c.what;
    }

    // Badge in the gutter, accent on the current row.
    EXPECT_GT (countNear (row (260, "Lead", {}, false, false, "3", false, true, none, false), Palette::textSecondary, 40, { 8, 0, 28, 28 }), 3);
    EXPECT_GT (countNear (row (260, "Lead", {}, false, true, "3", false, true, none, false), Palette::accent, 40, { 8, 0, 28, 28 }), 3);

    // The right text ends 12 px from the edge, grey or accent; a sub-menu chevron
    // takes the last 10 px and pushes it 8 px further in.
    const auto right = row (260, "Lead", "12", false, false, {}, false, true, none, false);
    EXPECT_GT (countCloser (right, Palette::textSecondary, W, { 230, 0, 18, 28 }), 6);
    EXPECT_EQ (countCloser (right, Palette::textSecondary, W, { 249, 0, 11, 28 }), 0);
    EXPECT_GT (countCloser (row (260, "Lead", "12", false, false, {}, true, true, none, false), Palette::accent, W, { 230, 0, 18, 28 }), 6);

    const auto chevron = row (260, "Lead", "12", false, false, {}, false, true, none, true);
    EXPECT_GT (countCloser (chevron, Palette::textSecondary, W, { 238, 9, 10, 10 }), 3) << "the chevron";
    EXPECT_EQ (countCloser (chevron, Palette::textSecondary, W, { 231, 0, 8, 28 }), 0) << "the gap before it";
    EXPECT_GT (countCloser (chevron, Palette::textSecondary, W, { 205, 0, 26, 28 }), 6) << "the right text moved in";
    const auto disabledChevron = row (260, "Lead", {}, false, false, {}, false, false, none, true);
    EXPECT_GT (countCloser (disabledChevron, over (W, Palette::textSecondary.withAlpha (0.5f)), Palette::textSecondary, { 238, 9, 10, 10 }), 3);
}

TEST_F (MenuStylesGui, SeparatorsHeadersAndTheMenuBackground)
{
    auto item = [&] (int width, int height, bool separator, bool active, const juce::Drawable* icon)
    {
        return drawInto (width, height, [&] (juce::Graphics& g)
        {
            lookAndFeel.drawPopupMenuItem (g, { 0, 0, width, height }, separator, active, false, false, false,
                                           "Item", {}, icon, nullptr);
        }, W);
    };

    const auto separator = item (200, 9, true, true, nullptr);
    EXPECT_EQ (separator.getPixelAt (100, 4), Palette::outline.brighter (0.2f));
    EXPECT_EQ (separator.getPixelAt (11, 4), W);
    EXPECT_EQ (separator.getPixelAt (188, 4), W);
    EXPECT_EQ (countNear (item (24, 9, true, true, nullptr), W, 0), 24 * 9) << "too narrow for a line";

    // An icon in the gutter, dimmed on an inactive item.
    juce::DrawableRectangle square;
    square.setRectangle (juce::Parallelogram<float> (juce::Rectangle<float> (0.0f, 0.0f, 10.0f, 10.0f)));
    square.setFill (juce::FillType (juce::Colours::white));
    EXPECT_EQ (item (200, 28, false, true, &square).getPixelAt (18, 14), juce::Colours::white);
    EXPECT_LE (distance (item (200, 28, false, false, &square).getPixelAt (18, 14), over (W, juce::Colours::white.withAlpha (0.5f))), 3);

    // Headers in capitals, grey, or accent when asked; 12 px in and 6 px down.
    const auto header = drawInto (200, 26, [&] (juce::Graphics& g)
    {
        lookAndFeel.drawPopupMenuSectionHeader (g, { 0, 0, 200, 26 }, "favourites");
    }, W);
    const auto upper = drawInto (200, 26, [&] (juce::Graphics& g) { drawMenuSectionHeader (g, { 0, 0, 200, 26 }, "FAVOURITES", false); }, W);
    EXPECT_TRUE (sameImage (header, upper));
    EXPECT_EQ (countNear (header, W, 0, { 0, 0, 12, 26 }), 12 * 26);
    EXPECT_GT (countNear (header, Palette::textSecondary, 40), 10);
    const auto accent = drawInto (200, 26, [&] (juce::Graphics& g) { drawMenuSectionHeader (g, { 0, 0, 200, 26 }, "Recent", true); }, W);
    EXPECT_GT (countNear (accent, Palette::accent, 40), 10);

    const auto background = drawInto (120, 60, [&] (juce::Graphics& g) { lookAndFeel.drawPopupMenuBackground (g, 120, 60); });
    EXPECT_EQ (background.getPixelAt (60, 30), W);
    EXPECT_LE (distance (background.getPixelAt (60, 0), over (W, Palette::accent.withAlpha (0.55f))), 3);
    EXPECT_LE (distance (background.getPixelAt (119, 30), over (W, Palette::accent.withAlpha (0.55f))), 3);

    // Items are at least 28 px high and as wide as their name in the row font plus 68.
    int w = 0, h = 0;
    lookAndFeel.getIdealPopupMenuItemSize ("Manufacturer", false, 10, w, h);
    EXPECT_EQ (h, 28);
    EXPECT_GE (w, (int) std::ceil (semiBoldFont (15.0f).getStringWidthFloat ("Manufacturer")) + 68);
    lookAndFeel.getIdealPopupMenuItemSize ({}, true, 10, w, h);
    EXPECT_LT (h, 28) << "separators keep JUCE's size";
    EXPECT_EQ (lookAndFeel.getPopupMenuFont(), semiBoldFont (14.0f));
}

TEST_F (MenuStylesGui, EveryMenuWindowIsRegisteredAndKeptOnTop)
{
    int result = -1;
    juce::PopupMenu menu;
    menu.addItem (1, "Clean");
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetScreenArea ({ 200, 200, 10, 10 }), [&] (int r) { result = r; });

    // The look-and-feel prepared the new window: registered, on top.
    const auto open = getOpenPopupMenuWindows();
    ASSERT_EQ (open.size(), 1u);
    EXPECT_TRUE (open.front()->isAlwaysOnTop());
    EXPECT_TRUE (open.front()->isCurrentlyModal (false));

    juce::PopupMenu::dismissAllActiveMenus();
    ASSERT_TRUE (pumpUntil ([&] { return result == 0; }, 5000));
    EXPECT_TRUE (getOpenPopupMenuWindows().empty()) << "a closed menu is no longer listed";
}

TEST_F (MenuStylesGui, AMenuThatReplacesAnotherDismissesItLaterAndStaysOnTop)
{
    // Stand-ins for menu windows as the look-and-feel prepares them: on the
    // desktop, registered and modal.
    auto open = [] (juce::Component& window, int x, int& result)
    {
        window.setBounds (x, 200, 120, 60);
        window.addToDesktop (juce::ComponentPeer::windowIsTemporary);
        window.setVisible (true);
        registerPopupMenuWindow (window);
        window.enterModalState (false, juce::ModalCallbackFunction::create ([&result] (int r) { result = r; }));
    };

    juce::Component first, second;
    int firstResult = -1, secondResult = -1;
    open (first, 200, firstResult);

    // The order a menu action follows when it opens another menu.
    const auto before = getOpenPopupMenuWindows();
    ASSERT_EQ (before.size(), 1u);
    open (second, 400, secondResult);
    dismissPopupMenuWindowsLater (before);
    raiseLatestPopupMenuSoon();
    EXPECT_TRUE (WindowManager::isAlwaysOnTop (second));
    EXPECT_EQ (getOpenPopupMenuWindows().size(), 2u);

    // Not at once: 80 ms later the old one leaves its modal state as dismissed; the new one stays.
    EXPECT_EQ (firstResult, -1);
    ASSERT_TRUE (pumpUntil ([&] { return firstResult == 0; }, 5000));
    pump (200);
    EXPECT_EQ (secondResult, -1);
    EXPECT_TRUE (second.isCurrentlyModal (false));

    // Windows closed before the 80 ms pass are left alone; a deleted one is skipped.
    const auto later = getOpenPopupMenuWindows();
    second.exitModalState (7);
    ASSERT_TRUE (pumpUntil ([&] { return secondResult == 7; }, 5000));
    dismissPopupMenuWindowsLater (later);
    {
        juce::Component gone;
        int goneResult = -1;
        open (gone, 600, goneResult);
        dismissPopupMenuWindowsLater (getOpenPopupMenuWindows());
        gone.exitModalState (3);
        pump (20);
    }
    pump (300);
    EXPECT_EQ (secondResult, 7);

    first.removeFromDesktop();
    second.setVisible (false);
    EXPECT_TRUE (pumpUntil ([] { return getOpenPopupMenuWindows().empty(); }, 2000)) << "hidden windows are not listed";
}
