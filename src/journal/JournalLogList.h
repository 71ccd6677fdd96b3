#pragma once

#include "journal/JournalLogGroups.h"
#include "journal/PracticeJournalComponent.h"
#include <vector>
#include "platform/Hook.h"

// The Journal page's practice log: month and year headers with their totals
// and the lines of the open groups, newest first. A click on a header opens
// or closes its group; a right click asks for the log menu.
class PracticeJournalComponent::LogList : public juce::Component,
                                          public juce::TooltipClient
{
public:
    static constexpr int rowHeight = 30;

    LogList (PracticeJournal&, const PracticeLibrary*& library);

    void rebuildRows();
    const std::vector<JournalLogRow>& getRows() const noexcept   { return rows; }
    int getTotalHeight() const noexcept      { return rows.empty() ? 52 : (int) rows.size() * rowHeight; }

    JournalLogGroups& getGroups() noexcept   { return groups; }

    // The tooltip of a row, as the mouse over it shows it.
    juce::String getTooltipForRow (int row) const;

    // (line index or -1, group key or empty) of the row clicked.
    Hook<void (int lineIndex, const juce::String& groupKey)> onLogMenu;
    Hook<void()> onRowsChanged;

    void paint (juce::Graphics&) override;
    void mouseUp (const juce::MouseEvent&) override;
    juce::String getTooltip() override;

private:
    void paintHeader (juce::Graphics&, const JournalLogRow&, juce::Rectangle<int> row) const;
    void paintLine (juce::Graphics&, const JournalLogRow&, juce::Rectangle<int> row) const;

    PracticeJournal& journal;
    const PracticeLibrary*& library;
    JournalLogGroups groups;
    std::vector<JournalLogRow> rows;
};
