#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "jam/RiffRecorderComponent.h"
#include "ui/DetachedWindows.h"

// Shows the Jam view in the Jam window beside the main window while JAM is
// on, and hides it when JAM ends. The main component owns it after the Jam
// view and the detached windows, and calls it from its mode changes and its
// start-up; the window's close button leaves JAM through the windows' hook.
// Message thread only.
class JamViewHost : private juce::Timer
{
public:
    JamViewHost (juce::Component& mainView, RiffRecorderComponent& jamView, DetachedWindows& windows);
    ~JamViewHost();

    // The Jam view is wanted (JAM is on) or not; with showNow a window that
    // opens fades in at once and takes the keyboard focus.
    void setJamViewVisible (bool visible, bool showNow);
    void showJamWindow (bool showNow);
    // The window fades in and the view takes the focus (JAM was entered).
    void fadeIn();
    // The window takes the view's size and limits and stays docked.
    void updateJamWindowSize();
    // Once the main window is shown: a Jam view left on at the last exit
    // opens beside it, placed as a switch to JAM places it once the window
    // manager has placed the main window (it does so after the first map).
    void showJamWindowAtStartup (bool jamViewVisible);

private:
    void timerCallback() override;

    juce::Component& mainView;
    RiffRecorderComponent& jamView;
    DetachedWindows& windows;
    int startupTicks = 0, placedTicks = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (JamViewHost)
};
