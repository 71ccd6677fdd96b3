#pragma once

#include "journal/PracticeJournal.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>

class PracticeLibrary;
struct PracticeSong;

// The exercise timer and the routines, shown inside the Journal pane of the
// Practice view. For now it keeps the routines of the journal (adding songs
// as steps, creating routines); the countdown and the routine runner are yet
// to come, so it never runs one.
//
// The Practice view hands it the journal and the practice library and sets
// its hooks: openStep, setBackingTrackPlaying, setMetronomeRunning,
// setTempoAndMeter and onFinished, which a running routine calls. Message
// thread only.
class JournalTimerPanel : public juce::Component
{
public:
    explicit JournalTimerPanel (PracticeJournal&);
    ~JournalTimerPanel() override;

    // The library the panel reads song names from; not owned.
    void setPracticeLibrary (PracticeLibrary* library);

    // Rebuilds the routine list.
    void refresh();

    // Stops the countdown and a running routine, and turns off the metronome
    // and the backing track that routine started.
    void stopAll();

    // The countdown runs for a routine; its time is then logged as routine time.
    bool isRunningRoutine() const;

    // Appends a step named after the song's trimmed title (or "Song"), 300 s
    // long, with the song's id and speed; false when the routine is missing or
    // full. Marks the journal's edits unsaved.
    bool addSongToRoutine (const juce::String& routineId, const PracticeSong& song);

    // A new routine with the trimmed name (at most 120 characters); its id,
    // or empty when the name is blank or the journal holds 50 routines.
    juce::String createRoutine (const juce::String& name);

    //==============================================================================
    std::function<void (const JournalRoutine::Step&)> openStep;
    std::function<void (bool)> setBackingTrackPlaying;
    std::function<bool (bool)> setMetronomeRunning;
    std::function<void (int bpm, int numerator, int denominator)> setTempoAndMeter;
    std::function<void()> onFinished;

private:
    PracticeJournal& journal;
    PracticeLibrary* library = nullptr;
    juce::String activeRoutineId;
    bool countdownRunning = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (JournalTimerPanel)
};
