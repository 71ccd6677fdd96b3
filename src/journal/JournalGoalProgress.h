#pragma once

#include "journal/PracticeJournal.h"

class PracticeLibrary;

// How far a goal is: a song goal by the song's progress stars, a setlist goal
// by how many of the setlist's songs have reached the goal's stars. Text
// goals have no progress.
struct JournalGoalProgress
{
    int reached = 0, target = 0;
    juce::String text;

    bool isReached() const noexcept   { return target >= 1 && reached >= target; }

    // The library may be null (nothing counts then).
    static JournalGoalProgress of (const JournalGoal& goal, const PracticeLibrary* library);
};
