#pragma once

#include "journal/PracticeJournal.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>

class JournalTimerPanel;
class PracticeLibrary;

// The Journal pane of the Practice view: the journal's goals and practice log
// with the exercise timer inside. For now it shows its caption, the journal's
// read error when loading failed, and the timer panel; the goal and log pages
// are yet to come.
//
// The Practice view owns it, hands it the journal, the timer panel and the
// practice library, and is told of every change the pane makes through
// onJournalChanged. Message thread only.
class PracticeJournalComponent : public juce::Component
{
public:
    explicit PracticeJournalComponent (PracticeJournal&);
    ~PracticeJournalComponent() override;

    // Places the timer panel (not owned) inside the pane.
    void setTimerPanel (JournalTimerPanel* panel);

    // The library the pane reads song names and ratings from; not owned. Refreshes.
    void setPracticeLibrary (PracticeLibrary* library);

    // Rebuilds the pane's lists from the journal.
    void refresh();

    // After every change the pane makes to the journal.
    std::function<void()> onJournalChanged;

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    PracticeJournal& journal;
    JournalTimerPanel* timerPanel = nullptr;
    PracticeLibrary* library = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PracticeJournalComponent)
};
