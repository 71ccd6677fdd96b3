#pragma once

#include "rig/PresetLibrary.h"
#include "tools/SetlistManager.h"
#include "tools/SetlistSongFields.h"
#include "ui/DialogHost.h"
#include "ui/RoundedListBox.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>
#include <optional>
#include <utility>
#include "platform/Hook.h"

// The Setlist Manager page of the Preset / Setlist Manager window: the
// setlists (added, renamed, deleted), the songs of the shown setlist (added,
// removed, reordered) and the shown song's title, artist and linked preset,
// with moving it to another setlist or adding it to a second one. Every edit
// goes straight to the setlist store, which saves setlists.xml at once; an
// edit that does not reach the file is told in a message, and the page then
// shows what the store holds.
//
// The shown setlist and song are the page's own (the store's selection is
// only where it starts). Changes made elsewhere arrive as the store's change
// message; the page then keeps its indexes. Dialog results run only while
// the page exists. Message thread only.
class SetlistEditorComponent : public juce::Component,
                               private juce::ChangeListener
{
public:
    SetlistEditorComponent (SetlistManager&, PresetLibrary&);
    ~SetlistEditorComponent() override;

    // After each edit the page made through the setlist store.
    Hook<void()> onEdited;

    int getCurrentSetlist() const noexcept               { return currentSetlist; }
    int getCurrentSong() const noexcept                  { return currentSong; }

    // The title without an old "  -> extra" or "  (extra)" suffix, trimmed.
    static juce::String cleanSongName (const juce::String& name);

    // The controls, for tests.
    juce::ListBox& getSetlistList() noexcept             { return setlistList; }
    juce::ListBox& getSongList() noexcept                { return songList; }
    SetlistSongFields& getFields() noexcept              { return fields; }
    juce::TextButton& getAddButton() noexcept            { return addButton; }
    juce::TextButton& getRenameButton() noexcept         { return renameButton; }
    juce::TextButton& getDeleteButton() noexcept         { return deleteButton; }
    juce::TextButton& getAddSongButton() noexcept        { return addSongButton; }
    juce::TextButton& getRemoveSongButton() noexcept     { return removeSongButton; }
    juce::TextButton& getMoveUpButton() noexcept         { return moveUpButton; }
    juce::TextButton& getMoveDownButton() noexcept       { return moveDownButton; }
    juce::TextButton& getDoneButton() noexcept           { return doneButton; }

    // The two column boundaries of a song row of this width.
    static std::pair<int, int> columnBounds (int width);

    // Messages of edits that did not reach the file.
    static constexpr const char* readOnlyText = "Tonmarr could not read setlists.xml, so setlists cannot be changed "
                                                "until it can be read. The file has not been changed.";
    static constexpr const char* notSavedText = "The setlists could not be saved. Your saved file has been preserved.";

    void resized() override;

private:
    class SetlistListModel : public juce::ListBoxModel
    {
    public:
        explicit SetlistListModel (SetlistEditorComponent& p) : panel (&p) {}
        int getNumRows() override;
        void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool selected) override;
        void selectedRowsChanged (int lastRowSelected) override;

    private:
        SetlistEditorComponent* panel;
    };

    class SongListModel : public juce::ListBoxModel
    {
    public:
        explicit SongListModel (SetlistEditorComponent& p) : panel (&p) {}
        int getNumRows() override;
        void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool selected) override;
        void selectedRowsChanged (int lastRowSelected) override;
        void listBoxItemDoubleClicked (int row, const juce::MouseEvent&) override;

    private:
        SetlistEditorComponent* panel;
    };

    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    const SetlistManager::Setlist* shownSetlist() const  { return store.getSetlist (currentSetlist); }
    const SetlistManager::Song* shownSong() const;

    void refreshSetlistList();
    void refreshSongList();
    void showSelectedSong();
    void refreshMoveBoxes();
    void refreshAll();

    void selectSetlist (int row);
    void selectSongRow (int row);
    void commitSongFields();

    void showAddSetlistDialog();
    void showRenameSetlistDialog();
    void confirmDeleteSetlist();
    // The setlist name dialog; apply gives the setlist's index, -1 for a
    // refused name, nothing when the answer no longer applies.
    void askSetlistName (const juce::String& title, const juce::String& message, const juce::String& proposal,
                         const juce::String& confirmText, const juce::String& failureTitle,
                         std::function<std::optional<int> (const juce::String& name)> apply);
    void addNewSong();
    void removeSelectedSong();
    void moveSelectedSong (int delta);
    void moveSongTo (int setlist);
    void addSongTo (int setlist);
    // Hands the setlist's new songs to the store; false when that failed.
    bool editSongs (const juce::String& failureTitle, juce::Array<SetlistManager::Song> songs);
    void hideWindow();

    // True, with the player told under this title, when setlists cannot be
    // changed now, or the last edit did not reach the file.
    bool refusedWhileUnreadable (const juce::String& title);
    bool editFailed (const juce::String& title);
    // After an edit of the shown setlist's songs: this song (-1: none)
    // becomes the shown one, and the owner hears of the edit.
    void showSongAfterEdit (int song);
    void notifyEdited();

    SetlistManager& store;
    int currentSetlist = -1, currentSong = -1;
    bool updating = false;
    SetlistListModel setlistModel { *this };
    SongListModel songModel { *this };

    juce::Label titleLabel, songColumnLabel, artistColumnLabel, presetColumnLabel;
    RoundedListBox setlistList, songList;
    juce::TextButton addButton, renameButton, deleteButton, addSongButton, removeSongButton, moveUpButton,
        moveDownButton, doneButton;
    SetlistSongFields fields;
    DialogHost dialogs { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SetlistEditorComponent)
};
