#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>

#include "app/UiSettings.h"
#include "ui/UiScaleHandle.h"
#include "platform/Hook.h"

// The detachable window of the Practice view (practiceMode, titled
// "Practice") or the Jam view (jamMode, titled "Jam"). It shows a view the
// main component owns, without owning it, at a base size in unscaled pixels
// enlarged or reduced by the window's own UI scale (0.75 to 1.75), under our
// title bar with a close button. The player resizes it by its border (the
// Jam window's width keeps its ratio to the view's preferred width; a
// Practice window's top edge does not resize it) and scales it with the
// corner handle; a double-click on the handle or the title bar goes back to
// the default scale. Size and scale are kept per kind in the UI settings.
// Closing only hides it.
//
// The main component creates one per kind on first use and places it beside
// the main window; the hooks report what the player did to it. Moves and
// resizes that are not the program's own are bracketed by
// setNativeInteraction (the border's drags here, the main window's moves by
// the main component); meanwhile the view is drawn from a cached image.
// Message thread only.
class JamWindow : public juce::DocumentWindow,
                  private UiScaleHandle::Target,
                  private juce::Timer
{
public:
    enum Mode { jamMode = 0, practiceMode = 1 };

    explicit JamWindow (int windowMode);
    ~JamWindow() override;

    //==============================================================================
    // Hooks, each called only when set.
    Hook<void()> onClosed;          // after the close button hid the window
    Hook<void()> onMoved;           // from the window's move callback
    Hook<void()> onLayoutChanged;   // after a resize and after showFadingIn
    Hook<float()> getDefaultScale;  // the scale a reset goes back to
    // The room left beside the main window on its display (width, height).
    Hook<juce::Point<int>()> getSpaceBesideMainWindow;

    int getWindowMode() const noexcept           { return windowMode; }
    float getUiScale() const noexcept override   { return size.scale; }
    bool isScaleCustomized() const noexcept      { return scaleCustomized; }
    bool isWidthCustomized() const noexcept      { return widthCustomized; }

    // The view shown, not owned; null clears it.
    void setViewComponent (juce::Component* view);
    juce::Component* getViewComponent() const noexcept   { return view.getComponent(); }

    // The content's limits in unscaled pixels: a maximum height of 0 means
    // 8192 with a flexible height (else the minimum height), a preferred
    // width of 0 the minimum width. A Jam window's width follows the
    // preferred width in the proportion the player chose.
    void setContentSize (int minimumWidth, int minimumHeight, bool flexibleHeight, int maximumHeight, int preferredWidth);
    juce::Point<int> getContentSize() const noexcept     { return { size.baseWidth, size.baseHeight }; }

    // The saved size and scale of the window's kind (the saved scale when the
    // player chose one, else this one), fitted to the room beside the main
    // window and to the display, never below 0.75.
    void restoreSize (float mainUiScale);
    // A later opening: the size as the player last saw it, the scale
    // lowered (not stored) when the room beside the main window shrank.
    void fitBesideMainWindow();
    // Back to the default scale; the customised flag is cleared.
    void resetUiScale();
    // A scale, limited to 0.75 .. 1.75 and to the display; with persist it
    // is stored as the kind's chosen scale.
    void applyUiScale (float scale, bool persist);

    // Shows the window, brings it to the front and fades it in over 140 ms
    // (an almost opaque visible window is only brought to the front).
    void showFadingIn();
    void cancelFade();

    // The start (true) or end (false) of a move or resize the program does
    // not make; the end takes the new size and stores it. Kept in the
    // component property nativeWindowInteraction.
    void setNativeInteraction (bool active);
    bool isNativeInteractionActive() const;

    // The visible native frame around the window (getVisibleWindowBounds).
    juce::BorderSize<int> getVisibleFrame() const;

    juce::Component& getScaleHandle() noexcept               { return scaleHandle; }

    //==============================================================================
    void closeButtonPressed() override;
    void moved() override;
    void resized() override;
    void visibilityChanged() override;
    void parentHierarchyChanged() override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    juce::BorderSize<int> getBorderThickness() override   { return {}; }

    static constexpr int titleBarHeight = 32;
    static constexpr int widthLimit = 8192;

private:
    // Limits the window's size; a Practice window keeps its top and height
    // when its top edge alone is dragged.
    class PracticeConstrainer : public juce::ComponentBoundsConstrainer
    {
    public:
        void checkBounds (juce::Rectangle<int>& bounds, const juce::Rectangle<int>& previous, const juce::Rectangle<int>& limits,
                          bool stretchingTop, bool stretchingLeft, bool stretchingBottom, bool stretchingRight) override;
        bool keepHeightOnTopDrag = false;
    };

    // The 28 px corner grip (UiScaleHandle): dragging it along the window's
    // diagonal scales the window from the scale it had, a double-click
    // resets the scale; meanwhile the view is drawn from a cached image.
    void scaleDragStarted() override;
    void scaleDragged (juce::Point<int> screenPosition, juce::Point<int> startPosition, float startScale) override;
    void scaleDragEnded() override;
    void scaleDragReset() override;

    // Brackets the player's drags of the resize border as interactions.
    class BorderWatch : public juce::MouseListener
    {
    public:
        explicit BorderWatch (JamWindow& owner) : window (owner) {}
        void mouseDown (const juce::MouseEvent&) override;
        void mouseUp (const juce::MouseEvent&) override;
    private:
        JamWindow& window;
        bool active = false;
    };

    void timerCallback() override;
    float scaleBesideMainWindow (float scale) const;
    void layoutContent();
    void placeHandle();
    void updateConstrainer();
    void syncWindowSize();
    void baseSizeFromWindow();
    void saveSize();
    void saveSizeSoon();
    void setCachedDrawing (bool cached);
    void watchBorder();
    int maximumContentHeight() const noexcept;
    int scaledWindowHeight() const noexcept              { return size.getHeight() + titleBarHeight; }
    bool isJam() const noexcept                          { return windowMode == jamMode; }

    const int windowMode;
    int preferredWidth = 1040, minimumWidth = 1040, contentHeight = 640, maxHeight = 8192;
    bool flexibleHeight = true;
    ScaledWindowSize size { 700, 640, 1.0f };
    float widthRatio = 1.0f;
    bool widthCustomized = false, scaleCustomized = false, sizeInitialised = false;
    bool applyingSize = false, scaleDragging = false, sizeSavePending = false;
    double fadeStart = 0.0;
    bool fading = false;
    PracticeConstrainer constrainer;
    UiScaleHandle scaleHandle { *this };
    BorderWatch borderWatch { *this };
    juce::Component::SafePointer<juce::Component> watchedBorder;
    // A child of ours rather than the window's content component, whose
    // bounds the window would manage without the scale.
    juce::Component::SafePointer<juce::Component> view;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (JamWindow)
};

// Cancels a running fade of the window; its opacity goes back to 1.
void cancelWindowFade (JamWindow& window);

// The part of the native frame around the component's window the player
// sees: the window manager's frame extents (X11 frames have no invisible
// margins), or nothing without a native frame.
juce::BorderSize<int> getVisibleWindowBounds (const juce::Component& component);
