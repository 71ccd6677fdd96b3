#pragma once

#include <juce_core/juce_core.h>
#include <array>
#include <optional>
#include <vector>

// The jam library: the player's saved jams ("jams.xml") and the older riff
// list ("riffs.xml"), each entry with a media folder that holds its part
// recordings "A.wav" and "B.wav".
//
// With an empty root (normal use) the two files lie in the active profile
// folder, jam media folders in the jam sessions folder and riff media folders
// in the riffs folder of the media root. With a root, jams.xml and the jam
// folders lie in root/Jams, riffs.xml and the riff folders in root/Riffs.
// The folder that holds a list's entry folders is its media base.
//
// The constructor loads both files. A file that is oversized, unparsable,
// wrongly rooted, from a newer version or inconsistent makes its list
// unreadable: nothing of it is loaded, every edit of that list fails, and the
// file is never overwritten until a reload reads it. Loading settles each
// entry's interrupted audio save (JamSaveTransaction) and sweeps media
// folders a delete left behind.
//
// Every edit saves at once; an edit whose save fails is undone in memory and
// on disk, so memory, the file and the media folders never disagree. A save
// refuses what the next load would refuse. Media folders are created, copied
// and removed only inside the media base. Deleting saves first and only then
// renames the folder out of the way and removes it, so a crash at any point
// leaves the jam either listed with its audio or gone.
//
// Owned by the main component; the Jam window and the Jam Manager use it.
// Message thread only. Nothing here shows a message: callers word failures.
class RiffManager
{
public:
    static constexpr juce::int64 maxFileBytes = 8388608;
    static constexpr int maxEntries = 10000;

    // One saved jam; a plain copyable value with the defaults of a new jam.
    struct Jam
    {
        juce::String name;             // trimmed, unique in the library ignoring case
        juce::String storageId;        // "entry-" + UUID; empty for entries from before storage ids
        juce::String legacyFolder;     // media folder name of such an older entry
        juce::String group;            // empty: ungrouped
        juce::String beatA, beatB;     // beat JSON of the parts; empty: the built-in style plays

        bool hasSetup = false;         // the fields down to leadIn are stored
        juce::String preset;
        double bpm = 120.0;
        int numerator = 4, denominator = 4;
        bool fills = true;
        int sceneA = -1, sceneB = -1;  // 0-3 for scenes A-D, -1 none
        bool loopFree = false;         // free looper mode instead of bar-synced parts
        bool recEndsDub = false;       // a recording ends in overdub instead of playback
        std::array<juce::String, 2> partNames { "Verse", "Chorus" };
        bool leadIn = true;

        int barsA = 4, barsB = 4;      // 1-12
        int styleA = 0, styleB = 1;    // built-in style ids 0-180
        bool hasA = false, hasB = false;
        juce::String audioNameA, audioNameB;
        juce::String audioGeneration;  // of the last completed audio save
        int playMode = 0;              // 0 part A, 1 part B, 2 A then B
        bool drums = true, drumsB = true;
        int drumKit = 1;               // 0-6; 4 is stored as 5
        bool sectionB = true, looping = true;
        float loopDb = -8.0f, drumDb = -10.0f;
        bool armA = true, armB = false;
        int countIn = 1;               // bars 0-2
        int active = 0;                // selected part

        // The beat and setup attributes of a JAM element.
        void writeSetup (juce::XmlElement& element) const;
    };

    // One entry of the older riff list.
    struct Riff
    {
        juce::String name, storageId, legacyFolder;
        int barsA = 4, barsB = 4;
        int styleA = 0, styleB = 1;
        bool hasA = false, hasB = false;
        juce::String audioNameA, audioNameB;
        juce::String audioGeneration;
    };

    explicit RiffManager (const juce::File& rootFolder = {});

    //==============================================================================
    // Whoever shows or links jams listens: every change of the jam list is
    // told after it was saved (an edit, and a reload in place after a backup
    // restore or a profile switch), on the message thread, while the
    // library is already in its new state. Selection changes are not told.
    struct Listener
    {
        virtual ~Listener() = default;
        // The jams, their fields or their order changed, or the list was reloaded.
        virtual void jamsChanged() = 0;
        // A jam was renamed; told before jamsChanged, so that a link by name follows.
        virtual void jamRenamed (const juce::String& oldName, const juce::String& newName)
        {
            juce::ignoreUnused (oldName, newName);
        }
    };

    void addListener (Listener* listener)                   { listeners.add (listener); }
    void removeListener (Listener* listener)                { listeners.remove (listener); }

    //==============================================================================
    // Files.

    // Loads riffs.xml, then jams.xml.
    void reload();
    void loadRiffs();
    void loadJams();

    // Write the file; false, without writing, when it was unreadable at load
    // or the list could not be read back, or when the write fails (the
    // previous file then stays).
    bool saveJams();
    bool saveRiffs();

    // riffs.xml, then jams.xml, for each list that is unreadable.
    juce::Array<juce::File> getUnreadableFiles() const;

    juce::File jamsFile() const;
    juce::File riffsFile() const;
    juce::File jamsMediaRoot() const;
    juce::File riffsMediaRoot() const;

    //==============================================================================
    // Entries.

    int getNumJams() const noexcept                         { return (int) jams.size(); }
    int getNumRiffs() const noexcept                        { return (int) riffs.size(); }
    std::optional<Jam> getJam (int index) const;
    std::optional<Riff> getRiff (int index) const;
    juce::String getJamName (int index) const;
    juce::String getRiffName (int index) const;
    // The first entry with exactly this name, or -1.
    int findJam (const juce::String& name) const;
    // The jam with this storage id when it is not empty (a jam from before
    // storage ids: the first named exactly name), or -1. The one way to find
    // a stored jam again after the list changed.
    int findJam (const juce::String& storageId, const juce::String& name) const;
    int findRiff (const juce::String& name) const;

    int getSelectedJam() const noexcept                     { return selectedJam; }
    int getSelectedRiff() const noexcept                    { return selectedRiff; }
    const juce::String& getLastLoadedId() const noexcept    { return lastLoadedId; }
    const juce::String& getLastLoadedName() const noexcept  { return lastLoadedName; }

    // The media folder of the entry with that name, an empty File when it
    // cannot be resolved; and its "A.wav" (part 0) or "B.wav" (part 1).
    juce::File jamFolder (const juce::String& name) const;
    juce::File riffFolder (const juce::String& name) const;
    juce::File jamAudioFile (const juce::String& name, int part) const;
    juce::File riffAudioFile (const juce::String& name, int part) const;

    //==============================================================================
    // Edits. Each fails without change (false, or -1 for an index) when the
    // list is unreadable, the index is outside the list, or the save fails.

    int addJam (const juce::String& name, const juce::String& group);
    int addRiff (const juce::String& name);
    int renameJam (int index, const juce::String& newName);
    int renameRiff (int index, const juce::String& newName);
    // A copy named after the jam + " copy" (then " copy 2", " copy 3", ...)
    // with its fields and part recordings.
    int duplicateJam (int index);
    bool deleteJam (int index);
    bool deleteRiff (int index);
    // An empty group ungroups; "All sessions" and "Ungrouped" are refused.
    bool setJamGroup (int index, const juce::String& group);
    // The groups in use, each once, sorted ignoring case.
    juce::StringArray getGroups() const;
    // Takes every field but the name, storage id, legacy folder and group;
    // an empty audioGeneration keeps the old one.
    bool updateJam (int index, const Jam& jam);
    bool updateRiff (int index, const Riff& riff);
    bool setSelectedJam (int index);
    bool setSelectedRiff (int index);
    bool setLastLoadedJam (int index);

    //==============================================================================
    // Folder names and file checks.

    // "entry-" and a UUID in 8-4-4-4-12 form, hexadecimal digits of either case.
    static bool isEntryId (const juce::String& text);

    // The name as one safe folder name, or empty when it cannot be one.
    static juce::String safeFolderName (const juce::String& name);

    // The media folder of an entry of the jam list (isJam) or the riff list
    // under the media base, or an empty File (see the implementation).
    juce::File resolveFolder (const juce::File& mediaBase, const juce::String& name, const juce::String& storageId,
                              bool isJam, const juce::String& legacyFolder) const;

    // The files' XML form is JamListFormat's; these two forward there.
    // Accepts the children of that tag of a whole file before it is loaded.
    static bool validateJams (const juce::XmlElement& root, const juce::String& childTag);

    static void readSetup (const juce::XmlElement& element, Jam& jam);

    // A drum kit choice as jams keep it: 0-6, with 4 (the same kit as 5) as 5.
    static int storedDrumKit (int kit);

    // Loading from bytes as if they were the list's file (the fuzz target's way in).
    void loadJamsFromData (const void* data, size_t numBytes);

private:
    template <typename Entry> std::vector<Entry>& listOf() noexcept;
    template <typename Entry> const std::vector<Entry>& listOf() const noexcept;
    template <typename Entry> int& selectionOf() noexcept;
    template <typename Entry> bool isReadable() const noexcept;
    template <typename Entry> juce::File fileOf() const;
    template <typename Entry> juce::File mediaBaseOf() const;

    template <typename Entry> void loadList();
    template <typename Entry> void loadListFrom (const juce::String& text, bool fileExists);
    template <typename Entry> bool saveList();
    template <typename Entry> juce::File folderOf (const Entry& entry) const;
    template <typename Entry> bool isTaken (const juce::String& name, int exceptIndex) const;
    template <typename Entry> int addEntry (Entry entry);
    template <typename Entry> int renameEntry (int index, const juce::String& newName);
    template <typename Entry> bool deleteEntry (int index);
    template <typename Entry> bool updateEntry (int index, const Entry& given);
    template <typename Entry> bool setSelection (int index);

    template <typename Result> Result toldJamsChanged (Result result, bool changed);
    int duplicateEntry (int index);
    bool storeJamGroup (int index, const juce::String& group);

    juce::File root;
    juce::ListenerList<Listener> listeners;
    std::vector<Riff> riffs;
    std::vector<Jam> jams;
    int selectedRiff = -1, selectedJam = -1;
    juce::String lastLoadedId, lastLoadedName;
    bool riffsReadable = true, jamsReadable = true;

    JUCE_DECLARE_NON_COPYABLE (RiffManager)
};
