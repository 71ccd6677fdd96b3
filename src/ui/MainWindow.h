#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>

#include "audio/AudioEngine.h"
#include "audio/PluginManager.h"
#include "ui/FloatingRigBar.h"
#include "ui/UiScaleHandle.h"
#include "ui/WindowChrome.h"

class MainComponent;

// The application's only top-level document window. It is built hidden and
// shown by its start-up chain.
class MainWindow : public juce::DocumentWindow,
                   private UiScaleHandle::Target
{
public:
    MainWindow();
    ~MainWindow() override;

    // Arms the start-up chain: 100 ms later the session is restored, then
    // the window is shown and the continuation runs once. Nothing runs when
    // the window is deleted in between.
    void beginStartup (std::function<void()> continuation);

    float getUiScale() const noexcept override   { return scale; }

    // Applies a UI scale (limited to 0.75 .. 1.75 and to the display); with
    // store it is written to the UI settings.
    void applyUiScale (float newScale, bool store);

    // A new unscaled content size; the player's requested scale is applied again.
    void setBaseSize (int width, int height);

    // Always on top or not, remembered in the UI settings.
    void setPinned (bool pinned);
    bool isPinned() const;

    // When the window is hidden: shows it and brings it to the front.
    void showAndActivate();

    // Un-minimises, shows and brings the window to the front with focus.
    void bringToFront();

    MainComponent* getMainComponent() const;

    // The maximise button, a double-click on the title bar and the system's
    // maximise command switch between the full and the mini view.
    void toggleMiniView();
    void updateMiniViewButton();

    // Moving the window by the main view's header (screen coordinates).
    void beginHeaderDrag (juce::Point<int> mouseOnScreen);
    void dragHeaderTo (juce::Point<int> mouseOnScreen);
    void endHeaderDrag();
    bool isHeaderDragActive() const noexcept   { return headerDragActive; }

    AudioEngine& getAudioEngine() noexcept       { return engine; }
    PluginManager& getPluginManager() noexcept   { return pluginManager; }

    void closeButtonPressed() override;
    // Runs toggleMiniView, once for a fast series of clicks.
    void maximiseButtonPressed() override;
    void visibilityChanged() override;
    // Minimised, the window leaves the floating bar on the desktop and hides
    // the Practice and Jam windows; restored, it hides the bar and shows them.
    void minimisationStateChanged (bool isNowMinimised) override;
    FloatingRigBar* getFloatingBar() const noexcept   { return floatingBar.get(); }
    // The minimised state the window last acted on.
    bool isMinimisedShown() const noexcept            { return shownMinimised; }
    void parentHierarchyChanged() override;
    void resized() override;
    // Docked windows follow the window.
    void moved() override;
    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    juce::BorderSize<int> getBorderThickness() override   { return {}; }

    static constexpr int titleBarHeight = WindowChrome::titleBarHeight;

private:
    // The corner grip that scales the whole window (UiScaleHandle): the
    // scale follows the pointer's distance from the window's top left, a
    // double-click goes back to 1.
    void scaleDragStarted() override {}
    void scaleDragged (juce::Point<int> screenPosition, juce::Point<int> startPosition, float startScale) override;
    void scaleDragEnded() override;
    void scaleDragReset() override;

    void layoutContent();
    void showStep (std::function<void()> continuation);

    AudioEngine engine;   // on the active profile's audio settings
    PluginManager pluginManager;
    int baseWidth = 700, baseHeight = 640;
    float scale = 1.0f, requestedScale = 1.0f;
    bool applyingScale = false;
    bool headerDragActive = false;
    juce::Point<int> dragStartMouse, dragStartWindow;
    UiScaleHandle scaleHandle { *this };
    std::unique_ptr<FloatingRigBar> floatingBar;   // from the first minimise

    // JUCE on X11 notices a minimise only with the next move or resize of the
    // window, which the window manager does not send: the window looks for it.
    class MinimiseWatch : public juce::Timer
    {
    public:
        explicit MinimiseWatch (MainWindow& w) : window (w)  { startTimer (250); }
        ~MinimiseWatch() override                          { stopTimer(); }
        void timerCallback() override;

    private:
        MainWindow& window;
    };

    MinimiseWatch minimiseWatch { *this };
    bool shownMinimised = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainWindow)
};

// Start-up progress text for a status label; the window shows none.
void updateStartupStatusText (const juce::String& text);
