#pragma once

#include "journal/PracticeJournal.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>
#include <memory>
#include "platform/Hook.h"

class JournalDialogs;
class JournalTimerPanel;
class PracticeLibrary;

// The Journal page of the Practice view: the title, the GOALS panel with the
// goals' progress and a collapsible COMPLETED section, the RECENT PRACTICE
// panel with the practice log in month and year groups and the time of the
// last 7 days, and to the right the timer panel, which the page only hosts.
//
// The Practice view owns it, hands it the journal, the timer panel and the
// practice library, refreshes it while it shows, and is told through
// onJournalChanged after the log was added to or cleared; goal edits, a
// deleted line and the tracking switch only mark the journal's edits unsaved
// for the view's next save. Message thread only.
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

    // After a line was added or edited by hand and after parts of the log were cleared.
    Hook<void()> onJournalChanged;

    //==============================================================================
    // The page's edits; each marks the journal's edits unsaved and refreshes.
    // A new goal's id, or empty when refused (500 goals, a song goal without
    // a song, a setlist goal without a setlist, a text goal without a title).
    juce::String addGoal (JournalGoal::Kind kind, const juce::String& title, int stars,
                          const juce::String& songId, const juce::String& setlist, const juce::String& notes);
    void setGoalCompleted (const juce::String& goalId, bool done);
    void deleteGoal (const juce::String& goalId);
    // A line entered by hand for a day (none: ending now), made visible in its
    // group; its index, or -1 when refused.
    int addManualLine (JournalSession::Kind kind, const juce::String& id, const juce::String& label,
                       juce::Time day, int minutes);
    // Replaces a manual line; false (the line as it was) when refused.
    bool editManualLine (int index, JournalSession::Kind kind, const juce::String& id, const juce::String& label,
                         juce::Time day, int minutes);
    // Removes the line when it still has that id and start.
    void deleteLine (int index, const juce::String& id, juce::Time start);
    // Removes every line whose start lies in the month ("2025-03") or year ("2025").
    void clearGroup (const juce::String& key);
    void toggleTracking();

    //==============================================================================
    // The dialogs: the goal editor (an empty goal id adds a goal of that kind),
    // Add practice (index -1) or Edit practice, and the log's confirmations.
    void showGoalEditor (JournalGoal::Kind kind, const juce::String& songId, const juce::String& setlist,
                         const juce::String& goalId);
    void promptManual (int lineIndex);
    void confirmClearGroup (const juce::String& key);
    void confirmClearLog (bool oldLinesOnly);

    // The menus, at the mouse or under the add-goal button.
    void showAddGoalMenu();
    void showGoalMenu (const juce::String& goalId);
    void showLogMenu (int lineIndex, const juce::String& groupKey);

    // The goal and log menus as they are shown, and their answers. The log
    // menu's answer checks that the line still has the id and start it had.
    juce::PopupMenu buildGoalMenu (const juce::String& goalId) const;
    void goalMenuChosen (int itemId, const juce::String& goalId, bool wasCompleted);
    juce::PopupMenu buildLogMenu (int lineIndex, const juce::String& groupKey) const;
    void logMenuChosen (int itemId, int lineIndex, const juce::String& lineId, juce::Time lineStart, const juce::String& groupKey);

    // The add-goal menu: its items by id ("Something else..." 1, setlist i
    // 100 + i, library song j 1000 + j); the answer opens the goal editor.
    juce::PopupMenu buildAddGoalMenu() const;
    void addGoalMenuChosen (int itemId);

    // The setlist names of the library's songs, each once, in natural order.
    juce::StringArray getSetlistNames() const;

    // The 7-day total's text for a width; empty when nothing fits or nothing was practised.
    juce::String getWeekTotalText (int width) const;

    PracticeJournal& getJournal() noexcept           { return journal; }
    const PracticeLibrary* getLibrary() const noexcept   { return library; }

    class GoalList;
    class LogList;

    void paint (juce::Graphics&) override;
    void resized() override;
    void visibilityChanged() override;

private:
    friend class PracticeJournalComponentInspector;

    void layoutLists();
    void changedByHand();

    PracticeJournal& journal;
    JournalTimerPanel* timerPanel = nullptr;
    const PracticeLibrary* library = nullptr;

    juce::Label title;
    juce::TextButton addGoalButton { "+ ADD GOAL" }, addPracticeButton { "+ ADD" };
    juce::Viewport goalViewport, logViewport;
    std::unique_ptr<GoalList> goalList;
    std::unique_ptr<LogList> logList;
    std::unique_ptr<JournalDialogs> dialogs;

    juce::Rectangle<int> goalsPanel, logPanel, goalsCaption, logCaption;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PracticeJournalComponent)
};
