#pragma once

#include <juce_core/juce_core.h>

class JournalTimerPanel;

// The routine list's dialogs: naming a new routine or renaming one, adding or
// editing an exercise with its length, song or metronome and notes, and the
// confirmation before a routine is deleted. Each is shown without blocking
// and its answer is dropped when the panel, the routine or the exercise is gone.
namespace JournalRoutineDialogs
{
    // An empty routine id names a new routine.
    void showRoutineDialog (JournalTimerPanel& panel, const juce::String& routineId);
    // An index of -1 adds an exercise to the routine.
    void showExerciseDialog (JournalTimerPanel& panel, const juce::String& routineId, int index);
    void confirmDeleteRoutine (JournalTimerPanel& panel, const juce::String& routineId);
}
