#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>

class PresetLibrary;

// A preset row of the preset browser with a favourite star at its left. A
// press on the star (x < 32) toggles the favourite and keeps the menu open; a
// click on the rest of the row triggers the row's item. The library must
// outlive the open menu.
class PresetStarMenuItem : public juce::PopupMenu::CustomComponent
{
public:
    PresetStarMenuItem (PresetLibrary& library, int presetIndex, bool current, std::function<void()> onFavouriteToggled);

    const juce::String& getPresetName() const noexcept   { return name; }
    int getPresetIndex() const noexcept                  { return presetIndex; }
    bool isCurrent() const noexcept                      { return current; }
    bool isHovered() const noexcept                      { return hovered; }

    void getIdealSize (int& idealWidth, int& idealHeight) override;
    void paint (juce::Graphics&) override;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;

private:
    // The row's preset now: found again by name when the library changed meanwhile, else -1.
    int findPreset() const;

    PresetLibrary& library;
    const int presetIndex;
    const juce::String name;
    const bool current;
    std::function<void()> onFavouriteToggled;
    bool starPressed = false, hovered = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetStarMenuItem)
};
