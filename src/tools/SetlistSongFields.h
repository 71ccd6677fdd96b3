#pragma once

#include "tools/SetlistManager.h"
#include "tools/SetlistPresetBox.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>
#include "platform/Hook.h"

// The fields block of the Setlist Manager: five 28 px rows 8 px apart, each
// an upper-case label and its control: SONG and ARTIST editors, the PRESET
// box, and the MOVE TO SETLIST and ADD TO SETLIST boxes (item id = setlist
// index + 1). It shows one song, or none, and hands back what the player
// typed; the store is changed by its owner through the hooks.
//
// The SONG field shows a song's title cleaned of old suffixes; a title the
// player did not touch is handed back as stored, so that showing a song
// never rewrites it. Message thread only.
class SetlistSongFields : public juce::Component
{
public:
    SetlistSongFields (SetlistManager&, PresetLibrary&);

    // Return or focus loss in an editor, or a preset chosen.
    Hook<void()> onCommit;
    // A setlist chosen in MOVE TO SETLIST or ADD TO SETLIST (its index).
    Hook<void (int setlist)> onMoveTo, onAddTo;

    // Fills every field from the song (null: none, all cleared) as it
    // stands in this setlist.
    void show (const SetlistManager::Song* song, int setlist);
    // Rebuilds the two setlist boxes for the song (null: none).
    void refreshMoveBoxes (const SetlistManager::Song* song, int setlist);
    // The stored song with the typed title, artist and chosen preset.
    SetlistManager::Song edited (const SetlistManager::Song& stored) const;

    juce::TextEditor& getSongEditor() noexcept          { return songEditor; }
    juce::TextEditor& getArtistEditor() noexcept        { return artistEditor; }
    SetlistPresetBox& getPresetBox() noexcept           { return presetBox; }
    juce::ComboBox& getMoveBox() noexcept               { return moveBox; }
    juce::ComboBox& getAddBox() noexcept                { return addBox; }

    void resized() override;

    static constexpr int rowHeight = 28, rowGap = 8, labelWidth = 116;

private:
    void commit();

    SetlistManager& store;
    juce::Label songLabel, artistLabel, presetLabel, moveLabel, addLabel;
    juce::TextEditor songEditor, artistEditor;
    SetlistPresetBox presetBox;
    juce::ComboBox moveBox, addBox;
    // The SONG text as last filled in.
    juce::String shownTitle;
    // While set, the fields change by the block's own doing.
    bool filling = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SetlistSongFields)
};
