#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The options menu of the preset name: the preset commands and the link of
// the selected preset to the current setlist song. The selected preset's
// name at opening travels with the choice; commands on that preset are
// dropped when another preset is selected by the time the choice arrives.
class PresetOptionsMenu
{
public:
    enum ItemId
    {
        saveAsNewId = 1, renameId = 2, duplicateId = 3, deleteId = 4, newPresetId = 5, startEmptyId = 6,
        learnShortcutId = 10, learnMidiId = 11, linkToSongId = 20, setUpScenesId = 21
    };

    // What the menu shows. selectedName is empty without a selected library
    // preset; songLabel is empty without a current setlist song.
    struct State
    {
        juce::String selectedName;
        juce::String songLabel;
        bool linked = false;
    };

    static juce::PopupMenu build (const State& state);

    // A choice that names the preset selected at opening is dropped once
    // another one is selected.
    static bool isStillValid (int itemId, const juce::String& nameAtOpening, const juce::String& selectedNameNow);
};
