/*
 * Frames the main component in a window whose size is a base size times a scale, and brings the
 * application up in steps. applyUiScale() sets the scale, lays the content out through
 * layoutContent() and sizes the window, while resized() pulls any other size back to the one the
 * scale gives. beginStartup() starts the audio engine after a delay, has the content restore the
 * session and ends in showStep(), which shows the window and calls the continuation. Moves,
 * minimising and the mini view are passed on to the content so that it can follow.
 */
#include "ui/MainWindow.h"
#include "app/StartupTimes.h"
#include "ui/MainComponent.h"
#include "app/Diagnostics.h"
#include "app/UiSettings.h"
#include "app/ProfileStore.h"
#include "app/ScanHooks.h"
#include "platform/WindowManager.h"
#include "ui/WindowChrome.h"

#include <cmath>
#include <limits>

namespace
{
    // The settings migration runs first, before anything of the window reads them.
    juce::String titleAfterSettingsMigration()
    {
        UiSettings::migrateWelcomeCompleted();
        return "Tonmarr";
    }
}

// The base class is initialised before the members, so the settings migration in its title
// argument also runs before engine and pluginManager are built.
MainWindow::MainWindow()
    : juce::DocumentWindow (titleAfterSettingsMigration(), juce::Colour (0xff0a0e14), juce::DocumentWindow::allButtons, true),
      engine (ProfileStore::getActiveProfileFolder()),
      pluginManager (ProfileStore::getActiveProfileFolder(), ProfileStore::getDataRoot(), ScanHooks::applicationOptions())
{
    // The device's listing and the drum kits get going while the window is built.
    engine.prepareStart();

    setUsingNativeTitleBar (false);
    setTitleBarHeight (titleBarHeight);
    setTitleBarTextCentred (false);
    setResizable (false, false);
    // The UI scale comes from the content's transform, so the desktop's global factor stays at 1.
    juce::Desktop::getInstance().setGlobalScaleFactor (1.0f);

    if (UiSettings::getAlwaysOnTop())
        WindowManager::setAlwaysOnTop (*this, true);

    auto* content = new MainComponent (engine, pluginManager, true);
    // The size the content gave itself is the size at scale 1. The minimum of 1 keeps the window
    // size and the divisions in scaleDragged() valid.
    baseWidth = juce::jmax (content->getWidth(), 1);
    baseHeight = juce::jmax (content->getHeight(), 1);
    setContentOwned (content, false);
    applyUiScale (requestedScale, false);

    // Added through Component because ResizableWindow expects its children to be set as content.
    // As a sibling of the content, the handle is not scaled with it.
    Component::addAndMakeVisible (scaleHandle);
    scaleHandle.setAlwaysOnTop (true);
    scaleHandle.setMouseCursor (juce::MouseCursor::BottomRightCornerResizeCursor);

    // Applied without storing, as the value comes from the settings. Centring follows because it
    // needs the final size.
    applyUiScale (UiSettings::getScale(), false);
    centreWithSize (getWidth(), getHeight());
    WindowChrome::styleTopLevelWindow (*this);
    WindowChrome::setMaximiseHandler (*this, [this] { toggleMiniView(); });
    updateMiniViewButton();
}

MainWindow::~MainWindow()
{
    // The floating bar was built on a reference to the content, so it goes first. The content in
    // turn goes before engine and pluginManager, which are members and are destroyed after this
    // body.
    floatingBar.reset();
    clearContentComponent();
}

// shownMinimised changes only in minimisationStateChanged(), so once a change has been handled the
// ticks find both states equal and do nothing.
void MainWindow::MinimiseWatch::timerCallback()
{
    // The peer compares its minimised state and reports a change.
    if (auto* peer = window.getPeer())
        if (peer->isMinimised() != window.shownMinimised)
            peer->handleMovedOrResized();
}

void MainWindow::minimisationStateChanged (bool isNowMinimised)
{
    juce::DocumentWindow::minimisationStateChanged (isNowMinimised);

    // The same state can be reported more than once; a repeat must not hide or show the other
    // windows again.
    if (isNowMinimised == shownMinimised)
        return;

    shownMinimised = isNowMinimised;

    // The Practice and Jam windows go and come with the window.
    if (auto* content = getMainComponent())
        content->setDetachedWindowsMinimised (isNowMinimised);

    if (isNowMinimised)
    {
        // Built at the first minimising, then kept and only hidden when the window returns.
        if (floatingBar == nullptr)
            if (auto* content = getMainComponent())
                floatingBar = std::make_unique<FloatingRigBar> (*content);

        if (floatingBar != nullptr)
            floatingBar->show();
    }
    else if (floatingBar != nullptr)
    {
        floatingBar->setVisible (false);
    }
}

MainComponent* MainWindow::getMainComponent() const
{
    // Null when there is no content or it is of another type, which is why the callers test it.
    return dynamic_cast<MainComponent*> (getContentComponent());
}

void MainWindow::toggleMiniView()
{
    auto* content = getMainComponent();
    if (content == nullptr)
        return;

    // Judged by the scale in effect, not the requested one. At 1.2 in the full view one press
    // resets to 1 and the next enters the mini view; at 1.2 in the mini view a single press does
    // both, leaving it and resetting.
    const bool atDefault = std::abs (scale - 1.0f) <= std::numeric_limits<float>::epsilon();

    if (content->isMiniMode())
    {
        content->setMiniMode (false);
        if (! atDefault)
            applyUiScale (1.0f, true);
    }
    else if (atDefault)
    {
        content->setMiniMode (true);
    }
    else
    {
        // The first press in the full view only resets the scale.
        applyUiScale (1.0f, true);
    }

    updateMiniViewButton();
}

void MainWindow::updateMiniViewButton()
{
    const auto* content = getMainComponent();
    const bool mini = content != nullptr && content->isMiniMode();
    getProperties().set ("showRestoreGlyph", ! mini);

    if (auto* button = getMaximiseButton())
    {
        button->setTooltip (mini ? "Full view" : "Mini view");
        button->repaint();
    }
}

void MainWindow::beginHeaderDrag (juce::Point<int> mouseOnScreen)
{
    // Both start points are kept for the whole drag, as dragHeaderTo() works from them.
    headerDragActive = true;
    dragStartMouse = mouseOnScreen;
    dragStartWindow = getScreenPosition();
}

void MainWindow::dragHeaderTo (juce::Point<int> mouseOnScreen)
{
    if (! headerDragActive)
        return;

    // The window manager moves the window from here on, as it does a native title bar.
    if (mouseOnScreen != dragStartMouse && WindowManager::beginDrag (*this, WindowManager::Drag::move, dragStartMouse))
    {
        // Ends the manual drag, so later calls return early and do not move the window against the
        // window manager.
        headerDragActive = false;
        return;
    }

    if (auto* content = getMainComponent())
        content->noteMainWindowMoved();

    // Computed from the start of the drag, so no error builds up between calls: a mouse going from
    // (100, 50) to (130, 70) takes a window from (20, 10) to (50, 30).
    setTopLeftPosition (mouseOnScreen - dragStartMouse + dragStartWindow);
}

void MainWindow::endHeaderDrag()
{
    headerDragActive = false;
}

void MainWindow::beginStartup (std::function<void()> continuation)
{
    // The window may be deleted before a delayed callback runs; the pointer then turns null and
    // the chain ends.
    juce::Component::SafePointer<MainWindow> window (this);

    juce::Timer::callAfterDelay (100, [window, continuation]
    {
        if (window == nullptr)
            return;

        StartupTimes::log ("opening the audio device");

        auto* content = window->getMainComponent();
        // Without a pending deferred start nothing more happens here, and the continuation is not
        // called either.
        if (content == nullptr || ! content->isDeferredStartPending())
            return;

        const auto started = juce::Time::getMillisecondCounterHiRes();
        window->engine.start();
        char elapsed[32];
        std::snprintf (elapsed, sizeof (elapsed), "%g", juce::Time::getMillisecondCounterHiRes() - started);
        Diagnostics::log ("Audio initialized in " + juce::String (elapsed) + " ms");
        StartupTimes::log (window->engine.getDeviceManager().getCurrentAudioDevice() != nullptr
                               ? "audio device opened" : "no audio device opened");

        // The restore begins only after engine.start() has returned, and the window is shown from
        // its callback. The pointer is tested again there because the window may have gone
        // meanwhile.
        content->beginSessionRestore ([window, continuation]
        {
            if (window == nullptr)
                return;

            StartupTimes::log ("session restored");
            window->showStep (continuation);
        });
    });
}

void MainWindow::showStep (std::function<void()> continuation)
{
    // A window already visible is not brought to the front again, but the rest of the step still
    // runs.
    if (! isVisible())
    {
        setVisible (true);
        toFront (true);
    }

    Diagnostics::log ("Main window shown");
    StartupTimes::log ("main window shown");

    if (auto* content = getMainComponent())
        content->showJamWindowAtStartup();

    juce::Component::SafePointer<MainWindow> window (this);
    // The prompts wait 400 ms, so the continuation below is called before them.
    juce::Timer::callAfterDelay (400, [window]
    {
        if (window != nullptr)
            if (auto* content = window->getMainComponent())
                if (! content->isDeferredStartPending())
                    content->showStartupPrompts();
    });

    if (continuation != nullptr)
        continuation();
}

void MainWindow::applyUiScale (float newScale, bool store)
{
    // requestedScale keeps the wish, scale what the default for this base size allows. If 1.5 is
    // asked for and the default is 1.2, scale becomes 1.2, and a smaller base size can later raise
    // it towards 1.5.
    requestedScale = clampUiScale (newScale);
    scale = clampUiScale (juce::jmin (requestedScale, defaultUiScaleFor (baseWidth, baseHeight)));

    // Stores the limited value, not the request.
    if (store)
        UiSettings::setScale (scale);

    // Tells resized() that the size set below is intended. The content is laid out explicitly
    // because setBounds() does not call resized() when the size stays the same.
    const juce::ScopedValueSetter<bool> applying (applyingScale, true);
    layoutContent();
    // A base of 1000 x 600 at scale 1.5 gives 1500 x 900 plus the title bar, which is not scaled.
    setBounds (getX(), getY(),
               juce::jmax (1, juce::roundToInt ((float) baseWidth * scale)),
               juce::jmax (1, juce::roundToInt ((float) baseHeight * scale)) + titleBarHeight);
}

void MainWindow::layoutContent()
{
    auto* content = getContentComponent();
    if (content == nullptr)
        return;

    // The content keeps its base size in its own coordinates and only the transform enlarges it.
    // Scaling around the lower edge of the title bar keeps its top there: at 1.5, a point 100
    // below that edge lands 150 below it.
    if (juce::approximatelyEqual (scale, 1.0f))
        content->setTransform ({});
    else
        content->setTransform (juce::AffineTransform::scale (scale, scale, 0.0f, (float) titleBarHeight));

    content->setBounds (0, titleBarHeight, baseWidth, baseHeight);

    // Placed from the window's current size, so the handle stays 28 pixels wide at every scale. It
    // comes to the front without taking the focus.
    scaleHandle.setBounds (getWidth() - 28, getHeight() - 28, 28, 28);
    scaleHandle.toFront (false);
}

void MainWindow::setBaseSize (int width, int height)
{
    baseWidth = juce::jmax (width, 1);
    baseHeight = juce::jmax (height, 1);
    // Starts from the request, not the limited scale, so a limit that came from the old base size
    // does not stick.
    applyUiScale (requestedScale, false);
}

void MainWindow::setPinned (bool pinned)
{
    WindowManager::setAlwaysOnTop (*this, pinned);
    UiSettings::setAlwaysOnTop (pinned);
}

bool MainWindow::isPinned() const
{
    return WindowManager::isAlwaysOnTop (*this);
}

void MainWindow::maximiseButtonPressed()
{
    // The base version, which toggles full screen, is deliberately not called.
    WindowChrome::requestMaximise (*this);
}

void MainWindow::visibilityChanged()
{
    juce::DocumentWindow::visibilityChanged();
    WindowChrome::styleTopLevelWindow (*this);
}

void MainWindow::parentHierarchyChanged()
{
    // Going on or off the desktop can bring a new native window, so the styling is applied again
    // here and not only in the constructor.
    juce::DocumentWindow::parentHierarchyChanged();
    WindowChrome::styleTopLevelWindow (*this);
}

void MainWindow::paint (juce::Graphics& g)
{
    // Repaints inside the content leave the title bar alone.
    if (g.getClipBounds().intersects (juce::Rectangle<int> (0, 0, getWidth(), titleBarHeight)))
        juce::DocumentWindow::paint (g);
}

//==============================================================================
void MainWindow::scaleDragged (juce::Point<int> screenPosition, juce::Point<int>, float)
{
    const auto offset = screenPosition - getScreenPosition();
    // Averages the height and width ratios: with a base of 1000 x 600, an offset of (1200, 660)
    // gives (1.1 + 1.2) / 2 = 1.15. Offsets count as at least 1, so dragging past the top left
    // corner cannot give a zero or negative scale.
    const auto newScale = ((float) juce::jmax (offset.y, 1) / (float) juce::jmax (baseHeight, 1)
                         + (float) juce::jmax (offset.x, 1) / (float) juce::jmax (baseWidth, 1)) / 2.0f;
    applyUiScale (newScale, false);
}

void MainWindow::scaleDragEnded()
{
    // Stores the dragged scale once, at the end. Passing scale also lowers requestedScale to what
    // is on screen.
    applyUiScale (scale, true);
}

void MainWindow::scaleDragReset()
{
    applyUiScale (1.0f, true);
}

void MainWindow::resized()
{
    const int wantedWidth = juce::jmax (1, juce::roundToInt ((float) baseWidth * scale));
    const int wantedHeight = juce::jmax (1, juce::roundToInt ((float) baseHeight * scale)) + titleBarHeight;

    // A size from elsewhere is replaced by the one the scale gives. setSize() enters resized()
    // again, where applyingScale stops a second correction.
    if (! applyingScale && (getWidth() != wantedWidth || getHeight() != wantedHeight))
    {
        const juce::ScopedValueSetter<bool> applying (applyingScale, true);
        setSize (wantedWidth, wantedHeight);
    }

    juce::DocumentWindow::resized();
    layoutContent();

    if (auto* content = getMainComponent())
        content->followMainWindow();
}

void MainWindow::moved()
{
    juce::DocumentWindow::moved();

    if (auto* content = getMainComponent())
    {
        content->noteMainWindowMoved();
        content->followMainWindow();
    }
}

void MainWindow::showAndActivate()
{
    // Acts only on a hidden window; a visible one that lies behind others is left where it is.
    if (isVisible())
        return;

    setVisible (true);
    toFront (true);
}

void MainWindow::bringToFront()
{
    WindowChrome::bringWindowToFront (*this);
}

bool MainWindow::keyPressed (const juce::KeyPress& key)
{
    // A key that reached a focused child has already been offered to the content.
    if (auto* content = getContentComponent())
        if (! content->hasKeyboardFocus (true))
            return content->keyPressed (key);

    return false;
}

void MainWindow::closeButtonPressed()
{
    // Asks the application to quit and leaves the window open until it does.
    juce::JUCEApplication::getInstance()->systemRequestedQuit();
}

void updateStartupStatusText (const juce::String&)
{
}
