#pragma once

#include "sources/RiffManager.h"
#include <vector>

// The rows of the Jam view's sessions list: the unsaved New jam first (-1)
// when it may show, then the library's jams in library order that pass the
// group filter and whose names hold the search text (ignoring case). Also
// the group filter's entries and each row's second line.
//
// The group filter's ids: 1 "All sessions", 2 "Ungrouped", 3, 4, ... the
// groups in the order RiffManager::getGroups gives them.
//
// Plain values; message thread, like the library.
struct JamSessionRows
{
    static constexpr int allSessions = 1, ungrouped = 2, firstGroup = 3;

    // The rows for the filter id and the search text; newJamShown says
    // whether no saved jam is current (the take is a New jam's).
    static std::vector<int> build (const RiffManager& library, const juce::StringArray& groups, int filterId,
                                   const juce::String& searchText, bool newJamShown);

    // The filter id that shows the same as oldId did with oldGroups, now
    // that the groups are newGroups (a group keeps its place by name).
    static int carryFilter (int oldId, const juce::StringArray& oldGroups, const juce::StringArray& newGroups);

    // Line 2 of a saved jam's row: tempo, metre and bars (or "Saved
    // session"), after the group when showGroup and it has one.
    static juce::String describe (const RiffManager::Jam& jam, bool showGroup);

    static const juce::String separator;   // two spaces, a middle dot, two spaces
};
