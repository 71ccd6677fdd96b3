#pragma once

#include "jam/JamUndoHistory.h"
#include <juce_graphics/juce_graphics.h>
#include <functional>
#include <optional>
#include "platform/Hook.h"

class Metronome;
class RiffRecorder;

// What the Jam view does when the player records, overdubs, plays, pauses,
// stops, switches loops, undoes, clears or copies: every path drives the
// jam engine through its public commands, keeps the undo history and the
// take that is under way, and switches the metronome click on for a
// count-in and off again. The view's buttons, its keys and the action
// dispatcher all end here. Outcomes go to the status hook; after an action
// the view's refresh hook runs (controls, waveforms, repaint, focus).
//
// Clearing everything is undoable like any other edit (a footswitch press
// must not destroy a jam in one go), and the saved part files stay as they
// were until the looper holds audio again: clearedSinceSave() tells the
// saving side so. Message thread only.
class JamLooperActions
{
public:
    JamLooperActions (RiffRecorder& engine, Metronome& metronome);

    //==============================================================================
    // Hooks the view sets once; an unset hook is skipped.
    Hook<void (const juce::String& text, std::optional<juce::Colour> colour)> status;
    Hook<void()> refresh;              // controls, waveforms, repaint, focus
    Hook<void()> refreshControls;      // the controls alone
    Hook<void()> updateBarLayout;
    Hook<void()> metronomeChanged;
    Hook<juce::String (int part)> partLabel;
    Hook<bool (bool two)> setTwoLoops;
    // Asks before a destructive step; calls proceed when the player agrees.
    Hook<void (const juce::String& title, const juce::String& message, std::function<void()> proceed)> confirm;
    // The Export loops flow (the saveTake action).
    Hook<void()> exportLoops;
    // A New jam or a loaded jam begins (resetJamState).
    Hook<void()> onJamStateReset;

    //==============================================================================
    // The transport.
    void playPause();
    void stop();
    void record();
    void toggleLoop();
    void recordOrDub();
    void songRecord();
    void pressLoopButton (int part);
    void loopRecordDub (int part);
    void loopPlayStop (int part);
    void selectLoop (int part);
    // track A (0), track B (1), track A+B (2).
    void selectTrack (int track);
    bool seek (int part, double fraction);

    // The looper actions of the action table (undoLoop to loopBPlay and
    // saveTake); false for the others. Nothing happens while the Jam
    // Manager is open.
    bool performLooperAction (int action);
    void setJamManagerOpen (bool open) noexcept             { jamManagerOpen = open; }

    //==============================================================================
    // Edits.
    bool undo();
    bool canUndo() const;
    void clearAllLoops();
    void confirmClearAllLoops();
    void confirmClearPart (int part);
    void clearPart (int part);
    bool copyPart (int from, int to);

    // True from clearing everything until the looper's audio changes again
    // (a new take, an undo of the clear) or a new or loaded jam: while the
    // looper holds nothing but the clear, the saved part files stay as
    // they are. A deliberate save ends it too.
    bool clearedSinceSave() const;
    void deliberateSaveDone() noexcept                      { clearedAll = false; }

    // A new or loaded jam: no history, no take under way.
    void resetJamState();

    //==============================================================================
    // The state refresh: the edges of a capture (undo entries, the click,
    // playback after a take that ended by itself) and the click coupling.
    // Runs with every refresh of the view's controls.
    void trackCapture();

    bool isCapturing() const;
    bool isJamRunning() const;
    bool isTrackSelectionEnabled() const                    { return ! isCapturing(); }
    bool canRecordArmed() const;
    // LOOPER mode: the selected loop is the one armed (the refresh keeps it so).
    void alignArmsWithSelectedLoop();

    const JamUndoHistory& getUndoHistory() const noexcept   { return undoHistory; }
    bool hasClickStartedByJam() const noexcept              { return clickStartedByJam; }
    bool leadIn = true;

private:
    void userStop();
    void switchClickOff();
    void startClickForCountIn();
    void say (const juce::String& text, std::optional<juce::Colour> colour = std::nullopt);
    void runRefresh();
    void runRefreshControls();
    juce::String labelOf (int part) const;

    RiffRecorder& engine;
    Metronome& metronome;
    JamUndoHistory undoHistory;
    std::vector<JamUndoHistory::PartSnapshot> pendingTake;
    bool userStopped = false;
    bool wasCapturing = false;
    bool clickStartedByJam = false;
    bool jamManagerOpen = false;
    bool clearedAll = false;
    int clearedGeneration = 0;

    JUCE_DECLARE_NON_COPYABLE (JamLooperActions)
};
