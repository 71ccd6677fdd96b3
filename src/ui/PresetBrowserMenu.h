#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>
#include <vector>

class PresetLibrary;

// The rows of the preset browser as they stand when it opens: favourites,
// recent presets that are not favourites, one section per group and the
// presets without a group. Item id n is the n-th preset row, counting from 1;
// a choice is resolved by the name the row showed, so a preset renamed or
// removed meanwhile is not loaded by mistake.
class PresetBrowserMenu
{
public:
    static constexpr int noPresetsId = 9000;
    static constexpr int presetManagerId = 1100;
    static constexpr int startEmptyId = -1101;

    struct Row
    {
        bool isHeader = false;
        juce::String text;       // the header text or the preset's name
        int presetIndex = -1;
        int itemId = 0;          // 0 for headers
    };

    explicit PresetBrowserMenu (const PresetLibrary& library);

    const std::vector<Row>& getRows() const noexcept   { return rows; }

    // The name a preset row showed; empty for any other id.
    juce::String getNameForItem (int itemId) const;

    // The library preset to load for a chosen id: the one with the row's
    // name now, or -1.
    int findPresetToLoad (const PresetLibrary& library, int itemId) const;

    // The popup menu of these rows: section headers, a star row per preset
    // row (current when it shows the selected preset), "No saved presets"
    // (disabled) for an empty library, then "Start empty" and "Preset
    // Manager...". A star press calls onFavouriteToggled after toggling; the
    // library must outlive the open menu.
    juce::PopupMenu buildPopupMenu (PresetLibrary& library, int selectedPreset,
                                    std::function<void()> onFavouriteToggled) const;

    // The favourite star of a preset row drawn in bounds.
    static juce::Path createStarPath (juce::Rectangle<float> bounds);

    // A press in a preset row's own coordinates lands on its star.
    static bool isOnStar (float x) noexcept   { return x < 32.0f; }

private:
    void addSection (const juce::String& header, const juce::Array<int>& indexes, const PresetLibrary& library);

    std::vector<Row> rows;
    juce::StringArray names;   // by item id - 1
};
