/*
 * Flattens the library's presets into section headers and numbered rows, then turns those rows
 * into a JUCE popup menu. The rows are built once, in the constructor, and stay as they are while
 * the library may change under them. addSection fills the row list and the name list together, so
 * a chosen id leads back through the names to the text that was on screen, and the library is
 * asked for that name only when the choice is resolved.
 */
#include "ui/PresetBrowserMenu.h"
#include "rig/PresetLibrary.h"
#include "ui/BrowserMenuAction.h"
#include "ui/BrowserMenuHeader.h"
#include "ui/PresetStarMenuItem.h"

PresetBrowserMenu::PresetBrowserMenu (const PresetLibrary& library)
{
    if (library.getNumPresets() == 0)
        return;

    const auto favourites = library.getFavouriteIndexes();
    addSection ("FAVORITES", favourites, library);

    // Only the favourites are filtered out here. A favourite or recent preset still appears again
    // under its own group, with a second item id for the same name.
    juce::Array<int> recent;
    for (auto index : library.getRecentIndexes())
        if (! favourites.contains (index))
            recent.add (index);
    addSection ("RECENT", recent, library);

    for (auto& group : library.getGroups())
        if (group.trim().isNotEmpty())
            addSection (group, library.getPresetsInGroup (group), library);

    // Presets without a group, and any whose group is not listed, so that
    // every preset can be found.
    juce::Array<int> ungrouped;
    for (int i = 0; i < library.getNumPresets(); ++i)
    {
        const auto group = library.getPresetGroup (i).trim();
        if (group.isEmpty() || ! library.getGroups().contains (group))
            ungrouped.add (i);
    }
    addSection (library.getUngroupedLabel(), ungrouped, library);
}

void PresetBrowserMenu::addSection (const juce::String& header, const juce::Array<int>& indexes,
                                    const PresetLibrary& library)
{
    if (indexes.isEmpty())
        return;

    rows.push_back ({ true, header, -1, 0 });

    for (auto index : indexes)
    {
        names.add (library.getPresetName (index));
        // The id is the count after the add, so ids run on across sections: two favourites take 1
        // and 2, and the first recent preset takes 3.
        rows.push_back ({ false, names[names.size() - 1], index, names.size() });
    }
}

juce::String PresetBrowserMenu::getNameForItem (int itemId) const
{
    // The JUCE range check accepts 0, which is the id of headers and of a dismissed menu, so 0 is
    // ruled out separately.
    return juce::isPositiveAndNotGreaterThan (itemId, names.size()) && itemId > 0 ? names[itemId - 1] : juce::String();
}

int PresetBrowserMenu::findPresetToLoad (const PresetLibrary& library, int itemId) const
{
    const auto name = getNameForItem (itemId);
    return name.isNotEmpty() ? library.indexOfPreset (name) : -1;
}

juce::PopupMenu PresetBrowserMenu::buildPopupMenu (PresetLibrary& library, int selectedPreset,
                                                   std::function<void()> onFavouriteToggled) const
{
    juce::PopupMenu menu;

    for (auto& row : rows)
    {
        juce::PopupMenu::Item item (row.text);

        if (row.isHeader)
        {
            item.itemID = 0;
            // customComponent is a reference-counted pointer, so the item owns the new component.
            item.customComponent = new BrowserMenuHeader (row.text, false);
            item.isEnabled = false;
        }
        else
        {
            item.itemID = row.itemId;
            item.customComponent = new PresetStarMenuItem (library, row.presetIndex, row.presetIndex == selectedPreset,
                                                           onFavouriteToggled);
        }

        menu.addItem (std::move (item));
    }

    if (rows.empty())
        menu.addItem (noPresetsId, "No saved presets", false);

    menu.addSeparator();

    for (auto [id, text] : { std::pair<int, const char*> { startEmptyId, "Start empty" },
                             std::pair<int, const char*> { presetManagerId, "Preset Manager..." } })
        menu.addCustomItem (id, std::make_unique<BrowserMenuAction> (text), nullptr, text);

    return menu;
}

juce::Path PresetBrowserMenu::createStarPath (juce::Rectangle<float> bounds)
{
    // In a row 200 wide and 28 high, g is 16, k is 14 and r is 7, with the centre at (20, 14).
    // That keeps the star inside the 32 px that isOnStar accepts. Bounds too small for the margins
    // give a radius of 0.
    const auto g = juce::jmax (0.0f, juce::jmin (bounds.getWidth() - 8.0f, 24.0f) - 8.0f);
    const auto k = juce::jmax (0.0f, bounds.getHeight() - 14.0f);
    const auto r = juce::jmin (g, k) / 2.0f;
    const auto inner = 0.42f * r;
    const juce::Point<float> centre (bounds.getX() + 12.0f + g / 2.0f, bounds.getY() + 7.0f + k / 2.0f);

    juce::Path star;
    for (int i = 0; i < 5; ++i)
    {
        // The y axis points down, so -90 degrees is the top tip. Each inner corner lies 36 degrees
        // on, halfway to the next tip.
        const auto outerAngle = juce::degreesToRadians (-90.0f + 72.0f * (float) i);
        const auto innerAngle = juce::degreesToRadians (-54.0f + 72.0f * (float) i);
        const juce::Point<float> outerPoint (centre.x + r * std::cos (outerAngle), centre.y + r * std::sin (outerAngle));
        const juce::Point<float> innerPoint (centre.x + inner * std::cos (innerAngle), centre.y + inner * std::sin (innerAngle));

        if (i == 0)
            star.startNewSubPath (outerPoint);
        else
            star.lineTo (outerPoint);

        star.lineTo (innerPoint);
    }

    star.closeSubPath();
    return star;
}
