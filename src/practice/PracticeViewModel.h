#pragma once

#include "platform/Listeners.h"
#include "practice/PracticeLibrary.h"
#include "tools/SetlistManager.h"

#include <juce_core/juce_core.h>
#include <vector>

//==============================================================================
// What the Practice view's parts share: the library of songs (the
// application's one, which also knows whether anything waits to be saved),
// the selected song, and the view's modes (the compact
// panel, the song editor, the Journal and Song Explorer panes, the collapsed
// song list, the sidebar's scale, a drag over the view).
//
// The parts read it and change it through these operations only. A song for
// the list to show, a changed song list, an edit of the selected song from
// outside the song editor, a new status line and a change of the drag hover
// are announced to the listeners at once, before the call returns, in the
// order the listeners were added (the view's parts before the view); the
// view and the song list act on them. Setting a mode flag announces nothing:
// the view's own mode setters do what a mode change shows. Message thread only.
class PracticeViewModel
{
public:
    explicit PracticeViewModel (PracticeLibrary& library);

    //==============================================================================
    // The library and the selected song.
    PracticeLibrary& getLibrary() noexcept                   { return library; }
    const PracticeLibrary& getLibrary() const noexcept       { return library; }
    std::vector<PracticeSong>& getSongs() noexcept           { return library.songs; }
    const std::vector<PracticeSong>& getSongs() const noexcept { return library.songs; }

    int getSelectedIndex() const noexcept                    { return selectedIndex; }
    // An index outside the library selects nothing.
    void setSelectedIndex (int index) noexcept;
    // The selected song, or null.
    PracticeSong* getSelectedSong() noexcept;
    const PracticeSong* getSelectedSong() const noexcept;

    // The library can take that many more songs.
    bool hasRoomFor (int count) const noexcept;
    // Appends the songs and has the song list show them among all songs with
    // the first selected; the first one's index.
    int addSongs (std::vector<PracticeSong> songs);
    // Has the song list show all songs (no search, no filter) with the song
    // at that index selected; with an index outside the library the
    // selection stays.
    void showAmongAllSongs (int index);
    // The songs were changed elsewhere: the list and the editor show them again.
    void noteSongsChanged();
    // The selected song was changed from outside the song editor (a drop, a
    // menu): waits to be saved, and the view shows it again.
    void noteSelectedSongEdited();

    // The setlist store the songs follow; null without one.
    SetlistManager* getSetlistStore() const noexcept         { return setlistStore; }
    void setSetlistStore (SetlistManager* store) noexcept    { setlistStore = store; }

    //==============================================================================
    // While the controls are being filled from the library their change
    // handlers write nothing back. A FillingControls sets it for its lifetime
    // (nested ones keep it set until the outermost ends).
    bool isFillingControls() const noexcept                  { return fillingControls; }

    class FillingControls
    {
    public:
        explicit FillingControls (PracticeViewModel& m) : setter (m.fillingControls, true) {}

    private:
        juce::ScopedValueSetter<bool> setter;
    };

    //==============================================================================
    // Saving.
    void markChanged() noexcept                              { library.markChanged(); }
    bool hasUnsavedChanges() const noexcept                  { return library.hasUnsavedChanges(); }
    // Writes the library; true when it was written and nothing waits any more.
    bool save();

    //==============================================================================
    // The view's modes.
    bool isCompact() const noexcept                          { return compact; }
    void setCompact (bool on) noexcept                       { compact = on; }
    bool isManagerVisible() const noexcept                   { return managerVisible; }
    void setManagerVisible (bool on) noexcept                { managerVisible = on; }
    bool isJournalVisible() const noexcept                   { return journalVisible; }
    void setJournalVisible (bool on) noexcept                { journalVisible = on; }
    bool isExplorerVisible() const noexcept                  { return explorerVisible; }
    void setExplorerVisible (bool on) noexcept               { explorerVisible = on; }
    bool isSongListCollapsed() const noexcept                { return songListCollapsed; }
    void setSongListCollapsed (bool on) noexcept             { songListCollapsed = on; }
    float getSidebarScale() const noexcept                   { return sidebarScale; }
    void setSidebarScale (float scale) noexcept              { sidebarScale = scale; }

    bool isDropHovering() const noexcept                     { return dropHover; }
    void setDropHover (bool on);

    // The view's one-line status; empty clears it.
    void showStatus (const juce::String& text);

    //==============================================================================
    struct Listener
    {
        virtual ~Listener() = default;
        virtual void shownAmongAllSongs (int index)         { juce::ignoreUnused (index); }
        virtual void songsChanged()                         {}
        virtual void selectedSongEdited()                   {}
        virtual void statusShown (const juce::String& text) { juce::ignoreUnused (text); }
        virtual void dropHoverChanged()                     {}
    };

    void addListener (Listener* l);
    void removeListener (Listener* l);

private:
    friend class PracticeViewInspector;   // tests look at the members in place

    PracticeLibrary& library;
    int selectedIndex = -1;
    bool compact = false, managerVisible = false, journalVisible = false, explorerVisible = false;
    bool songListCollapsed = false;
    bool dropHover = false;
    bool fillingControls = false;
    SetlistManager* setlistStore = nullptr;
    float sidebarScale = 1.0f;
    Listeners<Listener> listeners;

    JUCE_DECLARE_NON_COPYABLE (PracticeViewModel)
};
