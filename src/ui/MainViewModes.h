#pragma once

#include <juce_core/juce_core.h>
#include <functional>
#include "platform/Hook.h"

// What the main view shows: the mode (PLAY, PRACTICE or JAM), the mini view
// and the three tool panels (tuner, metronome, recorder). It keeps the flags,
// applies the rules between them (a mode button that is on returns to PLAY,
// PRACTICE leaves the mini view, the mini view lays out no tool panel),
// stores each change in ui_settings.xml and logs the mode and view changes.
// The main component owns it, calls it from the buttons and actions, and
// brings its views in line from the hooks. Message thread only.
class MainViewModes
{
public:
    enum Mode { play = 0, practice = 1, jam = 2 };
    enum Tool { tuner = 0, metronome = 1, recorder = 2 };
    static constexpr int numTools = 3;

    // The flags as ui_settings.xml left them; PRACTICE is never restored,
    // JAM is when the Jam view was on at the last exit.
    MainViewModes();

    //==============================================================================
    // Called back after a change, once for each.
    Hook<void (int previousMode)> onModeChanged;
    Hook<void()> onMiniModeChanged;
    Hook<void (int tool)> onToolChanged;

    //==============================================================================
    int getMode() const noexcept                          { return mode; }
    bool isMiniMode() const noexcept                      { return miniMode; }
    bool isJamViewVisible() const noexcept                { return jamViewVisible; }
    bool isToolShown (int tool) const noexcept            { return juce::isPositiveAndBelow (tool, numTools) && tools[tool]; }
    // A shown tool panel takes a place in the column only in the full view.
    bool isToolLaidOut (int tool) const noexcept          { return isToolShown (tool) && ! miniMode; }

    // The mode a mode button asks for: its own, or PLAY when it is on already.
    static int modeForButton (int button, int currentMode) noexcept;
    static juce::String modeName (int mode);

    void setMode (int newMode);
    void setMiniMode (bool on);
    void setToolShown (int tool, bool shown);
    // The mini view, the tool panels and the Jam view as the UI settings have
    // them now (after a restore), without writing them back; the hooks hear
    // of what changed. The mode is the caller's to set.
    void readSettingsAgain();
    void toggleTool (int tool)                            { setToolShown (tool, ! isToolShown (tool)); }
    // A tool button's click with the button's new toggle state: in the mini
    // view it leaves the mini view and shows the panel.
    void toolButtonClicked (int tool, bool on);

private:
    int mode = play;
    bool miniMode = false, jamViewVisible = false;
    bool tools[numTools] {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainViewModes)
};
