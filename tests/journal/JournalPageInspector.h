/*
 * Hands tests references to a journal page's own goal list, log list, buttons and log viewport, so
 * they act on the live controls; the page must outlive the inspector, which holds only a
 * reference.
 */
#pragma once

// The Journal page's lists and controls in place, for the tests.

#include "journal/JournalGoalList.h"
#include "journal/JournalLogList.h"

class PracticeJournalComponentInspector
{
public:
    explicit PracticeJournalComponentInspector (PracticeJournalComponent& p) : page (p) {}

    auto& goals()            { return *page.goalList; }
    auto& log()              { return *page.logList; }
    auto& addGoalButton()    { return page.addGoalButton; }
    auto& addPracticeButton(){ return page.addPracticeButton; }
    auto& logViewport()      { return page.logViewport; }

private:
    PracticeJournalComponent& page;
};
