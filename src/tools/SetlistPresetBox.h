#pragma once

#include "rig/PresetLibrary.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>
#include "platform/Hook.h"

// The PRESET box of the Setlist Manager: "No linked preset" (item 1), then
// the library's presets under their group headings and, last, the ungrouped
// ones under the library's ungrouped label (item id = preset index + 2 at
// the last fill). Each item keeps the name it was filled with, so it always
// links the preset it shows, however the library changed since.
//
// A song's stored link survives an untouched box: a link the library lacks
// shows as "No linked preset" (nothing selected), and only the player's own
// choice of item 1 clears it.
// Message thread only.
class SetlistPresetBox : public juce::ComboBox,
                         private juce::ComboBox::Listener
{
public:
    explicit SetlistPresetBox (PresetLibrary&);
    ~SetlistPresetBox() override;

    // After the player chose an item.
    Hook<void()> onChosen;

    // Rebuilds the items from the library, showing the same link.
    void fill();
    // Shows a song's link (empty: none), untouched.
    void showLink (const juce::String& presetName);
    // The link to store for a song whose stored link is this: the player's
    // choice, or the stored link while the box is untouched.
    juce::String linkFor (const juce::String& storedLink) const;
    bool isChosenByPlayer() const noexcept   { return chosen; }

    // Filled again first, so the items are the library's presets of now.
    void showPopup() override;

    static constexpr int noPresetId = 1;

private:
    void comboBoxChanged (juce::ComboBox*) override;
    juce::String nameOfItem (int itemId) const;

    PresetLibrary& library;
    // By item id - 2; empty where no item was filled.
    juce::StringArray names;
    juce::String shownLink;
    bool chosen = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SetlistPresetBox)
};
