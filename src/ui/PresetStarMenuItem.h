#pragma once

#include "rig/PresetLibrary.h"
#include "ui/StarMenuItem.h"

// A preset row of the preset browser. A menu being closed may still paint
// after its library went (the main component's end): the row then shows no star.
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

    juce::WeakReference<PresetLibrary> library;
    const int presetIndex;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetStarMenuItem)
};
