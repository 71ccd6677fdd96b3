#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>
#include <vector>

#include "rig/RigContext.h"
#include "tools/SetlistManager.h"
#include "platform/Hook.h"

class PresetController;
class RigSession;

// Setlist mode of the preset bar: the current setlist and song, entering and
// leaving the mode, loading and stepping songs (each loads its linked preset,
// a song without one empties the guitar chain), linking presets to songs, the
// save prompt of a song whose preset was changed, the setlist menu and the
// model of the expanded song list. The current song is kept in the setlist
// library's selection, the mode in the UI settings.
//
// It reports through the RigListener of its context; presetSelectionChanged
// covers the mode, the song and the song list. Message thread only.
class SetlistController
{
public:
    SetlistController (RigContext&, RigSession&, PresetController&);

    // Menus open at this component (the preset name).
    void setMenuAnchor (juce::Component& anchor)         { menuAnchor = &anchor; }

    //==============================================================================
    bool isSetlistMode() const noexcept                  { return setlistMode; }
    bool isExpanded() const noexcept                     { return setlistExpanded; }
    int getCurrentSetlist() const noexcept               { return currentSetlist; }
    int getCurrentSong() const noexcept                  { return currentSong; }
    const SetlistManager::Setlist* getCurrentSetlistPtr() const;
    const SetlistManager::Song* getCurrentSetlistSong() const;
    int getNumCurrentSongs() const;

    // The SETLIST toggle: the bar shows the setlist, and the current song's
    // preset plays unless the rig holds unsaved changes.
    void enterSetlistMode();
    // The PRESET toggle: back to presets, the song list collapsed.
    void leaveSetlistMode()                              { endSetlistMode (true); }
    void endSetlistMode (bool collapse);
    // The expand button; only in setlist mode.
    void setExpanded (bool expanded);

    //==============================================================================
    // A song made current by loadSetlistSong, before its preset loads (the
    // Practice view opens it while PRACTICE shows).
    Hook<void (const juce::String& setlistName, const SetlistManager::Song& song)> onSongChosen;

    void loadSetlistSong (int setlist, int song);
    void reloadCurrentSong()                             { loadSetlistSong (currentSetlist, currentSong); }
    void stepSetlistSong (int direction);
    // In setlist mode, the selected preset's name when it is not the current
    // song's linked preset (the player switched presets); else empty.
    juce::String getCurrentSongPresetName() const;
    void linkPresetToCurrentSong (const juce::String& name);
    // The setlist store's selection becomes the current setlist and song,
    // loading nothing (after the Setlist Manager changed the setlists).
    void followStoreSelection();
    // After the setlists were read again (a restore): the store's selection,
    // and SETLIST mode as the UI settings have it when that setlist exists.
    void reloadFromStore();
    // Makes the song with this id current without loading anything.
    void selectSetlistSongForPreset (const juce::String& songId);
    // The save command in setlist mode.
    void showLinkedPresetSavePrompt();

    //==============================================================================
    // The setlist menu. Entries carry the setlist's position and the song's id.
    struct SetlistMenuEntry
    {
        int setlist = -1;
        juce::String setlistName, songId;
    };

    juce::PopupMenu buildSetlistMenu (std::vector<SetlistMenuEntry>& entries);
    void showSetlistMenu();
    void onSetlistMenuChosen (int itemId, const std::vector<SetlistMenuEntry>& entries);

    // A song as menus and rows name it: "band - name", else "Untitled".
    static juce::String songLabel (const SetlistManager::Song& song);

    // The expanded song list's rows: the songs of the current setlist; a click loads one.
    class SongListModel : public juce::ListBoxModel
    {
    public:
        explicit SongListModel (SetlistController& owner) : owner (owner) {}
        int getNumRows() override;
        void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool selected) override;
        void listBoxItemClicked (int row, const juce::MouseEvent&) override;

    private:
        SetlistController& owner;
    };

    SongListModel& getSongListModel() noexcept           { return songListModel; }

private:
    void loadEmptyGuitarRig();

    RigContext& context;
    RigSession& rigSession;
    PresetController& presets;
    SetlistManager& setlists;
    juce::Component::SafePointer<juce::Component> menuAnchor;

    bool setlistMode = false, setlistExpanded = false;
    int currentSetlist = -1, currentSong = -1;
    SongListModel songListModel { *this };

    friend class SceneCommandsInspector;   // tests set the current song in place
    friend class HeaderRefreshInspector;

    JUCE_DECLARE_NON_COPYABLE (SetlistController)
};
