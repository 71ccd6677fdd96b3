/*
 * Keeps a base size and a scale, and derives from them the outer bounds, the drag limits and the
 * view's transform. The program's changes go from the base size through applyUiScale to setBounds;
 * sizes from outside go the other way, from resized or the end of a native interaction through
 * baseSizeFromWindow. The flag applyingSize tells the two directions apart inside the callbacks.
 * The title bar is not scaled, so its height is added or taken off outside the scale.
 * setContentSize has to come before restoreSize, which fits the saved size to the content's
 * limits.
 */
#include "jam/JamWindow.h"
#include <utility>
#include "platform/WindowManager.h"
#include "ui/WindowChrome.h"

namespace
{
    constexpr double fadeMs = 140.0;
    constexpr int heightLimit = 8192;
    constexpr int handleSize = 28;
    constexpr int resizeEdge = 4;
}

JamWindow::JamWindow (int mode)
    : juce::DocumentWindow (mode == practiceMode ? "Practice" : "Jam", juce::Colour (0xff0a0e14),
                            juce::DocumentWindow::closeButton, true),
      windowMode (mode == practiceMode ? practiceMode : jamMode)
{
    setUsingNativeTitleBar (false);
    setTitleBarHeight (titleBarHeight);
    // Set before the constrainer is in use; a Jam window lets its top edge change the height as
    // usual.
    constrainer.keepHeightOnTopDrag = ! isJam();
    setConstrainer (&constrainer);
    setResizable (true, false);
    watchBorder();
    setOpaque (true);

    scaleHandle.setMouseCursor (juce::MouseCursor::BottomRightCornerResizeCursor);
    Component::addAndMakeVisible (scaleHandle);
    scaleHandle.setAlwaysOnTop (true);
    scaleCustomized = isJam() ? UiSettings::getJamScaleCustomized() : UiSettings::getPracticeScaleCustomized();
    WindowChrome::styleTopLevelWindow (*this);
}

JamWindow::~JamWindow()
{
    stopTimer();

    // The listener and the constrainer are members and go before the base class does, so both are
    // detached while the border still exists.
    if (watchedBorder != nullptr)
        watchedBorder->removeMouseListener (&borderWatch);

    setConstrainer (nullptr);
    setViewComponent (nullptr);
}

// Can be called again and again: the listener is added only to a border not watched yet. resized
// calls it because JUCE may have replaced the border component since the last time.
void JamWindow::watchBorder()
{
    // The window's own resize border, made by setResizable.
    for (auto* child : getChildren())
        if (auto* border = dynamic_cast<juce::ResizableBorderComponent*> (child))
            if (border != watchedBorder.getComponent())
            {
                border->addMouseListener (&borderWatch, false);
                watchedBorder = border;
            }
}

void JamWindow::setViewComponent (juce::Component* newView)
{
    if (view != nullptr && view != newView)
    {
        // The view outlives its stay here, so it leaves without this window's scale and without
        // the image cache of a drag.
        view->setTransform ({});
        view->setBufferedToImage (false);

        // Another parent may have taken the view already, and then it is not ours to remove.
        if (view->getParentComponent() == this)
            removeChildComponent (view);
    }

    view = newView;

    if (newView == nullptr)
        return;

    newView->setTransform ({});
    Component::addAndMakeVisible (newView);
    scaleHandle.toFront (false);
    layoutContent();
}

int JamWindow::maximumContentHeight() const noexcept
{
    return juce::jmax (contentHeight, maxHeight);
}

//==============================================================================
void JamWindow::setContentSize (int minWidth, int minHeight, bool flexible, int maximumHeight, int wantedWidth)
{
    minimumWidth = juce::jmax (1, minWidth);
    preferredWidth = wantedWidth > 0 ? juce::jmax (minimumWidth, wantedWidth) : minimumWidth;
    contentHeight = juce::jmax (1, minHeight);
    flexibleHeight = flexible;
    maxHeight = maximumHeight > 0 ? juce::jmax (contentHeight, maximumHeight) : (flexible ? heightLimit : contentHeight);

    // A Practice window has no width below the preferred one, so both values are made the same.
    if (! isJam())
        minimumWidth = preferredWidth;

    if (! sizeInitialised)
    {
        size.setBaseSize (isJam() ? minimumWidth : preferredWidth, contentHeight);
        // The ratio lets the width follow later content. With a minimum of 700 and a preferred
        // width of 1000 it is 0.7; if the preferred width then becomes 1200, the Jam window goes
        // to 840.
        widthRatio = (float) size.baseWidth / (float) preferredWidth;
        sizeInitialised = true;
    }
    else if (! isJam())
    {
        // A Practice window only grows here: its present size stays unless the new content needs
        // more.
        size.setBaseSize (juce::jmax (preferredWidth, size.baseWidth), juce::jmax (contentHeight, size.baseHeight));
    }
    else
    {
        // A flexible Jam height stays as it was while it lies within the new limits; a fixed one
        // goes straight to the content's height.
        const auto height = flexibleHeight && size.baseHeight >= contentHeight ? juce::jmin (size.baseHeight, maxHeight)
                                                                               : contentHeight;
        const auto width = juce::jlimit (minimumWidth, juce::jmax (minimumWidth, widthLimit),
                                         juce::roundToInt ((float) preferredWidth * widthRatio));
        size.setBaseSize (width, height);
    }

    WindowChrome::beginWindowResize (*this);
    // The present scale is passed again so that the new base size reaches the limits, the bounds
    // and the layout, and the scale's upper limit is worked out anew for it.
    applyUiScale (size.scale, false);
    WindowChrome::endWindowResize (*this);
}

void JamWindow::restoreSize (float mainUiScale)
{
    if (isOnDesktop())
        WindowManager::setAlwaysOnTop (*this, UiSettings::getAlwaysOnTop());

    if (isJam())
    {
        const auto saved = UiSettings::getJamWindowSize (minimumWidth, contentHeight);
        widthCustomized = UiSettings::getJamWindowWidthCustomized();
        // A saved width counts only when the player chose it and it still holds the content;
        // otherwise the window opens at its minimum width.
        const auto width = widthCustomized && saved.width >= minimumWidth ? juce::jmin (saved.width, widthLimit) : minimumWidth;
        widthRatio = (float) width / (float) preferredWidth;
        const auto height = flexibleHeight ? juce::jlimit (contentHeight, maximumContentHeight(), saved.height) : contentHeight;
        size.setBaseSize (width, height);
    }
    else
    {
        const auto saved = UiSettings::getPracticeWindowSize (preferredWidth, contentHeight);
        size.setBaseSize (juce::jmax (preferredWidth, saved.width), juce::jmax (contentHeight, saved.height));
    }

    // From now on setContentSize adjusts the restored size instead of starting from the content's
    // own.
    sizeInitialised = true;

    // A scale the player chose for this window stays its own.
    auto scale = mainUiScale;

    if (scaleCustomized)
        scale = isJam() ? UiSettings::getJamScale() : UiSettings::getPracticeScale();

    if (getSpaceBesideMainWindow != nullptr)
    {
        const auto space = getSpaceBesideMainWindow();

        if (space.x > 0 && space.y > 0)
        {
            const auto frame = getVisibleFrame();
            // Without a native frame at the top, the sum uses the title bar's height above and 1
            // pixel on the other sides.
            const auto border = frame.getTop() > 0 ? frame : juce::BorderSize<int> (titleBarHeight, 1, 1, 1);
            // The room can only lower the scale, down to 0.75. With 1000 pixels of width, sides of
            // 1 pixel and a base width of 1040, the width allows 998 / 1040, about 0.96.
            scale = juce::jmax (0.75f, juce::jmin (scale, (float) (space.x - border.getLeftAndRight()) / (float) size.baseWidth,
                                                   (float) (space.y - border.getTopAndBottom()) / (float) size.baseHeight));
        }
    }

    // Not persisted, so a scale lowered for lack of room does not replace the one the player
    // chose.
    applyUiScale (scale, false);
}

// Takes a scale to the whole window: limits it, stores it if asked, then sets limits, bounds and
// layout from the base size. The base size itself stays as it is.
void JamWindow::applyUiScale (float scale, bool persist)
{
    // The upper limit depends on the base size, with the title bar counted in, so size has to be
    // set before this call.
    scale = juce::jmin (clampUiScale (scale), defaultUiScaleFor (size.baseWidth, size.baseHeight + titleBarHeight));
    size.setScale (scale);

    if (persist)
    {
        scaleCustomized = true;

        if (isJam())
        {
            // What is stored is the scale after limiting, not the one asked for.
            UiSettings::setJamScale (size.scale);
            UiSettings::setJamScaleCustomized (true);
        }
        else
        {
            UiSettings::setPracticeScale (size.scale);
            UiSettings::setPracticeScaleCustomized (true);
        }
    }

    // setBounds calls resized at once. With this flag set, resized does not work the base size out
    // from the rounded window size, which could shift it by a pixel at each change of scale.
    const juce::ScopedValueSetter<bool> busy (applyingSize, true);

    // During a drag of the corner handle the limits and the final size check are left out;
    // scaleDragEnded clears the flag and comes through here once more to do both.
    if (! scaleDragging)
        updateConstrainer();

    setBounds (getX(), getY(), size.getWidth(), scaledWindowHeight());
    layoutContent();

    if (! scaleDragging)
        syncWindowSize();
}

void JamWindow::resetUiScale()
{
    const auto scale = getDefaultScale != nullptr ? getDefaultScale() : UiSettings::getScale();
    scaleCustomized = false;

    if (isJam())
        UiSettings::setJamScaleCustomized (false);
    else
        UiSettings::setPracticeScaleCustomized (false);

    WindowChrome::beginWindowResize (*this);
    // Persisting here would set the customised flag again, just after it was cleared.
    applyUiScale (scale, false);
    WindowChrome::endWindowResize (*this);
}

// Turns the base limits into window pixels. A content height of 640 at scale 1.25 gives 800, plus
// 32 for the title bar, so 832. Has to run again whenever the scale or the content's limits
// change.
void JamWindow::updateConstrainer()
{
    const auto s = size.scale;
    const auto minWidth = juce::roundToInt ((float) (isJam() ? minimumWidth : preferredWidth) * s);
    const auto maxWidth = isJam() ? juce::roundToInt ((float) widthLimit * s) : widthLimit;
    const auto minHeight = juce::roundToInt ((float) contentHeight * s) + titleBarHeight;
    const auto maxContent = isJam() ? juce::roundToInt ((float) maximumContentHeight() * s) : heightLimit;
    // A maximum below its minimum would make the limits contradict each other, so the minimum
    // wins.
    constrainer.setSizeLimits (minWidth, minHeight, juce::jmax (minWidth, maxWidth),
                               juce::jmax (minHeight, maxContent + titleBarHeight));
}

// Puts the window back to what base size and scale ask for when it has ended up at another size,
// for example after rounding or limiting at the end of a drag.
void JamWindow::syncWindowSize()
{
    if (getWidth() == size.getWidth() && getHeight() == scaledWindowHeight())
        return;

    const juce::ScopedValueSetter<bool> busy (applyingSize, true);
    setSize (size.getWidth(), scaledWindowHeight());
}

void JamWindow::placeHandle()
{
    scaleHandle.setBounds (getWidth() - handleSize, getHeight() - handleSize, handleSize, handleSize);
    scaleHandle.toFront (false);
}

void JamWindow::layoutContent()
{
    if (view != nullptr && view->getParentComponent() == this)
    {
        if (juce::approximatelyEqual (size.scale, 1.0f))
            view->setTransform ({});
        else
            view->setTransform (juce::AffineTransform::scale (size.scale, size.scale, 0.0f, (float) titleBarHeight));

        view->setBounds (0, titleBarHeight, size.baseWidth, size.baseHeight);
    }

    placeHandle();
}

// The way back from window to base size: the title bar comes off before the division, so a height
// of 832 at scale 1.25 gives 640. The result is kept within the content's limits, and may
// therefore differ from the window until syncWindowSize runs.
void JamWindow::baseSizeFromWindow()
{
    const auto s = size.scale;
    const auto wB = juce::roundToInt ((float) getWidth() / s);
    const auto hB = juce::roundToInt ((float) (getHeight() - titleBarHeight) / s);
    auto height = juce::jmax (contentHeight, hB);

    if (! isJam())
    {
        size.setBaseSize (juce::jmax (preferredWidth, wB), height);
        return;
    }

    const auto width = wB >= minimumWidth ? juce::jmin (wB, widthLimit) : minimumWidth;
    // Taken from the limited width, so the next setContentSize keeps the proportion the player
    // sees.
    widthRatio = (float) width / (float) preferredWidth;
    height = flexibleHeight ? juce::jmin (maximumContentHeight(), height) : contentHeight;
    size.setBaseSize (width, height);
}

void JamWindow::saveSize()
{
    if (isJam())
        UiSettings::setJamWindowSize (size.baseWidth >= minimumWidth ? juce::jmin (size.baseWidth, widthLimit) : minimumWidth,
                                      size.baseHeight >= contentHeight ? juce::jmin (size.baseHeight, maximumContentHeight())
                                                                       : contentHeight);
    else
        UiSettings::setPracticeWindowSize (juce::jmax (preferredWidth, size.baseWidth), juce::jmax (contentHeight, size.baseHeight));
}

void JamWindow::setCachedDrawing (bool cached)
{
    if (view != nullptr && view->getParentComponent() == this)
    {
        view->setBufferedToImage (cached);

        // The image may have been drawn at another scale, so the view is drawn afresh once it is
        // no longer cached.
        if (! cached)
            view->repaint();
    }
}

//==============================================================================
void JamWindow::showFadingIn()
{
    // This sets the opacity to 1, so a window still fading in passes the next test and is simply
    // shown in full instead of starting its fade again.
    cancelFade();

    if (isOnDesktop() && isVisible() && getAlpha() > 0.95f)
    {
        WindowChrome::bringWindowToFront (*this);
        return;
    }

    // Made transparent before it becomes visible, or the window would flash up opaque before the
    // fade.
    setAlpha (0.0f);
    setVisible (true);
    WindowChrome::styleTopLevelWindow (*this);
    updateConstrainer();
    syncWindowSize();

    if (onLayoutChanged != nullptr)
        onLayoutChanged();

    WindowChrome::bringWindowToFront (*this);
    fading = true;
    fadeStart = juce::Time::getMillisecondCounterHiRes();
    startTimerHz (60);
}

void JamWindow::cancelFade()
{
    fading = false;
    stopTimer();
    setAlpha (1.0f);
}

void cancelWindowFade (JamWindow& window)
{
    window.cancelFade();
}

void JamWindow::timerCallback()
{
    const auto t = (juce::Time::getMillisecondCounterHiRes() - fadeStart) / fadeMs;

    // A tick after the fade's end lands here, and cancelFade leaves the opacity at exactly 1. Half
    // way, at 70 ms, the line below sets 0.5.
    if (! fading || t >= 1.0)
    {
        cancelFade();
        return;
    }

    setAlpha ((float) juce::jlimit (0.0, 1.0, t));
}

//==============================================================================
void JamWindow::setNativeInteraction (bool active)
{
    // Interactions do not nest: a second start changes nothing, and the first end closes it.
    if (isNativeInteractionActive() == active)
        return;

    getProperties().set ("nativeWindowInteraction", active);
    setCachedDrawing (active);

    // An end that arrives while the program sets the size takes nothing from the window, as the
    // base size is already right.
    if (active || applyingSize)
        return;

    const auto previousWidth = size.baseWidth;
    baseSizeFromWindow();

    // A plain move or a change of height alone does not count as choosing a width.
    if (isJam() && size.baseWidth != previousWidth)
    {
        widthCustomized = true;
        UiSettings::setJamWindowWidthCustomized (true);
    }

    saveSize();
    // The order matters: the base size is limited first, then the window is snapped to it. That
    // resize only places the handle, as applyingSize is set, so layoutContent has to follow for
    // the view.
    syncWindowSize();
    layoutContent();

    if (onLayoutChanged != nullptr)
        onLayoutChanged();
}

bool JamWindow::isNativeInteractionActive() const
{
    return (bool) getProperties().getWithDefault ("nativeWindowInteraction", false);
}

juce::BorderSize<int> getVisibleWindowBounds (const juce::Component& component)
{
    if (auto* peer = component.getPeer())
        if (const auto frame = peer->getFrameSizeIfPresent())
            return *frame;

    return {};
}

juce::BorderSize<int> JamWindow::getVisibleFrame() const
{
    return getVisibleWindowBounds (*this);
}

void JamWindow::closeButtonPressed()
{
    // Saved while still visible, because the delayed save skips a hidden window.
    saveSize();
    cancelFade();
    setVisible (false);

    if (onClosed != nullptr)
        onClosed();
}

void JamWindow::moved()
{
    juce::DocumentWindow::moved();

    if (onMoved != nullptr)
        onMoved();
}

void JamWindow::resized()
{
    juce::DocumentWindow::resized();
    watchBorder();

    // The window's edges resize it: a thin border above the title bar and the view.
    if (auto* border = dynamic_cast<juce::ResizableBorderComponent*> (watchedBorder.getComponent()))
    {
        border->setBorderThickness (juce::BorderSize<int> (resizeEdge));
        // The border has to lie above the title bar and the view to get the mouse at the edges.
        border->toFront (false);
    }

    // The view keeps its old layout and cached image during the interaction; setNativeInteraction
    // lays it out at the end.
    if (isNativeInteractionActive())
    {
        placeHandle();
        return;
    }

    // Neither the program nor a bracketed drag set this size, so the window's new size becomes the
    // base size.
    if (! applyingSize)
    {
        baseSizeFromWindow();
        layoutContent();
        saveSizeSoon();
    }
    else
    {
        placeHandle();
    }

    if (onLayoutChanged != nullptr && isShowing())
        onLayoutChanged();
}

void JamWindow::saveSizeSoon()
{
    // A size the window manager gave (its keys, its resize grip, a maximise)
    // is kept once it settles, as the border's drags are.
    if (std::exchange (sizeSavePending, true))
        return;

    // The window may be deleted within the 500 ms, and the pointer is then null.
    juce::Component::SafePointer<JamWindow> safe (this);
    juce::Timer::callAfterDelay (500, [safe]
    {
        if (safe == nullptr)
            return;

        safe->sizeSavePending = false;

        // An interaction still running stores its size when it ends, so a half-finished drag is
        // not saved here.
        if (safe->sizeInitialised && safe->isVisible() && ! safe->isNativeInteractionActive())
            safe->saveSize();
    });
}

void JamWindow::visibilityChanged()
{
    juce::DocumentWindow::visibilityChanged();
    WindowChrome::styleTopLevelWindow (*this);
    updateConstrainer();

    if (! applyingSize)
        syncWindowSize();
}

void JamWindow::parentHierarchyChanged()
{
    juce::DocumentWindow::parentHierarchyChanged();
    // Going on or off the desktop gives the window another native peer or none, so the style,
    // limits and size are applied again.
    WindowChrome::styleTopLevelWindow (*this);
    updateConstrainer();

    if (! applyingSize)
        syncWindowSize();
}

void JamWindow::mouseDoubleClick (const juce::MouseEvent&)
{
    // The title bar's double-click: the content and the handle take their own.
    resetUiScale();
}

//==============================================================================
void JamWindow::PracticeConstrainer::checkBounds (juce::Rectangle<int>& bounds, const juce::Rectangle<int>& previous,
                                                  const juce::Rectangle<int>& limits, bool stretchingTop, bool stretchingLeft,
                                                  bool stretchingBottom, bool stretchingRight)
{
    // Clearing stretchingTop makes the base class treat the top as fixed. A drag of the top left
    // corner still changes the width, since stretchingLeft is passed on.
    if (keepHeightOnTopDrag && stretchingTop && ! stretchingBottom)
    {
        bounds.setY (previous.getY());
        bounds.setHeight (previous.getHeight());
        stretchingTop = false;
    }

    juce::ComponentBoundsConstrainer::checkBounds (bounds, previous, limits, stretchingTop, stretchingLeft,
                                                   stretchingBottom, stretchingRight);
}

void JamWindow::BorderWatch::mouseDown (const juce::MouseEvent& e)
{
    if (! e.mods.isLeftButtonDown())
        return;

    active = true;
    window.setNativeInteraction (true);
}

void JamWindow::BorderWatch::mouseUp (const juce::MouseEvent&)
{
    // Ends only an interaction this listener began, so the release of another button does not
    // close one started elsewhere.
    if (std::exchange (active, false))
        window.setNativeInteraction (false);
}

//==============================================================================
void JamWindow::scaleDragStarted()
{
    scaleDragging = true;
    setCachedDrawing (true);
}

void JamWindow::scaleDragged (juce::Point<int> screenPosition, juce::Point<int> startPosition, float startScale)
{
    const auto w = (float) juce::jmax (1, size.baseWidth), h = (float) juce::jmax (1, size.baseHeight);
    const auto d = screenPosition - startPosition;
    // Projects the drag onto the window's diagonal. With a base size of 600 x 800, a drag of (60,
    // 80) gives 100000 / 1000000, so the scale rises by 0.1; a drag across the diagonal changes
    // nothing. Counting from startScale keeps rounding and limits from adding up over the drag.
    applyUiScale (startScale + ((float) d.x * w + (float) d.y * h) / juce::jmax (1.0f, w * w + h * h), false);
}

void JamWindow::scaleDragEnded()
{
    // Cleared first, so that this last call also updates the limits and checks the window's size.
    scaleDragging = false;
    applyUiScale (getUiScale(), true);
    setCachedDrawing (false);
}

void JamWindow::scaleDragReset()
{
    // Cleared before the reset for the same reason; the scale reached by the drag is not stored.
    scaleDragging = false;
    setCachedDrawing (false);
    resetUiScale();
}
