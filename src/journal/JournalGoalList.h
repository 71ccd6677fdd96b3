#pragma once

#include "journal/PracticeJournalComponent.h"
#include <vector>
#include "platform/Hook.h"

// The Journal page's goal list: the open goals with their progress, a
// placeholder when there are none, and the COMPLETED section, newest first,
// which opens and closes with a click on its header. A click in the circle
// column sets a goal done or not done; a right click asks for its menu.
class PracticeJournalComponent::GoalList : public juce::Component,
                                           public juce::SettableTooltipClient
{
public:
    struct Row
    {
        enum Kind { openGoal = 0, completedHeader = 1, completedGoal = 2, placeholder = 3 };
        Kind kind = openGoal;
        juce::String goalId;
    };

    GoalList (PracticeJournal&, const PracticeLibrary*& library);

    void rebuildRows();
    const std::vector<Row>& getRows() const noexcept   { return rows; }
    int getRowHeight (const Row&) const;
    int getTotalHeight() const;
    // The row under a y, or -1.
    int getRowAt (int y) const;

    bool isShowingCompleted() const noexcept           { return showCompleted; }
    void setShowingCompleted (bool show);

    Hook<void (const juce::String& goalId, bool done)> onSetCompleted;
    Hook<void (const juce::String& goalId)> onGoalMenu;
    // The rows changed size (the COMPLETED section opened or closed).
    Hook<void()> onRowsChanged;

    void paint (juce::Graphics&) override;
    void mouseUp (const juce::MouseEvent&) override;

private:
    void paintOpenGoal (juce::Graphics&, const JournalGoal&, juce::Rectangle<int> row) const;
    void paintCompletedHeader (juce::Graphics&, juce::Rectangle<int> row) const;
    void paintCompletedGoal (juce::Graphics&, const JournalGoal&, juce::Rectangle<int> row) const;
    void paintPlaceholder (juce::Graphics&, juce::Rectangle<int> row) const;

    PracticeJournal& journal;
    const PracticeLibrary*& library;
    std::vector<Row> rows;
    bool showCompleted = false;
};
