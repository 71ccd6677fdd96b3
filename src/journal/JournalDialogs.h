#pragma once

#include "journal/PracticeJournal.h"
#include <juce_gui_basics/juce_gui_basics.h>

class PracticeJournalComponent;

// The Journal page's dialogs: the goal editor, Add practice and Edit practice
// for lines entered by hand, and the confirmations that clear parts of the
// log. Each is shown without blocking; its answer goes to the page's own
// operations and is dropped when the page, the goal or the line is gone.
class JournalDialogs
{
public:
    explicit JournalDialogs (PracticeJournalComponent& page);

    void showGoalEditor (JournalGoal::Kind kind, const juce::String& songId, const juce::String& setlist,
                         const juce::String& goalId);
    void promptManual (int lineIndex);
    void confirmClearGroup (const juce::String& key);
    void confirmClearLog (bool oldLinesOnly);

    // One entry of Add practice's What list.
    struct Choice
    {
        JournalSession::Kind kind = JournalSession::other;
        juce::String id, label;
    };

    // One entry of its Day list: none (0) for "Today", which ends the line now.
    struct Day
    {
        juce::String text;
        juce::Time value;
    };

    std::vector<Choice> getWhatChoices() const;
    // Today and the 30 days before it at noon, and, when the edited line's day
    // is not among them, its own day; the index to select goes to selected.
    static std::vector<Day> getDayChoices (juce::Time now, const JournalSession* editedLine, int& selected);

private:
    PracticeJournalComponent& page;
};
