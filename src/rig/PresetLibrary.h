#pragma once

#include "rig/PresetTextCache.h"
#include <functional>
#include <memory>

// The preset library of one profile: presets with their groups, the
// favourites, the three most recent presets and the label of the ungrouped
// group, kept in "presets.xml" (recents also in "recent_presets.xml").
// Tonmarr FX reads and writes the same file: every save re-reads it under
// the user lock TonmarrPresetLibrary and merges the other side's new presets
// first. Used on one thread at a time; a clone may be saved on another.
class PresetLibrary
{
public:
    static constexpr int maxPresets = 1024;
    static constexpr juce::int64 maxFileBytes = 1073741824;
    static constexpr juce::int64 maxRecentsFileBytes = 65536;
    static constexpr int maxRecents = 3;
    static constexpr int formatVersion = 2;

    // What a save compares to see another process's write: nanosecond
    // modification time, size (-1 when missing) and inode.
    struct Snapshot
    {
        juce::int64 modifiedNs = 0;
        juce::int64 size = -1;
        juce::uint64 inode = 0;

        bool operator== (const Snapshot& o) const noexcept { return modifiedNs == o.modifiedNs && size == o.size && inode == o.inode; }
        bool operator!= (const Snapshot& o) const noexcept { return ! operator== (o); }
        juce::int64 getModifiedMs() const noexcept { return modifiedNs / 1000000; }
    };

    static Snapshot snapshotOf (const juce::File& file);

    // An empty folder means the active profile folder, as given by the
    // provider the application installs at start-up.
    static void setActiveFolderProvider (std::function<juce::File()> provider);

    explicit PresetLibrary (const juce::File& folder, bool loadNow = true);
    ~PresetLibrary();

    juce::File getFolder() const;
    juce::File getLibraryFile() const;
    juce::File getRecentsFile() const;

    void load();
    void reload() { load(); }
    bool save();

    // Told on the library's thread after its content changed: a successful
    // save (which also takes in the other side's presets), a load or an
    // adopted clone's content. Only the live library has listeners.
    struct Listener
    {
        virtual ~Listener() = default;
        virtual void presetLibraryChanged() = 0;
    };

    void addListener (Listener* l)       { listeners.add (l); }
    void removeListener (Listener* l)    { listeners.remove (l); }
    void saveRecents();

    void takeSnapshot();
    bool hasChangedOnDisk() const;
    const Snapshot& getSnapshot() const noexcept { return snapshot; }

    std::unique_ptr<PresetLibrary> clone() const;
    void adoptContentFrom (PresetLibrary& other);

    bool isWritable() const noexcept { return writable; }
    juce::uint64 getRevision() const noexcept { return revision; }
    // Why the last save failed; empty after a successful one.
    const juce::String& getLastSaveError() const noexcept { return lastSaveError; }
    std::shared_ptr<PresetTextCache> getTextCache() const { return textCache; }

    // Queries; out-of-range indexes give the empty result.
    int getNumPresets() const noexcept { return presets.size(); }
    const Preset* getPreset (int index) const;
    juce::String getPresetName (int index) const;
    juce::String getPresetGroup (int index) const;
    juce::String getSceneName (int index, int scene) const;
    int indexOfPreset (const juce::String& name) const;
    int getNumGroups() const noexcept { return groups.size(); }
    juce::String getGroupName (int index) const;
    int indexOfGroup (const juce::String& name) const;
    juce::Array<int> getPresetsInGroup (const juce::String& group) const;
    juce::Array<int> getFavouriteIndexes() const;
    juce::Array<int> getRecentIndexes() const;
    bool isFavourite (int index) const;
    const juce::StringArray& getGroups() const noexcept { return groups; }
    const juce::StringArray& getFavourites() const noexcept { return favourites; }
    const juce::StringArray& getRecents() const noexcept { return recents; }
    const juce::String& getUngroupedLabel() const noexcept { return ungroupedLabel; }
    // Whether the ungrouped presets form a group of their own in lists: when
    // there are no groups at all, or some preset has none.
    bool hasUngroupedPresets() const;

    // Whether the trimmed name may name the preset at index (-1: a new one):
    // not empty and no other preset's.
    bool canNamePreset (const juce::String& name, int index) const;
    // Whether the trimmed name may name the group at index, a new group (-1)
    // or the ungrouped presets (ungroupedGroup): not empty and no other
    // group's, the ungrouped label counted among them.
    static constexpr int ungroupedGroup = -2;
    bool canNameGroup (const juce::String& name, int index) const;

    // Edits. Each one that changes content saves the library; when that save
    // fails the edit is undone and the call reports failure.
    int savePreset (Preset preset);
    bool removePreset (int index);
    int renamePreset (int index, const juce::String& newName);
    bool movePresetToGroup (int index, const juce::String& group);
    bool renameScene (int index, int scene, const juce::String& name);
    bool toggleFavourite (int index);
    int addGroup (const juce::String& name);
    void addGroupIfMissing (const juce::String& name);
    int renameGroup (int index, const juce::String& name);
    bool removeGroup (int index);
    bool setUngroupedLabel (const juce::String& label);
    void noteUsed (int index);

    // The tuner's calibration, kept with the session: A4 in Hz and a cent offset.
    struct TunerCalibration
    {
        float referenceHz = 440.0f;
        float centOffset = 0.0f;
    };

    // Session files beside the library. A session without a calibration, or
    // with one out of the tuner's range, reads as A4 440 Hz without offset.
    static bool writeLastSession (const juce::File& folder, const Preset& rig, bool outputMuted, const juce::String& selectedPreset,
                                  const TunerCalibration& tuner);
    static bool writeLastSession (const juce::File& folder, const Preset& rig, bool outputMuted, const juce::String& selectedPreset)
    {
        return writeLastSession (folder, rig, outputMuted, selectedPreset, TunerCalibration());
    }
    static bool writeSceneSelection (const juce::File& folder, int scene);
    static bool readLastSession (const juce::File& folder, Preset& rig, bool& outputMuted, juce::String& selectedPreset,
                                 TunerCalibration* tuner = nullptr);
    static juce::File getSessionFile (const juce::File& folder);
    static juce::File getSceneFile (const juce::File& folder);

private:
    // Everything an edit may change except plug-in states, to undo it.
    struct Undo
    {
        juce::StringArray groups, favourites, recents, deletedNames, touchedNames;
        juce::String ungroupedLabel;
        struct Entry { juce::String name, group; juce::StringArray sceneNames; int activeScene; };
        std::vector<Entry> entries;
    };

    // For each name, the index of the first preset of that name; names
    // without a preset are skipped.
    juce::Array<int> indexesOf (const juce::StringArray& names) const;
    // Everything but the presets, the folder, the cache and the revision.
    void copyListsFrom (const PresetLibrary& other);
    Undo makeUndo() const;
    void restore (const Undo& undo);
    bool saveOrUndo (const Undo& undo);
    bool saveLocked();
    // What another process changed since this side last read or wrote the
    // file: presets it added, and names it removed that this side has not
    // touched since.
    // What another process changed in the file: presets it added, the
    // newer copies of presets this library has not changed since it read
    // them, and presets it removed.
    struct Merge
    {
        juce::Array<Preset> added, replaced;
        juce::StringArray removed;

        const Preset* findReplaced (const juce::String& name) const;
    };

    Merge readMergeFromDisk() const;
    void readFromDisk();
    void contentChanged()                { listeners.call ([] (Listener& l) { l.presetLibraryChanged(); }); }
    void addGroupsOfPresets();
    static void addUnique (juce::StringArray& list, const juce::String& name);

    juce::File folder;
    juce::Array<Preset> presets;
    juce::StringArray groups, favourites, recents;
    // Names removed here since the file was last read or written; the merge
    // never brings them back.
    juce::StringArray deletedNames;
    // Names saved, renamed or edited here since then; kept even when the
    // other side removed them.
    juce::StringArray touchedNames;
    // The preset names the file held when this side last read or wrote it.
    juce::StringArray diskNames;
    juce::uint64 revision = 0;
    std::shared_ptr<PresetTextCache> textCache;
    juce::String ungroupedLabel { "Ungrouped" };
    bool writable = true;
    Snapshot snapshot;
    juce::String lastSaveError;
    juce::ListenerList<Listener> listeners;

    JUCE_DECLARE_WEAK_REFERENCEABLE (PresetLibrary)
    JUCE_DECLARE_NON_COPYABLE (PresetLibrary)
};
