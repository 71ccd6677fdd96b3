/*
 * Turns the library, the group filter and the search text into a list of library indices, and a
 * jam into its line of text. Nothing is kept between calls, so the caller rebuilds the rows after
 * a change and passes the group list that its filter ids were numbered from.
 */
#include "jam/JamSessionRows.h"
#include <iomanip>
#include <sstream>

const juce::String JamSessionRows::separator = juce::String ("  ") + juce::String::charToString ((juce::juce_wchar) 0x00b7) + "  ";

std::vector<int> JamSessionRows::build (const RiffManager& library, const juce::StringArray& groups, int filterId,
                                        const juce::String& searchText, bool newJamShown)
{
    std::vector<int> rows;
    const auto search = searchText.trim();
    const bool anyGroup = filterId == allSessions;
    // Id 4 picks groups[1]. For "Ungrouped" the text stays empty, and an empty text equals the
    // group of a jam that has none, so one comparison below serves both cases.
    const juce::String group = filterId >= firstGroup ? groups[filterId - firstGroup] : juce::String();

    if ((filterId == allSessions || filterId == ungrouped) && newJamShown
         && (search.isEmpty() || juce::String ("New jam").containsIgnoreCase (search)))
        rows.push_back (-1);

    for (int i = 0; i < library.getNumJams(); ++i)
    {
        const auto jam = library.getJam (i);

        // Only names are searched.
        if ((anyGroup || jam->group.equalsIgnoreCase (group))
             && (search.isEmpty() || jam->name.containsIgnoreCase (search)))
            rows.push_back (i);
    }

    return rows;
}

int JamSessionRows::carryFilter (int oldId, const juce::StringArray& oldGroups, const juce::StringArray& newGroups)
{
    if (oldId >= firstGroup)
    {
        // With Rock second of two groups the old id is 4; if a new group sorts in front, Rock has
        // index 2 and the id becomes 5. A group that is gone falls back to "All sessions".
        const auto index = newGroups.indexOf (oldGroups[oldId - firstGroup], true);
        return index >= 0 ? firstGroup + index : allSessions;
    }

    return oldId == ungrouped ? ungrouped : allSessions;
}

juce::String JamSessionRows::describe (const RiffManager::Jam& jam, bool showGroup)
{
    juce::StringArray parts;

    if (showGroup && jam.group.isNotEmpty())
        parts.add (jam.group);

    if (jam.hasSetup)
    {
        // Up to six significant digits, no trailing zeros: 120, 96.5.
        std::ostringstream tempo;
        tempo << std::setprecision (6) << jam.bpm;
        parts.add (juce::String (tempo.str()) + " BPM");
        parts.add (juce::String (jam.numerator) + "/" + juce::String (jam.denominator));
    }
    else
    {
        parts.add ("Saved session");
    }

    parts.add ("A " + juce::String (jam.barsA));
    parts.add ("B " + juce::String (jam.barsB) + " bars");
    return parts.joinIntoString (separator);
}
