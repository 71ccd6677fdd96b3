#pragma once

#include <juce_events/juce_events.h>

// The player's setlists and the remembered setlist and song, kept in
// "setlists.xml" in the active profile folder. Every edit writes the whole
// file and, once the write succeeded, sends a change message.
//
// A file that is too large, is not a setlist file, holds too many entries or
// was written by a newer version is never overwritten: the store stays
// read-only until a reload succeeds, and refuses every edit of setlists and
// songs meanwhile (the selection is still kept in memory).
// Message thread only.
class SetlistManager : public juce::ChangeBroadcaster
{
public:
    static constexpr int formatVersion = 2;
    static constexpr juce::int64 maxFileBytes = 16777216;
    static constexpr int maxSetlists = 1024;
    static constexpr int maxSongs = 20000;   // over all setlists together

    // One entry of a setlist. Entries of different setlists with one id are
    // the same song, and the same as the practice song with that id.
    struct Song
    {
        juce::String band, name, preset, id, tuning, catalogId;

        bool operator== (const Song& other) const noexcept;
        bool operator!= (const Song& other) const noexcept  { return ! operator== (other); }
    };

    struct Setlist
    {
        juce::String name;
        juce::Array<Song> songs;
    };

    // The active profile's file, looked up again at every reload.
    SetlistManager();
    // A fixed file, whatever the active profile.
    explicit SetlistManager (const juce::File& setlistsFile);
    ~SetlistManager() override;

    // "setlists.xml" in the active profile folder.
    static juce::File getFile();
    // The file this store last loaded and writes to.
    juce::File getStoreFile() const                 { return file; }

    // Reads the file again; sends no change message.
    void reload();
    // Writes the whole store; false (and a log line) when it was refused or failed.
    bool save();

    // False while the file failed to load; then nothing is written.
    bool isLoadedOk() const noexcept                { return loadedOk; }
    // True from a save that was refused or failed until a save or a load
    // succeeds: the store then holds what the file does not.
    bool isUnsaved() const noexcept                 { return unsaved; }
    int getSelectedSetlist() const noexcept         { return selectedSetlist; }
    int getSelectedSong() const noexcept            { return selectedSong; }

    int getNumSetlists() const noexcept             { return setlists.size(); }
    // Null when out of range; valid until the next edit.
    const Setlist* getSetlist (int index) const;
    juce::Array<Setlist> getSetlists() const        { return setlists; }
    juce::String getSetlistName (int index) const;
    // The first setlist of exactly this name, or -1.
    int indexOfSetlist (const juce::String& name) const;
    // The names of the setlists holding a song with this id, in order.
    juce::StringArray getSetlistsContaining (const juce::String& id) const;

    // Edits. Each one that changes something saves.
    int addSetlist (const juce::String& name);
    int renameSetlist (int index, const juce::String& name);
    bool removeSetlist (int index);
    void addSong (int setlistIndex, const Song& song);
    void removeSong (int setlistIndex, const juce::String& id);
    bool moveSong (int sourceSetlist, int songIndex, int targetSetlist);
    // Replaces a setlist's songs; entries with the same ids elsewhere take
    // the new fields, and the selected song stays selected by its id.
    void setSongs (int setlistIndex, juce::Array<Song> songs);
    // Gives every entry with this song's id its fields.
    void updateSong (const Song& song);
    // Songs linked to the old preset name follow it to the new one.
    void renamePreset (const juce::String& oldName, const juce::String& newName);
    // Stored as given; the callers check indexes before use.
    void setSelection (int setlistIndex, int songIndex);

    // "Title - Artist", or the one of them that is set.
    static juce::String getSongDisplayName (const Song& song);
    // A new song id: a random UUID as 32 lower-case hex digits.
    static juce::String createSongId();

    // Copies the active profile's setlists.xml once to
    // "setlists.before-shared-lists.xml" beside it; true when there is
    // nothing to copy, the copy exists already or was made.
    static bool backupBeforeSharedLists();
    static bool backupBeforeSharedLists (const juce::File& setlistsFile);

    // Where the separator of an old "title  ->  extra" song name starts, or -1.
    static int findLegacyArrow (const juce::String& text);

private:
    void load();
    bool refuseEdit() const;
    int countSongs() const noexcept;
    void giveFieldsToSameId (const Song& song);

    juce::File file;
    bool followsActiveProfile = false;

    juce::Array<Setlist> setlists;
    int selectedSetlist = -1;
    int selectedSong = -1;
    bool loadedOk = true;
    bool unsaved = false;

    JUCE_DECLARE_NON_COPYABLE (SetlistManager)
};
