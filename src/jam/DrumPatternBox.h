#pragma once

#include <functional>

#include "jam/CyclingComboBox.h"
#include "sources/BeatProject.h"
#include "platform/Hook.h"

// The beat picker of a Jam part: the built-in beats (item id = style + 1),
// optionally a "No drums" item first, stepped through in the catalog's menu
// order by the hover arrows (wrapping, never onto "No drums"), and a menu of
// its own with the favourites, the player's My Beats beats, an imported beat
// and "Import beat...". The owner fills the items (fillBeatComboBox), sets
// the hooks and the property importedBeatTitle. Message thread.
class DrumPatternBox : public CyclingComboBox
{
public:
    DrumPatternBox();
    ~DrumPatternBox() override;

    Hook<void()> onImportBeat;
    Hook<void()> onUseImportedBeat;
    // A My Beats beat was chosen; the My Beats sections exist only while set.
    Hook<void (const BeatProject&)> onMyBeatChosen;
    // The menu's rename and delete of a My Beats beat, with the profile
    // folder of the moment the menu was built.
    Hook<void (const BeatProject&, const juce::File& profileFolder)> onRenameMyBeat, onDeleteMyBeat;
    // The active profile folder; ProfileStore's unless replaced.
    Hook<juce::File()> getProfileFolder;

    void showPopup() override;
    void cycle (int direction) override;
    juce::String getTooltip() override;

    // The menu as it opens now (also for tests).
    juce::PopupMenu buildMenu();
    bool isPopupOpen() const noexcept        { return popupOpen; }

    static constexpr int noMyBeatsId = 9999;

private:
    juce::File profile() const;
    juce::String importedTitle() const;
    void addBeatRow (juce::PopupMenu& menu, int style, const juce::Array<int>& favourites);

    bool popupOpen = false;
    JUCE_DECLARE_WEAK_REFERENCEABLE (DrumPatternBox)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DrumPatternBox)
};

// Adds or removes a built-in style (0 to 180) in the drumFavorites setting.
void toggleDrumFavourite (int style);
