#pragma once

#include "platform/Listeners.h"
#include "practice/WebLoop.h"

#include <vector>

class SetlistManager;

// One section marker of a practice song: playing into it can switch the rig
// to a scene.
struct SongSection
{
    juce::String name { "Section" };
    double start = 0.0;   // seconds of the track, at least 0
    int scene = -1;       // 0..3 for scenes A..D, -1 for no scene change
};

// One song of the practice library. Setlist songs and journal entries refer
// to it by id.
struct PracticeSong
{
    PracticeSong();   // with a new id

    juce::String id;
    juce::String title, artist;
    juce::String setlist;        // the names in setlists joined with ", "
    juce::String preset;         // the linked preset's name, empty for none
    juce::String audio, pdf;     // full paths
    juce::String youtubeUrl, tabUrl;
    juce::String notes;
    juce::String sourceEntry;    // the setlist entry it was made from
    juce::String tuning, catalogId;
    int status = 0;              // 0..2, kept as read
    int rating = 0;              // progress stars 0..5
    int key = 0;                 // semitones -12..12
    double speed = 1.0;          // tempo factor 0.5..1.5
    double position = 0.0, loopA = 0.0, loopB = 0.0;   // seconds
    double practicedSeconds = 0.0;
    double viewZoom = 1.0, viewStart = 0.0;
    bool looping = false;
    bool favorite = false;
    juce::StringArray setlists;            // names of the setlists holding it
    std::vector<SongSection> sections;     // sorted by start
    std::vector<WebLoop> webLoops;         // in the order added
};

// The song as lists and the journal name it: the title, then " - " and the
// artist when there is one.
juce::String getSongLabel (const PracticeSong& song);

//==============================================================================
// The player's practice songs in "practice.xml" of the active profile folder,
// with the recently opened songs, the selected song and two settings of the
// Practice view's sidebar.
//
// The constructor loads the file. A file that is too large, not a practice
// library, written by a newer version, or holding invalid values, ids or web
// loops is never overwritten: readError names the problem for the life of the
// object, and save and syncWithSetlists refuse. Loading validates the whole
// file before it changes anything, so a bad file never leaves a half-loaded
// library. Saving refuses anything the next load would refuse (the same size,
// count and value limits), so the library never writes a file it cannot read.
//
// The application keeps one for the profile, whether or not the Practice
// view exists; the view reads and writes the public fields directly, marks
// its edits with markChanged and saves at its saving points (a save that
// would write what the file holds writes nothing). reload() reads the file
// again (after a restore) and tells the listeners. A save refused because the
// file could not be read is reported to SaveRefusals. Message thread only;
// there is no lock.
class PracticeLibrary
{
public:
    struct Listener
    {
        virtual ~Listener() = default;
        // The songs were read again from the file; references into them are gone.
        virtual void libraryReloaded() = 0;
    };

    static constexpr int formatVersion = 6;
    static constexpr juce::int64 maxFileBytes = 33554432;
    static constexpr int maxSongs = 20000;
    static constexpr int maxLoopsAndSections = 200000;   // over all songs together
    static constexpr int maxRecent = 3;

    explicit PracticeLibrary (const juce::File& file);

    // "practice.xml" in the active profile folder.
    static juce::File getActiveFile();

    // Replaces the contents from the file. A missing file gives an empty,
    // writable library.
    void load();

    // Reads the file again, dropping what was not saved (a file that cannot
    // be read leaves the library empty and read-only), and tells the listeners.
    void reload();
    void addListener (Listener* l)               { listeners.add (l); }
    void removeListener (Listener* l)            { listeners.remove (l); }

    // Edits wait to be saved; a successful save or a reload clears it.
    void markChanged() noexcept                  { changed = true; }
    bool hasUnsavedChanges() const noexcept      { return changed; }

    // The loading step itself, on the file's bytes; load() calls it.
    void loadFromData (const void* data, size_t numBytes);

    // Writes the file; false when it refused (saveError then says why) or the
    // write failed. A failed write leaves the previous file in place.
    bool save();

    // Empties the song list only.
    void clear();

    // Makes the songs and the setlist store agree (songs are shared by id).
    // Once per library it first moves the old per-song setlist texts into
    // shared setlists, after backing up both files. The library is not saved.
    void syncWithSetlists (SetlistManager& setlists);

    // Puts the song first among the recent songs.
    void markRecent (const PracticeSong& song);

    // Songs linked to the old preset name link the new one; the number of
    // songs changed. Not saved.
    int renamePreset (const juce::String& oldName, const juce::String& newName);

    // The song with this id, or null.
    PracticeSong* findSong (const juce::String& id);
    const PracticeSong* findSong (const juce::String& id) const;

    //==============================================================================
    std::vector<PracticeSong> songs;
    juce::StringArray recent;          // ids, most recent first
    juce::String selected;             // id of the selected song
    juce::String readError;            // set by a failed load or migration; then nothing is saved
    juce::String saveError;            // why the last save was refused or failed
    bool listCollapsed = false;
    double sidebarScale = 1.0;         // 0.85..1.5
    bool sharedListsMigrated = false;
    juce::File file;

    static constexpr const char* tooLargeMessage = "The practice library is too large to read. Your saved file has been preserved.";
    static constexpr const char* unreadableMessage = "The practice library could not be read. Your saved file has been preserved.";
    static constexpr const char* invalidValuesMessage = "The practice library contains invalid values. Your saved file has been preserved.";
    static constexpr const char* tooManySongsMessage = "The practice library has too many songs.";
    static constexpr const char* invalidWebLoopsMessage = "Invalid saved web loops. Your library is preserved.";
    static constexpr const char* invalidSectionsMessage = "The practice library contains invalid sections. Your saved file has been preserved.";
    static constexpr const char* setlistBackupMessage = "Could not read or back up the existing setlists before migration.";
    static constexpr const char* practiceBackupMessage = "Could not back up the practice library before migration.";

private:
    bool changed = false;
    juce::String savedText;   // the content as last read or written

    void readFile();
    Listeners<Listener> listeners;

    // The first problem of the file that refuses the load, empty when none;
    // the web loops it read on the way, in file order.
    juce::String validate (const juce::XmlElement& root, std::vector<WebLoop>& loops) const;
    juce::String checkBeforeSave() const;
    std::unique_ptr<juce::XmlElement> toXml() const;
    void migrateToSharedSetlists (SetlistManager& setlists);

    JUCE_DECLARE_NON_COPYABLE (PracticeLibrary)
};
