/*
 * Ties a menu row to a preset by title and index, and looks the preset up afresh for each star
 * query and toggle, because the library can change while the menu is open.
 */
#include "ui/PresetStarMenuItem.h"
#include "rig/PresetLibrary.h"

PresetStarMenuItem::PresetStarMenuItem (PresetLibrary& l, int index, bool isCurrentPreset, std::function<void()> onToggled)
    : StarMenuItem (l.getPresetName (index), isCurrentPreset, std::move (onToggled)), library (&l), presetIndex (index)
{
}

int PresetStarMenuItem::findPreset() const
{
    const auto& name = getPresetName();

    if (name.isEmpty() || library == nullptr)
        return -1;

    // The index counts only while it still carries the row's name. If a deletion moves the preset
    // from 5 to 4, the name search takes over.
    return library->getPresetName (presetIndex) == name ? presetIndex : library->indexOfPreset (name);
}

bool PresetStarMenuItem::isFavourite() const
{
    const auto index = findPreset();
    // The index test comes first: findPreset gives -1 for a library that is gone, so the pointer
    // is not followed then.
    return index >= 0 && library->isFavourite (index);
}

void PresetStarMenuItem::toggleFavourite()
{
    // A preset that is gone since the menu opened is left alone.
    if (const auto index = findPreset(); index >= 0)
        library->toggleFavourite (index);
}
