/*
 * Sorts log lines into groups named by text keys and flattens them into rows. The length of a key
 * tells its kind: seven characters are a month, anything else a year. Only departures from the
 * default state are stored, and buildRows asks isOpen for each group as it walks the log.
 */
#include "journal/JournalLogGroups.h"
#include <map>

juce::String JournalLogGroups::yearKey (juce::Time t)
{
    return juce::String (t.getYear());
}

juce::String JournalLogGroups::monthKey (juce::Time t)
{
    // getMonth counts from 0. The padding keeps the key at seven characters: March 2025 gives
    // "2025-03", while "2025-3" would be taken for a year.
    return juce::String (t.getYear()) + "-" + juce::String (t.getMonth() + 1).paddedLeft ('0', 2);
}

juce::String JournalLogGroups::displayName (const juce::String& key)
{
    if (key.length() != 7)
        return key;

    const auto month = juce::jlimit (1, 12, key.substring (5).getIntValue());
    return juce::Time::getMonthName (month - 1, false) + " " + key.substring (0, 4);
}

bool JournalLogGroups::contains (const juce::String& key, juce::Time start)
{
    // Only the start is compared; the length of the line plays no part.
    return key.length() == 7 ? monthKey (start) == key : yearKey (start) == key;
}

bool JournalLogGroups::isOpen (const juce::String& key, juce::Time now) const
{
    // A toggle reverses the default. In March 2025 an untouched "2025-03" is open, and a toggled
    // "2025-02" is open too. A year key never equals a month key, so years start closed.
    return (key == monthKey (now)) != toggledGroups.contains (key);
}

void JournalLogGroups::toggle (const juce::String& key)
{
    if (toggledGroups.contains (key))
        toggledGroups.removeString (key);
    else
        toggledGroups.add (key);
}

void JournalLogGroups::reveal (juce::Time start, juce::Time now)
{
    if (! isOpen (monthKey (start), now))
        toggle (monthKey (start));

    if (start.getYear() != now.getYear() && ! isOpen (yearKey (start), now))
        toggle (yearKey (start));
}

std::vector<JournalLogRow> JournalLogGroups::buildRows (const std::vector<JournalSession>& log, juce::Time now) const
{
    // Totals need a pass of their own, because a header is added before the lines it sums up have
    // been visited.
    std::map<juce::String, double> totals;

    for (const auto& line : log)
    {
        if (line.seconds < PracticeJournal::minShownSeconds)
            continue;

        totals[yearKey (line.start)] += line.seconds;
        totals[monthKey (line.start)] += line.seconds;
    }

    std::vector<JournalLogRow> rows;
    const int currentYear = now.getYear();
    juce::String lastYear, lastMonth;

    // Walks backwards for newest first and adds a header whenever the key changes. The log has to
    // be in order of start, or a group would get its header more than once.
    for (int i = (int) log.size(); --i >= 0;)
    {
        const auto& line = log[(size_t) i];

        if (line.seconds < PracticeJournal::minShownSeconds)
            continue;

        const int year = line.start.getYear(), month = line.start.getMonth();
        const auto y = yearKey (line.start), m = monthKey (line.start);
        const bool nested = year != currentYear;

        if (nested && y != lastYear)
            rows.push_back ({ JournalLogRow::yearHeader, y, -1, totals[y], year, month, false });

        // Set before the closed year is skipped, or each of its lines would add the year header
        // again.
        lastYear = y;

        if (nested && ! isOpen (y, now))
            continue;

        if (m != lastMonth)
            rows.push_back ({ JournalLogRow::monthHeader, m, -1, totals[m], year, month, nested });

        lastMonth = m;

        if (isOpen (m, now))
            rows.push_back ({ JournalLogRow::line, {}, i, line.seconds, year, month, nested });
    }

    return rows;
}
