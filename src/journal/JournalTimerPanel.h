#pragma once

#include "journal/PracticeJournal.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>
#include <memory>
#include "platform/Hook.h"

class PracticeLibrary;
struct PracticeSong;

// The exercise timer beside the Journal page: a countdown of 2, 3, 5 or 10
// minutes (plus whole minutes) that can run the metronome and chimes at its
// end, and the routines of the journal, run exercise after exercise with
// their own tempo or Practice song; a routine's time goes into the practice
// log. The routine list below the timer builds and edits the routines.
//
// The Practice view hands it the journal and the practice library and sets
// its hooks: openStep, setBackingTrackPlaying, setMetronomeRunning,
// setTempoAndMeter and onFinished. Its timer runs only while it counts or
// flashes. Message thread only.
class JournalTimerPanel : public juce::Component,
                          private juce::Timer
{
public:
    explicit JournalTimerPanel (PracticeJournal&);
    ~JournalTimerPanel() override;

    // The library the panel reads song names from; not owned.
    void setPracticeLibrary (PracticeLibrary* library);
    const PracticeLibrary* getPracticeLibrary() const noexcept   { return practiceLibrary; }
    PracticeJournal& getJournal() noexcept                      { return journal; }

    // Rebuilds the routine list.
    void refresh();

    //==============================================================================
    // The countdown and the routine runner.
    void startOrPause();
    // Stops counting and a running routine, logs the routine's time and stops
    // the metronome and the backing track the panel started; the loaded
    // exercise and the length stay.
    void stopAll();
    void restart();
    void runRoutine (const juce::String& routineId);
    void skipToNextExercise();
    void switchToStep (const juce::String& routineId, int index);
    void loadIntoTimer (const juce::String& routineId, int index);
    void setPresetLength (int seconds);
    void addMinute();
    void setTimerMetronome (bool on);

    // The countdown counts an exercise of a routine; its time is then logged as routine time.
    bool isRunningRoutine() const;

    bool isCounting() const noexcept                         { return running; }
    int getLengthSeconds() const noexcept                    { return lengthSeconds; }
    double getRemainingSeconds() const;
    bool isFlashing() const noexcept                         { return flashUntil != 0; }
    const juce::String& getRunningRoutineId() const noexcept { return runningRoutineId; }
    int getRunningStepIndex() const noexcept                 { return runningStepIndex; }
    const juce::String& getLoadedRoutineId() const noexcept  { return loadedRoutineId; }
    int getLoadedStepIndex() const noexcept                  { return loadedStepIndex; }
    // The loaded exercise, or null when its routine or index is gone.
    const JournalRoutine::Step* currentStep() const;

    // "mm:ss" as the countdown shows it now.
    juce::String getCountdownText() const;

    //==============================================================================
    // The routines' edits; each rebuilds the list and marks the journal's edits unsaved.
    // A new routine with the trimmed name (at most 120 characters), shown
    // open; its id, or empty when the name is blank or there are 50 routines.
    juce::String createRoutine (const juce::String& name);
    void renameRoutine (const juce::String& routineId, const juce::String& name);
    // Appends a step named after the song's trimmed title (or "Song"), 300 s
    // long, with the song's id and speed; false when the routine is missing or full.
    bool addSongToRoutine (const juce::String& routineId, const PracticeSong& song);
    // The new exercise's index, or -1 when refused.
    int addStep (const juce::String& routineId, const juce::String& name, int seconds, const juce::String& notes);
    // The song part of an exercise: songId, part, from, to and speed.
    void setStepSong (const juce::String& routineId, int index, const JournalRoutine::Step& songPart);
    void moveStep (const juce::String& routineId, int index, int delta);
    void removeStep (const juce::String& routineId, int index);
    void deleteRoutine (const juce::String& routineId);
    // After an exercise's length, name, notes or metronome changed in place.
    void stepEdited (const juce::String& routineId, int index);

    // The song an exercise plays, as its row shows it; empty without one.
    juce::String stepSongText (const JournalRoutine::Step& step) const;

    juce::StringArray expandedRoutines;

    // "5m" for whole minutes, else "2:30".
    static juce::String formatTimerLength (int seconds);

    //==============================================================================
    Hook<void (const JournalRoutine::Step&)> openStep;
    Hook<void (bool)> setBackingTrackPlaying;
    Hook<bool (bool)> setMetronomeRunning;
    Hook<void (int bpm, int numerator, int denominator)> setTempoAndMeter;
    Hook<void()> onFinished;

    // The clocks the countdown and the log lines read; replaceable for tests.
    std::function<double()> monotonicClock;
    std::function<juce::Time()> wallClock;

    void paint (juce::Graphics&) override;
    void resized() override;

    class RoutineList;

private:
    friend class JournalTimerPanelInspector;

    void timerCallback() override;
    void loadStep (const juce::String& routineId, int index);
    bool advanceStep();
    void startCounting();
    // Ends the exercise counted now, its time logged; whether it was counting.
    bool endExercise();
    // Counts the loaded exercise from its start, with its metronome and song.
    void countLoadedExercise();
    double elapsed() const;
    bool wantsMetronome() const;
    void startStepMetronome();
    void releaseMetronome();
    void applyMetronome();
    void applyBackingTrack();
    void logRoutineTime();
    void updateControls();
    void editsChanged();
    void showNewRoutineDialog();

    PracticeJournal& journal;
    const PracticeLibrary* practiceLibrary = nullptr;

    int lengthSeconds = 180;
    bool running = false;
    double elapsedBefore = 0.0, segmentStart = 0.0, loggedSeconds = 0.0;
    juce::uint32 flashUntil = 0;
    bool metronomeStarted = false, backingStarted = false;
    juce::String runningRoutineId, loadedRoutineId;
    int runningStepIndex = 0, loadedStepIndex = -1;

    juce::OwnedArray<juce::TextButton> presetButtons;
    juce::TextButton addMinuteButton { "+1m" }, startButton { "START" }, restartButton { "RESTART" };
    juce::ToggleButton metronomeToggle { "Metronome" };
    juce::TextButton newRoutineButton { "+ NEW ROUTINE" };
    juce::Label exerciseLabel, countdown;
    juce::Viewport routineViewport;
    std::unique_ptr<RoutineList> routineList;
    juce::Rectangle<int> timerBox, headingRow, listArea;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (JournalTimerPanel)
};
