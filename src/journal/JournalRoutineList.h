#pragma once

#include "journal/JournalTimerPanel.h"
#include <vector>

// The timer panel's list of routines: a header row per routine with its play
// button, its exercises and "+ Add exercise" while it is open, or a hint when
// there is no routine. Clicks open, run, load and switch; right clicks ask
// for the routine and exercise menus.
class JournalTimerPanel::RoutineList : public juce::Component,
                                       public juce::SettableTooltipClient
{
public:
    struct Entry
    {
        enum Kind { routine, exercise, addExercise, hint };
        Kind kind = hint;
        juce::String routineId;
        int stepIndex = -1;
    };

    explicit RoutineList (JournalTimerPanel&);

    void rebuildRows();
    const std::vector<Entry>& getRows() const noexcept   { return rows; }
    int getRowHeight (const Entry&) const;
    int getTotalHeight() const;
    int getRowAt (int y) const;

    // The menus as they are shown, and their answers.
    juce::PopupMenu buildRoutineMenu (const juce::String& routineId) const;
    void routineMenuChosen (int itemId, const juce::String& routineId, bool wasRunning);
    juce::PopupMenu buildExerciseMenu (const juce::String& routineId, int index) const;
    void exerciseMenuChosen (int itemId, const juce::String& routineId, int index);

    void paint (juce::Graphics&) override;
    void mouseUp (const juce::MouseEvent&) override;

private:
    void paintRoutine (juce::Graphics&, const JournalRoutine&, juce::Rectangle<int>) const;
    void paintExercise (juce::Graphics&, const JournalRoutine::Step&, int index, bool active, juce::Rectangle<int>) const;

    JournalTimerPanel& panel;
    std::vector<Entry> rows;
};
