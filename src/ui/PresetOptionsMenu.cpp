/*
 * Turns a snapshot of the selection into the popup and later judges whether the returned choice
 * still applies. Neither step keeps state: the name the menu was built with must come back to
 * isStillValid together with the item id and the name selected by then.
 */
#include "ui/PresetOptionsMenu.h"

juce::PopupMenu PresetOptionsMenu::build (const State& state)
{
    const bool selected = state.selectedName.isNotEmpty();
    juce::PopupMenu menu;

    if (selected && state.songLabel.isNotEmpty())
    {
        if (state.linked)
            menu.addItem (linkToSongId, state.selectedName.quoted() + " is linked to " + state.songLabel.quoted(), false, true);
        else
            menu.addItem (linkToSongId, "Link " + state.selectedName.quoted() + " to " + state.songLabel.quoted());
    }
    else
    {
        // The link item is present in every case under the same id; only the form for an unlinked
        // preset with a current song can be chosen.
        menu.addItem (linkToSongId, "Link preset to song", false);
    }

    menu.addItem (setUpScenesId, "Set up scenes...", selected);
    menu.addSeparator();
    menu.addItem (newPresetId, "New preset...");
    menu.addItem (startEmptyId, "Start empty");
    menu.addItem (saveAsNewId, "Save as new preset...");
    menu.addItem (renameId, "Rename preset...", selected);
    menu.addItem (duplicateId, "Duplicate preset...", selected);
    menu.addItem (deleteId, "Delete preset...", selected);
    menu.addSeparator();
    menu.addItem (learnShortcutId, "Learn keyboard shortcut...");
    menu.addItem (learnMidiId, "Learn MIDI control...");
    return menu;
}

bool PresetOptionsMenu::isStillValid (int itemId, const juce::String& nameAtOpening, const juce::String& selectedNameNow)
{
    switch (itemId)
    {
        // Compared by name, so a preset renamed while the menu was open counts as another one. The
        // result 0 of a dismissed menu falls to the default and gives true, so true alone does not
        // mean an item was picked.
        case linkToSongId: case setUpScenesId: case renameId: case duplicateId: case deleteId:
            return nameAtOpening == selectedNameNow;
        default:
            return true;
    }
}
