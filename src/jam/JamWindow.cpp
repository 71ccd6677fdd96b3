#include "jam/JamWindow.h"
#include "ui/WindowChrome.h"

namespace
{
    constexpr double fadeMs = 140.0;
    constexpr int heightLimit = 8192;
}

JamWindow::JamWindow (int mode)
    : juce::DocumentWindow (mode == practiceMode ? "Practice" : "Jam", juce::Colour (0xff0a0e14),
                            juce::DocumentWindow::closeButton, true),
      windowMode (mode == practiceMode ? practiceMode : jamMode)
{
    setUsingNativeTitleBar (false);
    setTitleBarHeight (titleBarHeight);
    setResizable (true, false);
    WindowChrome::styleTopLevelWindow (*this);
}

JamWindow::~JamWindow()
{
    stopTimer();
    clearContentComponent();
}

void JamWindow::setViewComponent (juce::Component* view)
{
    if (view == nullptr)
    {
        clearContentComponent();
        return;
    }

    view->setTransform ({});
    setContentNonOwned (view, false);
    layoutView();
}

int JamWindow::maximumContentHeight() const noexcept
{
    return juce::jmax (minHeight, maxHeight);
}

void JamWindow::setContentSize (int minimumWidth, int minimumHeight, bool flexibleHeight, int maximumHeight, int wantedWidth)
{
    minWidth = juce::jmax (1, minimumWidth);
    minHeight = juce::jmax (1, minimumHeight);
    maxHeight = flexibleHeight ? (maximumHeight > 0 ? juce::jmax (minHeight, maximumHeight) : heightLimit) : minHeight;
    preferredWidth = wantedWidth > 0 ? juce::jmax (minWidth, wantedWidth) : minWidth;

    contentWidth = preferredWidth;
    contentHeight = juce::jlimit (minHeight, maximumContentHeight(), contentHeight);

    const juce::ScopedValueSetter<bool> busy (sizing, true);
    setResizeLimits (juce::roundToInt ((float) contentWidth * uiScale), juce::roundToInt ((float) minHeight * uiScale) + titleBarHeight,
                     juce::roundToInt ((float) contentWidth * uiScale),
                     juce::roundToInt ((float) maximumContentHeight() * uiScale) + titleBarHeight);
    setSize (juce::roundToInt ((float) contentWidth * uiScale), juce::roundToInt ((float) contentHeight * uiScale) + titleBarHeight);
    layoutView();
}

void JamWindow::restoreSize (float mainUiScale)
{
    const auto practice = windowMode == practiceMode;
    const auto customised = practice ? UiSettings::getPracticeScaleCustomized() : UiSettings::getJamScaleCustomized();
    auto scale = clampUiScale (customised ? (practice ? UiSettings::getPracticeScale() : UiSettings::getJamScale())
                                          : mainUiScale);

    const auto saved = practice ? UiSettings::getPracticeWindowSize (contentWidth, contentHeight)
                                : UiSettings::getJamWindowSize (contentWidth, contentHeight);
    const auto height = juce::jlimit (minHeight, maximumContentHeight(), saved.height);

    // Never larger than the display holds.
    const auto& displays = juce::Desktop::getInstance().getDisplays();
    const auto* display = isOnDesktop() ? displays.getDisplayForRect (getScreenBounds()) : displays.getPrimaryDisplay();

    if (display != nullptr)
    {
        const auto area = display->userArea;
        scale = juce::jmin (scale, (float) area.getWidth() / (float) contentWidth,
                            (float) juce::jmax (1, area.getHeight() - titleBarHeight) / (float) height);
        scale = juce::jmax (0.5f, scale);
    }

    uiScale = scale;
    contentHeight = height;
    setContentSize (minWidth, minHeight, maxHeight > minHeight, maxHeight == heightLimit ? 0 : maxHeight, preferredWidth);
}

void JamWindow::resetUiScale()
{
    const auto scale = getDefaultScale != nullptr ? getDefaultScale() : UiSettings::getScale();

    if (windowMode == practiceMode)
        UiSettings::setPracticeScaleCustomized (false);
    else
        UiSettings::setJamScaleCustomized (false);

    WindowChrome::beginWindowResize (*this);
    uiScale = clampUiScale (scale);
    setContentSize (minWidth, minHeight, maxHeight > minHeight, maxHeight == heightLimit ? 0 : maxHeight, preferredWidth);
    WindowChrome::endWindowResize (*this);
}

void JamWindow::layoutView()
{
    auto* view = getContentComponent();

    if (view == nullptr)
        return;

    const auto height = juce::jmax (1, juce::roundToInt ((float) (getHeight() - titleBarHeight) / uiScale));

    if (juce::approximatelyEqual (uiScale, 1.0f))
        view->setTransform ({});
    else
        view->setTransform (juce::AffineTransform::scale (uiScale, uiScale, 0.0f, (float) titleBarHeight));

    view->setBounds (0, titleBarHeight, contentWidth, height);
}

void JamWindow::storeSize()
{
    if (windowMode == practiceMode)
        UiSettings::setPracticeWindowSize (contentWidth, contentHeight);
    else
        UiSettings::setJamWindowSize (contentWidth, contentHeight);
}

//==============================================================================
void JamWindow::showFadingIn()
{
    const auto wasOpaque = isVisible() && getAlpha() > 0.95f;

    if (! isVisible())
        setAlpha (0.0f);

    setVisible (true);
    WindowChrome::styleTopLevelWindow (*this);
    WindowChrome::bringWindowToFront (*this);

    if (! wasOpaque)
    {
        fading = true;
        fadeStart = juce::Time::getMillisecondCounterHiRes();
        startTimerHz (60);
    }

    if (onLayoutChanged != nullptr)
        onLayoutChanged();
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
    getProperties().set ("nativeWindowInteraction", active);

    if (! active)
        storeSize();
}

bool JamWindow::isNativeInteractionActive() const
{
    return (bool) getProperties().getWithDefault ("nativeWindowInteraction", false);
}

juce::BorderSize<int> JamWindow::getVisibleFrame() const
{
    if (auto* peer = getPeer())
        if (const auto frame = peer->getFrameSizeIfPresent())
            return *frame;

    return {};
}

void JamWindow::closeButtonPressed()
{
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

    if (! sizing && isShowing())
    {
        // A resize by the player: the content takes the new height and keeps it.
        contentHeight = juce::jlimit (minHeight, maximumContentHeight(),
                                      juce::roundToInt ((float) (getHeight() - titleBarHeight) / uiScale));
        storeSize();
    }

    layoutView();

    if (! sizing && isShowing() && onLayoutChanged != nullptr)
        onLayoutChanged();
}

void JamWindow::visibilityChanged()
{
    juce::DocumentWindow::visibilityChanged();
    WindowChrome::styleTopLevelWindow (*this);
}

void JamWindow::parentHierarchyChanged()
{
    juce::DocumentWindow::parentHierarchyChanged();
    WindowChrome::styleTopLevelWindow (*this);
}
