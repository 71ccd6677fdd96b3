#pragma once

#include "practice/PracticeComponent.h"
#include "platform/Hook.h"

// The song list's menus and the links between practice songs and the rest
// of the program: the context menu of a row (favourite, setlists, web loops,
// journal routines, delete), the setlist chooser and the "ADD TO SETLIST"
// menu, songs opened from a setlist entry, prepared from a Song Explorer
// entry or sent from a jam, songs added to journal routines, and the linked
// preset chosen in the song editor.
//
// The setlist store's mutators save setlists.xml and notify the view, which
// then re-reads the store. Menu and dialog results find their song again by
// id and do nothing once it or the view is gone. What the menus start
// elsewhere in the view goes through the actions the view fills in; SongMenus
// calls only the ones that are set. Message thread only.
class PracticeComponent::SongMenus
{
public:
    struct Actions
    {
        Hook<void()> saveChanges;
        // The song's "Web loops" submenu and its results.
        Hook<void (juce::PopupMenu&, const juce::String& songId)> addWebLoopMenu;
        Hook<void (int result, const juce::String& songId)> handleWebLoopMenuResult;
        // The Song Explorer's status line, while it is shown.
        Hook<void (const juce::String&)> showExplorerStatus;
        // The setlists read from the main window when the view has no setlist store.
        Hook<std::vector<SetlistManager::Setlist>()> getSetlists;
        // A song opened from a setlist entry does not load its linked preset.
        Hook<void()> dropPendingPreset;
        // Where the setlist menu and the Song Explorer's setlist chooser open.
        Hook<juce::Component*()> setlistMenuTarget;
        Hook<juce::Component*()> explorerTarget;
    };

    // Dialogs open over the view.
    SongMenus (juce::Component& view, PracticeViewModel& model, SongList& songs, PracticeJournal& journal,
               JournalTimerPanel& timerPanel, Actions actions);

    void showSongContextMenu (const juce::String& songId, juce::Component& target);
    void handleSongMenuResult (int result, const juce::String& songId, const juce::String& source,
                               const juce::StringArray& holding);

    void showSetlistChooser (const juce::String& songId, bool move, const juce::String& source, juce::Component& target);

    // The two menus as they are shown.
    juce::PopupMenu buildSongContextMenu (const juce::String& songId) const;
    juce::PopupMenu buildSetlistChooser (const juce::String& songId, bool move, const juce::String& source) const;
    void addSongToSetlist (const juce::String& songId, const juce::String& name, const juce::String& source);
    void showNewSetlistDialog (const juce::String& songId, const juce::String& source);
    void showSetlistMenu();

    void openSetlistSong (const juce::String& setlistName, const SetlistManager::Song& entry);
    void addCatalogSongToSetlist (const LearningSong& entry);
    juce::String addSongFromJam (const juce::File& file, const juce::String& title, const juce::String& presetName);
    void addSongToRoutine (const juce::String& songId, const juce::String& routineId);

    // The setlist a move starts from: the filter's setlist, else the one
    // setlist holding the song when there is exactly one; empty otherwise.
    juce::String sourceSetlistFor (const juce::String& songId) const;

    // Identifies a practice song made for a setlist entry without an id:
    // each of the three texts as its length in characters, ":" and the text.
    static juce::String setlistSourceKey (const juce::String& setlist, const juce::String& title, const juce::String& band);

    static SetlistManager::Song toSetlistSong (const PracticeSong& song);

private:
    friend class PracticeViewInspector;   // tests look at the members in place

    void showSetlistMembershipMenu();
    juce::Component* setlistMenuTarget() const;
    void toggleFavourite (const juce::String& songId);

    juce::Component& view;
    PracticeViewModel& model;
    SongList& songs;
    PracticeJournal& journal;
    JournalTimerPanel& timerPanel;
    const Actions actions;
    // A Song Explorer entry waiting for its setlist: it joins the library when one is picked.
    std::optional<PracticeSong> pendingCatalogSong;

    JUCE_DECLARE_WEAK_REFERENCEABLE (SongMenus)
};
