#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>

#include "app/UiSettings.h"

// The detachable window of the Practice view (practiceMode, titled
// "Practice") or the Jam view (jamMode, titled "Jam"). It shows a view the
// main component owns, without owning it, laid out unscaled and scaled by the
// window's own UI scale, under our title bar with a close button; its height
// is flexible between the content's limits. Closing only hides it.
//
// The main component creates one per kind on first use and places it beside
// the main window; the hooks report what the player did to it. Moves and
// resizes the window manager performs are told apart from the program's own
// by setNativeInteraction, which the main component and the window's own
// quiet timer call. Message thread only.
class JamWindow : public juce::DocumentWindow,
                  private juce::Timer
{
public:
    enum Mode { jamMode = 0, practiceMode = 1 };

    explicit JamWindow (int windowMode);
    ~JamWindow() override;

    //==============================================================================
    // Hooks, each called only when set.
    std::function<void()> onClosed;          // after the close button hid the window
    std::function<void()> onMoved;           // from the window's move callback
    std::function<void()> onLayoutChanged;   // after a resize and after showFadingIn
    std::function<float()> getDefaultScale;  // the scale a reset goes back to
    // The room left beside the main window on its display (width, height).
    std::function<juce::Point<int>()> getSpaceBesideMainWindow;

    int getWindowMode() const noexcept           { return windowMode; }
    float getUiScale() const noexcept            { return uiScale; }

    // The view shown, not owned; null clears it.
    void setViewComponent (juce::Component* view);
    juce::Component* getViewComponent() const noexcept   { return getContentComponent(); }

    // The content's limits in unscaled pixels: a maximum height of 0 means
    // 8192 with a flexible height (else the minimum height), a preferred
    // width of 0 the minimum width.
    void setContentSize (int minimumWidth, int minimumHeight, bool flexibleHeight, int maximumHeight, int preferredWidth);
    juce::Point<int> getContentSize() const noexcept     { return { contentWidth, contentHeight }; }

    // The saved size and scale of the window's kind, at this UI scale unless
    // the player chose one for the window, fitted to the display.
    void restoreSize (float mainUiScale);
    // Back to the default scale; the customised flag is cleared.
    void resetUiScale();

    // Shows the window, brings it to the front and fades it in over 140 ms
    // (an almost opaque visible window is only brought to the front).
    void showFadingIn();
    void cancelFade();

    // The start (true) or end (false) of a move or resize the window manager
    // performs; the end stores the new size. Kept in the component property
    // nativeWindowInteraction.
    void setNativeInteraction (bool active);
    bool isNativeInteractionActive() const;

    // The visible native frame around the window (our title bar is part of
    // the window, so without a frame of the window manager's it is empty).
    juce::BorderSize<int> getVisibleFrame() const;

    //==============================================================================
    void closeButtonPressed() override;
    void moved() override;
    void resized() override;
    void visibilityChanged() override;
    void parentHierarchyChanged() override;
    juce::BorderSize<int> getBorderThickness() override   { return {}; }

    static constexpr int titleBarHeight = 32;

private:
    void timerCallback() override;
    void layoutView();
    int maximumContentHeight() const noexcept;
    void storeSize();

    const int windowMode;
    int minWidth = 1, minHeight = 1, maxHeight = 1, preferredWidth = 1;
    int contentWidth = 1, contentHeight = 1;
    float uiScale = 1.0f;
    bool sizing = false;
    double fadeStart = 0.0;
    bool fading = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (JamWindow)
};

// Cancels a running fade of the window; its opacity goes back to 1.
void cancelWindowFade (JamWindow& window);
