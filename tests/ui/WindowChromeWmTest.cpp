// Our title bar under a real window manager (openbox, which the test command
// starts for these tests): the main window and the utility and plug-in editor
// windows draw their own title bar, move when it is dragged, minimise, pin on
// top and close through it, and a resizable one sizes from its edge, all by
// the window manager; pinning keeps the native windows, so a hosted plug-in's
// editor survives it.

#include "app/AlertLayout.h"
#include "audio/PluginChain.h"
#include "audio/PluginManager.h"
#include "app/ProfileStore.h"
#include "platform/WindowManager.h"
#include "support/TestSupport.h"
#include "support/XWindowTree.h"
#include "support/Xdotool.h"
#include "ui/BareDisplay.h"
#include "ui/MainComponent.h"
#include "ui/MainWindow.h"
#include "ui/PluginChainComponent.h"
#include "ui/PluginEditorWindow.h"
#include "ui/StyleImages.h"
#include "ui/UtilityWindow.h"
#include "ui/WindowChrome.h"

using namespace testsupport;

namespace
{
    class WindowChromeWm : public WindowManagerGuiTest
    {
    protected:
        // Dragging the title bar moves the window by the drag, through the window manager.
        static void dragsByItsTitleBar (juce::DocumentWindow& window)
        {
            const auto start = window.getScreenPosition();
            const auto from = titleBarPoint (window);
            ASSERT_TRUE (xdotool::drag (from, from + juce::Point<int> (150, 90), between));
            EXPECT_TRUE (pumpUntil ([&] { return window.getScreenPosition() == start + juce::Point<int> (150, 90); }, 30000))
                << window.getScreenPosition().toString() << " from " << start.toString();
        }
    };

    juce::Component* findChildWithID (juce::Component* parent, const juce::String& id)
    {
        for (auto* child : parent->getChildren())
        {
            if (child->getComponentID() == id)
                return child;
            if (auto* found = findChildWithID (child, id))
                return found;
        }
        return nullptr;
    }

    juce::Component* make (int w, int h)
    {
        auto* c = new juce::Component();
        c->setSize (w, h);
        return c;
    }
}

TEST_F (WindowChromeWm, TheWindowManagerTakesOverATitleBarDragOnlyWhileTheButtonIsHeld)
{
    UtilityWindow window ("Plugins");
    window.setContentOwned (make (400, 260), true);
    window.centreWithSize (window.getWidth(), window.getHeight());
    shown (window);

    // Released: nothing to hand over.
    EXPECT_FALSE (WindowManager::beginDrag (window, WindowManager::Drag::move, titleBarPoint (window)));

    const auto start = window.getScreenPosition();
    const auto from = titleBarPoint (window);
    ASSERT_TRUE (xdotool::moveTo (from));
    ASSERT_TRUE (xdotool::run ({ "mousedown", "1" }));
    pump (100);
    ASSERT_TRUE (WindowManager::beginDrag (window, WindowManager::Drag::move, from));
    pump (100);
    for (int i = 1; i <= 8; ++i)
    {
        ASSERT_TRUE (xdotool::moveTo (from + juce::Point<int> (10 * i, 5 * i)));
        pump (25);
    }
    ASSERT_TRUE (xdotool::run ({ "mouseup", "1" }));

    // The pressed point stays under the pointer; JUCE's own drag was ended.
    EXPECT_TRUE (pumpUntil ([&] { return window.getScreenPosition() == start + juce::Point<int> (80, 40); }, 30000))
        << window.getScreenPosition().toString();
    EXPECT_FALSE (juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown());
}

TEST_F (WindowChromeWm, AUtilityWindowShowsOurTitleBarMovesByItAndHidesByItsCloseButton)
{
    UtilityWindow window ("Plugins");
    window.setContentOwned (make (400, 260), true);
    window.centreWithSize (window.getWidth(), window.getHeight());
    int closed = 0;
    window.onClose = [&] { ++closed; };
    shown (window);

    // Our title bar, no frame of the window manager's, only a close button.
    EXPECT_FALSE (window.isUsingNativeTitleBar());
    EXPECT_EQ (window.getTitleBarHeight(), 32);
    const auto frame = window.getPeer()->getFrameSizeIfPresent();
    EXPECT_TRUE (! frame || (frame->getTop() == 0 && frame->getLeft() == 0)) << "the window manager drew a frame";
    ASSERT_NE (window.getCloseButton(), nullptr);
    EXPECT_EQ (window.getMinimiseButton(), nullptr);
    EXPECT_EQ (window.getMaximiseButton(), nullptr);

    const auto shot = styleimages::snapshot (window);
    EXPECT_EQ (shot.getPixelAt (window.getWidth() / 2, 3), Palette::titleBar);
    EXPECT_GT (styleimages::countNear (shot, Palette::textPrimary, 60, { 0, 0, 150, 32 }), 10) << "the title";

    dragsByItsTitleBar (window);

    // Double-clicking the title bar never maximises it.
    const auto size = window.getLocalBounds();
    ASSERT_TRUE (xdotool::clickAt (titleBarPoint (window), 2));
    pump (400);
    EXPECT_EQ (window.getLocalBounds(), size);

    ASSERT_TRUE (xdotool::clickAt (centreOf (*window.getCloseButton())));
    EXPECT_TRUE (pumpUntil ([&] { return ! window.isVisible(); }, 30000));
    EXPECT_EQ (closed, 1);
}

TEST_F (WindowChromeWm, TheMainWindowMinimisesTogglesItsViewOncePerClickSeriesAndPins)
{
    MainWindow window;
    shown (window);
    auto* content = window.getMainComponent();
    ASSERT_NE (content, nullptr);

    // The product name in two colours on the dark bar, three buttons at the right.
    const auto shot = styleimages::snapshot (window);
    EXPECT_EQ (shot.getPixelAt (window.getWidth() / 2, 3), Palette::titleBar);
    EXPECT_GT (styleimages::countNear (shot, Palette::accent, 60, { 0, 0, 150, 32 }), 10) << "MARR in the accent";
    ASSERT_NE (window.getMinimiseButton(), nullptr);
    ASSERT_NE (window.getMaximiseButton(), nullptr);
    ASSERT_NE (window.getCloseButton(), nullptr);
    EXPECT_EQ (window.getCloseButton()->getScreenBounds().getRight(), window.getScreenBounds().getRight());
    EXPECT_EQ (window.getCloseButton()->getWidth(), 46);

    dragsByItsTitleBar (window);

    // A fast series of clicks on the maximise button, or a double-click on
    // the title bar, switches the view once.
    // (Each switch is waited for, then the view must stay so past the series.)
    const bool mini = content->isMiniMode();
    ASSERT_TRUE (xdotool::clickAt (centreOf (*window.getMaximiseButton()), 3));
    EXPECT_TRUE (pumpUntil ([&] { return content->isMiniMode() != mini; }, 30000));
    pump (800);
    EXPECT_EQ (content->isMiniMode(), ! mini);
    ASSERT_TRUE (xdotool::clickAt (titleBarPoint (window), 2));
    EXPECT_TRUE (pumpUntil ([&] { return content->isMiniMode() == mini; }, 30000));
    pump (800);
    EXPECT_EQ (content->isMiniMode(), mini);

    // Minimised by its button, back by bringing it to the front.
    ASSERT_TRUE (xdotool::clickAt (centreOf (*window.getMinimiseButton())));
    EXPECT_TRUE (pumpUntil ([&] { return WindowManager::isMarkedHidden (window); }, 30000));
    EXPECT_TRUE (activated (window, [&window] { window.bringToFront(); }));

    // Pinned and unpinned on the same native window; an alert opened while
    // pinned is kept on top too.
    const auto* native = window.getPeer()->getNativeHandle();
    window.setPinned (true);
    EXPECT_TRUE (window.isPinned());
    EXPECT_TRUE (pumpUntil ([&] { return WindowManager::isMarkedAbove (window); }, 30000));

    showOkAlert (juce::MessageBoxIconType::NoIcon, "Could not save", "The disk is full.", nullptr, nullptr);
    auto* alert = dynamic_cast<juce::AlertWindow*> (juce::ModalComponentManager::getInstance()->getModalComponent (0));
    ASSERT_NE (alert, nullptr);
    EXPECT_TRUE (pumpUntil ([&] { return WindowManager::isMarkedAbove (*alert); }, 30000));
    alert->exitModalState (0);

    window.setPinned (false);
    EXPECT_FALSE (window.isPinned());
    EXPECT_TRUE (pumpUntil ([&] { return ! WindowManager::isMarkedAbove (window); }, 30000));
    EXPECT_EQ (window.getPeer()->getNativeHandle(), native);

    // Hidden and shown again, a pinned window is still kept above.
    window.setPinned (true);
    window.setVisible (false);
    pump (200);
    shown (window);
    EXPECT_TRUE (pumpUntil ([&] { return WindowManager::isMarkedAbove (window); }, 30000));
    window.setPinned (false);
    content->updatePinButton();

    // The header's pin button pins the main window and the Plugins window,
    // hidden or not, and lights while they are pinned.
    bool started = false;
    window.beginStartup ([&] { started = true; });   // the view takes clicks once started
    ASSERT_TRUE (pumpUntil ([&] { return started; }, 10000));
    content->showPluginsWindow (false);
    ASSERT_NE (content->getPluginsWindow(), nullptr);
    auto& utility = *content->getPluginsWindow();
    utility.setVisible (false);
    auto* pin = findChildWithID (content, "toolPin");
    ASSERT_NE (pin, nullptr);
    auto& pinButton = dynamic_cast<juce::Button&> (*pin);
    // Nothing may cover the button: the alert above is gone, the window in front.
    ASSERT_TRUE (activated (window, [&window] { window.toFront (true); }));
    auto alertShows = []
    {
        auto& desktop = juce::Desktop::getInstance();
        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (dynamic_cast<juce::AlertWindow*> (desktop.getComponent (i)) != nullptr)
                return true;
        return false;
    };
    ASSERT_TRUE (pumpUntil ([&] { return ! alertShows() && ! WindowManager::isMarkedAbove (window); }, 30000));
    EXPECT_FALSE (pinButton.getToggleState());
    ASSERT_TRUE (xdotool::clickAt (centreOf (pinButton)));
    EXPECT_TRUE (pumpUntil ([&] { return window.isPinned() && WindowManager::isMarkedAbove (window); }, 30000));
    EXPECT_TRUE (pinButton.getToggleState());
    EXPECT_TRUE ((bool) pinButton.getProperties()["glow"]);
    EXPECT_TRUE (WindowManager::isAlwaysOnTop (utility));
    shown (utility);
    EXPECT_TRUE (pumpUntil ([&] { return WindowManager::isMarkedAbove (utility); }, 30000));

    utility.setVisible (false);
    ASSERT_TRUE (activated (window, [&window] { window.toFront (true); }));
    ASSERT_TRUE (xdotool::clickAt (centreOf (pinButton)));
    EXPECT_TRUE (pumpUntil ([&] { return ! window.isPinned() && ! WindowManager::isMarkedAbove (window); }, 30000));
    EXPECT_FALSE (pinButton.getToggleState());
    EXPECT_FALSE (WindowManager::isAlwaysOnTop (utility));
    EXPECT_EQ (window.getPeer()->getNativeHandle(), native);
}

TEST_F (WindowChromeWm, PinningKeepsAPluginsEditorAlive)
{
    PluginKit kit ({ "TonmarrTestEditor" });
    PluginChain chain (PluginChain::guitar);
    chain.setPluginLookup (PluginChain::lookupIn (kit.known));
    ASSERT_EQ (chain.insertPlugin (kit.get ("TonmarrTestEditor"), kit.formats, {}, false, -1), "");
    PluginManager manager (ProfileStore::getActiveProfileFolder(), ProfileStore::getDataRoot());
    PluginChainComponent view (chain, manager);

    view.openEditor (0);
    auto* window = view.getEditorWindow (0);
    ASSERT_NE (window, nullptr);
    ASSERT_TRUE (pumpUntil ([&] { return WindowManager::isManaged (*window); }, 10000));
    pump (300);
    EXPECT_FALSE (window->isUsingNativeTitleBar());

    // The plug-in's own window lives inside ours.
    const auto native = (unsigned long) window->getPeer()->getNativeHandle();
    ASSERT_TRUE (pumpUntil ([&] { return ! xwindows::descendantsOf (native).empty(); }, 30000));
    const auto pluginWindows = xwindows::descendantsOf (native);

    view.setEditorsAlwaysOnTop (true);
    EXPECT_TRUE (pumpUntil ([&] { return WindowManager::isMarkedAbove (*window); }, 30000));
    EXPECT_EQ ((unsigned long) window->getPeer()->getNativeHandle(), native);
    for (auto w : pluginWindows)
        EXPECT_TRUE (xwindows::exists (w)) << "the plug-in's window " << w << " went with the pin";

    view.setEditorsAlwaysOnTop (false);
    EXPECT_TRUE (pumpUntil ([&] { return ! WindowManager::isMarkedAbove (*window); }, 30000));
    view.closeAllEditors();
}

TEST_F (WindowChromeWm, AResizableWindowSizesFromItsEdgesAndCorner)
{
    juce::DocumentWindow window ("Jam", Palette::darkest, juce::DocumentWindow::closeButton, true);
    window.setUsingNativeTitleBar (false);
    window.setTitleBarHeight (WindowChrome::titleBarHeight);
    window.setContentOwned (make (400, 260), true);
    window.setResizable (true, false);
    window.setResizeLimits (200, 150, 1200, 900);
    window.centreWithSize (window.getWidth(), window.getHeight());
    WindowChrome::styleTopLevelWindow (window);
    shown (window);

    struct Case { const char* edge; juce::Point<int> from; juce::Point<int> by; juce::Rectangle<int> (*expected) (juce::Rectangle<int>); };
    const auto bounds = [&] { return window.getScreenBounds(); };
    const Case cases[] = {
        { "right", bounds().getCentre().withX (bounds().getRight() - 2), { 80, 0 },
          [] (juce::Rectangle<int> b) { return b.withWidth (b.getWidth() + 80); } },
        { "bottom", {}, { 0, 60 }, [] (juce::Rectangle<int> b) { return b.withHeight (b.getHeight() + 60); } },
        { "top-left corner", {}, { -40, -30 }, [] (juce::Rectangle<int> b) { return b.withTrimmedLeft (-40).withTrimmedTop (-30); } },
    };

    for (auto& c : cases)
    {
        const auto before = bounds();
        auto from = c.from;
        if (juce::String (c.edge) == "bottom")
            from = before.getCentre().withY (before.getBottom() - 2);
        else if (juce::String (c.edge) == "top-left corner")
            from = before.getTopLeft() + juce::Point<int> (1, 1);

        ASSERT_TRUE (xdotool::drag (from, from + c.by, between)) << c.edge;
        const auto expected = c.expected (before);
        EXPECT_TRUE (pumpUntil ([&] { return (bounds().getTopLeft() - expected.getTopLeft()).getDistanceFromOrigin() <= 2
                                             && std::abs (bounds().getWidth() - expected.getWidth()) <= 2
                                             && std::abs (bounds().getHeight() - expected.getHeight()) <= 2; }, 30000))
            << c.edge << ": " << bounds().toString() << ", expected " << expected.toString();
    }
}
