#pragma once

#include "practice/PracticeComponent.h"

// The song sidebar of the Practice view: which songs the list shows (the
// filter box and the search text), selecting a song, the rows' painting, the
// view's state restored from the library, the setlist store followed, and
// deleting a song. Message thread only.
class PracticeComponent::SongList : private PracticeViewModel::Listener
{
public:
    SongList (PracticeComponent& owner, PracticeViewModel& model);
    ~SongList() override;

    void rebuildSongFilterBox();
    void rebuildVisibleSongs();
    void selectSong (int libraryIndex);
    void restoreSavedState();
    void syncWithSetlists();
    // Moves the selected song one place up (-1) or down (1) among the songs
    // shown, in the library and in the setlist the filter shows.
    void moveSelectedSong (int delta);
    void confirmDeleteSong (const juce::String& songId);
    void deleteSong (const juce::String& songId);

    void paintRow (int row, juce::Graphics&, int width, int height, bool selected) const;
    juce::String nameForRow (int row) const;

    // The songs the list shows, by their library index.
    int getNumVisible() const noexcept   { return (int) visibleSongs.size(); }
    // The library index of the song in that row; -1 outside the list.
    int songAtRow (int row) const;

    static constexpr int allSongsId = 1, recentSongsId = 2, favouriteSongsId = 3, firstSetlistId = 10;

private:
    friend class PracticeViewInspector;   // tests look at the members in place

    void shownAmongAllSongs (int index) override;
    void songsChanged() override;

    PracticeComponent& owner;
    PracticeViewModel& model;
    std::vector<int> visibleSongs;
};
