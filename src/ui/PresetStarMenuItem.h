#pragma once

#include "ui/StarMenuItem.h"

class PresetLibrary;

// A preset row of the preset browser. The library must outlive the open menu.
class PresetStarMenuItem : public StarMenuItem
{
public:
    PresetStarMenuItem (PresetLibrary& library, int presetIndex, bool current, std::function<void()> onFavouriteToggled);

    const juce::String& getPresetName() const noexcept   { return getTitle(); }
    int getPresetIndex() const noexcept                  { return presetIndex; }

private:
    bool isFavourite() const override;
    void toggleFavourite() override;

    // The row's preset now: found again by name when the library changed meanwhile, else -1.
    int findPreset() const;

    PresetLibrary& library;
    const int presetIndex;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetStarMenuItem)
};
