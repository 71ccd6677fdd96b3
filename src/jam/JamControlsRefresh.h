#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>
#include "platform/Hook.h"

class JamDrumControls;
class JamHeaderControls;
class JamLooperActions;
class JamPartControls;
class JamTransportControls;
class JamViewLayout;
class Metronome;
class RiffRecorder;
class Transport;

// The Jam view's refresh: reads the looper's state (JamControlState) and
// shows it in the header, the transport bar, the drum controls and the two
// parts, sets only what changed, lets the click follow the jam while it runs
// and tells the status line of state changes and of the linked-preset notice.
//
// The view owns it, sets the hooks once and calls refresh() 30 times a second
// and after each action. Message thread only.
class JamControlsRefresh
{
public:
    struct Controls
    {
        JamHeaderControls& header;
        JamTransportControls& transportBar;
        JamDrumControls& drumControls;
        JamPartControls& partA;
        JamPartControls& partB;
        JamViewLayout& layout;
        JamLooperActions& actions;
    };

    JamControlsRefresh (Controls controls, RiffRecorder& engine, Metronome& metronome, Transport& transport);

    // Hooks the view sets: a control changed size, the visibility and the
    // bar layout rules, the tempo or the click changed, and what the view
    // knows beyond the engine.
    Hook<void()> relayout, updateControlVisibility, updateBarLayout, tempoChanged;
    Hook<juce::String (int part)> partDisplayName;
    Hook<juce::String()> currentJamName, linkedPresetNotice;

    void refresh();

    // The looper's state the last refresh saw (-1 before the first), and
    // whether it then saw the jam running.
    int getLastState() const noexcept              { return lastState; }
    bool hasReportedRunning() const noexcept       { return reportedRunning; }

private:
    Controls c;
    RiffRecorder& engine;
    Metronome& metronome;
    Transport& transport;

    bool reportedRunning = false;
    int lastState = -1;
    juce::String lastNotice;

    JUCE_DECLARE_NON_COPYABLE (JamControlsRefresh)
};
