#pragma once

#include "practice/PracticeComponent.h"
#include "platform/Hook.h"

// The song sidebar of the Practice view: its controls (the collapse toggle,
// the "PRACTICE" heading, "+ Song", the search field, the filter box and the
// list box, whose model it is), which songs the list shows, selecting,
// adding, moving and deleting a song, the rows' painting, the view's state
// restored from the library, and the setlist store followed.
//
// What a selection or a new song starts elsewhere in the view (saving, the
// player, the sections, the song editor) goes through the actions the view
// fills in; SongList calls only the ones that are set. Message thread only.
class PracticeComponent::SongList : public juce::ListBoxModel,
                                    private PracticeViewModel::Listener
{
public:
    struct Actions
    {
        Hook<void()> saveChanges;
        // Before another song is selected: playback stops.
        Hook<void()> stopPlaying;
        // The new selection is set: the playing side forgets the old song's section and preset state.
        Hook<void()> resetPlayingState;
        // The selected song gets its start marker; true when one was added.
        Hook<bool()> ensureStartMarker;
        Hook<void()> refreshEditor;
        // After a selection: the player loads the song (outside the song editor).
        Hook<void()> songSelected;
        Hook<void()> relayout;
        Hook<void()> updateSongListToggle;
        Hook<void()> hideJournal;
        // Opens the song editor on the selected song; with true its title field takes the focus.
        Hook<void (bool focusTitle)> editSelectedSong;
        Hook<void (const juce::String& songId, juce::Component& target)> showSongMenu;
        // A row's stars changed the selected song's rating.
        Hook<void (int rating)> showRating;
        // The Delete key in the list.
        Hook<void()> deletePressed;
    };

    // Dialogs open over the view.
    SongList (juce::Component& view, PracticeViewModel& model, Actions actions);
    ~SongList() override;

    //==============================================================================
    juce::ListBox& listBox() noexcept               { return list; }
    juce::TextEditor& searchField() noexcept        { return searchEditor; }
    juce::ComboBox& filterBox() noexcept            { return songFilterBox; }
    juce::TextButton& toggleButton() noexcept       { return songListToggle; }
    juce::TextButton& addButton() noexcept          { return addSongButton; }
    juce::Label& headingLabel() noexcept            { return modeLabel; }

    // The toggle's state and the list's controls for an open or collapsed list.
    void showCollapsed (bool collapsed);

    //==============================================================================
    void rebuildSongFilterBox();
    void rebuildVisibleSongs();
    void selectSong (int libraryIndex);
    void restoreSavedState();
    void syncWithSetlists();
    // A new song, in the setlist the filter shows, selected and opened in the song editor.
    void addNewSong();
    // Moves the selected song one place up (-1) or down (1) among the songs
    // shown, in the library and in the setlist the filter shows.
    void moveSelectedSong (int delta);
    void confirmDeleteSong (const juce::String& songId);
    void deleteSong (const juce::String& songId);

    // The setlist the filter shows; empty for the other filters.
    juce::String filteredSetlist() const;
    // The filter shows the favourite songs.
    bool showsFavourites() const;

    void paintRow (int row, juce::Graphics&, int width, int height, bool selected) const;
    juce::String nameForRow (int row) const;

    // The songs the list shows, by their library index.
    int getNumVisible() const noexcept   { return (int) visibleSongs.size(); }
    // The library index of the song in that row; -1 outside the list.
    int songAtRow (int row) const;

    // What the rows ask for.
    void editSong();
    void showSongMenu (const juce::String& songId, juce::Component& target);
    void setSelectedRating (int rating);
    void hideJournal();

    //==============================================================================
    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool selected) override;
    juce::String getNameForRow (int row) override;
    void selectedRowsChanged (int lastRowSelected) override;
    void deleteKeyPressed (int lastRowSelected) override;
    juce::Component* refreshComponentForRow (int row, bool selected, juce::Component* existing) override;

    static constexpr int allSongsId = 1, recentSongsId = 2, favouriteSongsId = 3, firstSetlistId = 10;

private:
    friend class PracticeViewInspector;   // tests look at the members in place

    void shownAmongAllSongs (int index) override;
    void songsChanged() override;
    void setUpControls();

    juce::Component& view;
    PracticeViewModel& model;
    const Actions actions;
    std::vector<int> visibleSongs;

    juce::TextButton songListToggle, addSongButton { "+ Song" };
    juce::Label modeLabel;
    juce::TextEditor searchEditor;
    juce::ComboBox songFilterBox;
    juce::ListBox list { "Practice songs", this };

    JUCE_DECLARE_WEAK_REFERENCEABLE (SongList)
};
