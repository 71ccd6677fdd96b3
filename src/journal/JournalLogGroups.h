#pragma once

#include "journal/PracticeJournal.h"
#include <vector>

// One row of the practice log as the Journal page lists it.
struct JournalLogRow
{
    enum Kind { yearHeader = 0, monthHeader = 1, line = 2 };

    Kind kind = line;
    juce::String key;        // "2025" for a year, "2025-03" for a month; empty for a line
    int lineIndex = -1;      // the line's index in the log; -1 for headers
    double seconds = 0.0;    // a header's group total, or the line's seconds
    int year = 0, month = 0; // of the group or of the line's start (month 0..11)
    bool nested = false;     // inside a year group (a year other than the current one)
};

//==============================================================================
// The practice log's month and year groups: which are open, and the rows they
// give. A line belongs to the year and month of its start in local time. The
// current month is open and every other group closed, unless the player
// toggled it. Message thread only.
class JournalLogGroups
{
public:
    static juce::String yearKey (juce::Time t);
    static juce::String monthKey (juce::Time t);
    // "March 2025" for a month key, the year itself for a year key.
    static juce::String displayName (const juce::String& key);
    // The lines of a minute or more whose start lies in the group.
    static bool contains (const juce::String& key, juce::Time start);

    bool isOpen (const juce::String& key, juce::Time now) const;
    void toggle (const juce::String& key);
    // Opens the month group of a time, and its year group when it is another year.
    void reveal (juce::Time start, juce::Time now);

    // Newest first: year headers for other years, month headers, and the
    // lines of the open groups, with the groups' totals.
    std::vector<JournalLogRow> buildRows (const std::vector<JournalSession>& log, juce::Time now) const;

private:
    juce::StringArray toggledGroups;
};
