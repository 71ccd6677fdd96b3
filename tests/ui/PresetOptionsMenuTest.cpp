// The preset options menu: its items for each selection and song, and which
// choices are dropped after the selection changed.

#include "ui/PresetOptionsMenu.h"

#include <gtest/gtest.h>

namespace
{
    // Items as "id text" with "-" for disabled and "*" for ticked; "|" for separators.
    juce::StringArray describe (const juce::PopupMenu& menu)
    {
        juce::StringArray out;
        // The iterator starts before the first item, so next() must run before getItem(). It does
        // not descend into submenus, so only top-level items are listed.
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            auto& item = it.getItem();
            // A separator has no text and id 0; without this branch it would read "0 ".
            if (item.isSeparator)
                out.add ("|");
            else
                out.add (juce::String (item.itemID) + " " + item.text + (item.isEnabled ? "" : "-") + (item.isTicked ? "*" : ""));
        }
        return out;
    }

    // Expected after every full list below; no "-" here, so both stay enabled even without a
    // preset or song.
    const juce::StringArray commonTail { "|", "10 Learn keyboard shortcut...", "11 Learn MIDI control..." };
}

TEST (PresetOptionsMenu, ItemsFollowTheSelectionAndTheSong)
{
    using S = PresetOptionsMenu::State;

    auto withTail = [] (juce::StringArray items) { items.addArray (commonTail); return items; };

    // With no preset selected, 20, 21, 2, 3 and 4 are disabled. Whole lists are compared, so order
    // and extra items count too.
    EXPECT_EQ (describe (PresetOptionsMenu::build (S { {}, "Song 1", false })),
               withTail ({ "20 Link preset to song-", "21 Set up scenes...-", "|", "5 New preset...", "6 Start empty",
                           "1 Save as new preset...", "2 Rename preset...-", "3 Duplicate preset...-", "4 Delete preset...-" }));

    // A preset without a song leaves only 20 disabled, still with its general wording.
    EXPECT_EQ (describe (PresetOptionsMenu::build (S { "Clean", {}, false })),
               withTail ({ "20 Link preset to song-", "21 Set up scenes...", "|", "5 New preset...", "6 Start empty",
                           "1 Save as new preset...", "2 Rename preset...", "3 Duplicate preset...", "4 Delete preset..." }));

    EXPECT_EQ (describe (PresetOptionsMenu::build (S { "Clean", "Untitled", false }))[0], "20 Link \"Clean\" to \"Untitled\"");
    // Once linked, 20 is both disabled and ticked, hence "-*".
    EXPECT_EQ (describe (PresetOptionsMenu::build (S { "Clean", "Song 1", true }))[0], "20 \"Clean\" is linked to \"Song 1\"-*");
}

TEST (PresetOptionsMenu, CommandsOnTheOpenedPresetAreDroppedAfterASwitch)
{
    // The same ids that are disabled above when no preset is selected.
    for (int id : { 20, 21, 2, 3, 4 })
    {
        EXPECT_TRUE (PresetOptionsMenu::isStillValid (id, "Clean", "Clean")) << id;
        EXPECT_FALSE (PresetOptionsMenu::isStillValid (id, "Clean", "Lead")) << id;
    }

    // These ids do not depend on the opened preset, so differing names must not drop them.
    for (int id : { 1, 5, 6, 10, 11 })
        EXPECT_TRUE (PresetOptionsMenu::isStillValid (id, "Clean", "Lead")) << id;
}
