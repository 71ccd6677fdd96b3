/*
 * Keeps the presets with their groups, favourites and recents in memory and stores them in
 * presets.xml; the recents also go to a file of their own. An edit that saves takes an Undo first
 * and is rolled back when save fails. Saving holds a lock and, if the file no longer matches the
 * last snapshot, merges what changed there: deletedNames, touchedNames and diskNames tell whose
 * version of a preset counts. The static methods at the end store the last session and a small
 * scene choice tied to it by time and size.
 */
#include "rig/PresetLibrary.h"
#include <cmath>
#include "platform/SafeFile.h"
#include "platform/SafeXml.h"
#include "platform/UserLock.h"

#include <cstring>
#include <optional>
#include <sys/stat.h>

namespace
{
    // An empty element with this tag marks where the presets belong in the rendered file;
    // saveLocked cuts the text there and puts the cached preset texts in its place.
    const juce::Identifier placeholderTag ("TONMARR_PRESET_LIST");
    const char* const presetSeparator = "\r\n  ";

    // The function-local static is built on the first call, so the provider can be set before a
    // library exists and is shared by those without a folder of their own.
    std::function<juce::File()>& activeFolderProvider()
    {
        static std::function<juce::File()> provider;
        return provider;
    }

    void log (const juce::String& text)
    {
        juce::Logger::writeToLog (text);
    }

    void readNames (const juce::XmlElement* list, juce::StringArray& names)
    {
        if (list == nullptr)
            return;

        for (auto* e : list->getChildWithTagNameIterator ("NAME"))
        {
            const auto name = e->getAllSubText().trim();

            if (name.isNotEmpty() && ! names.contains (name))
                names.add (name);
        }
    }

    void writeNames (juce::XmlElement& parent, const juce::String& tag, const juce::StringArray& names)
    {
        auto* list = parent.createNewChildElement (tag);

        for (const auto& name : names)
            list->createNewChildElement ("NAME")->addTextElement (name);
    }

    // Keeps the first occurrence of each name that belongs to a preset.
    juce::StringArray keepKnown (const juce::StringArray& names, const juce::StringArray& known)
    {
        juce::StringArray kept;

        for (const auto& n : names)
            if (n.isNotEmpty() && known.contains (n) && ! kept.contains (n))
                kept.add (n);

        return kept;
    }

    void renameFirst (juce::StringArray& list, const juce::String& from, const juce::String& to)
    {
        const auto index = list.indexOf (from);

        if (index >= 0)
            list.set (index, to);
    }
}

//==============================================================================
PresetLibrary::Snapshot PresetLibrary::snapshotOf (const juce::File& file)
{
    Snapshot s;
    struct stat info {};

    if (::stat (file.getFullPathName().toRawUTF8(), &info) != 0 || ! S_ISREG (info.st_mode))
        return s;

    // Seconds and nanoseconds are joined into one number: 2 s and 5 ns give 2000000005. Two writes
    // within the same second can so still be told apart.
    s.modifiedNs = (juce::int64) info.st_mtim.tv_sec * 1000000000 + (juce::int64) info.st_mtim.tv_nsec;
    s.size = (juce::int64) info.st_size;
    s.inode = (juce::uint64) info.st_ino;
    return s;
}

void PresetLibrary::setActiveFolderProvider (std::function<juce::File()> provider)
{
    activeFolderProvider() = std::move (provider);
}

PresetLibrary::PresetLibrary (const juce::File& f, bool loadNow)
    : folder (f), textCache (std::make_shared<PresetTextCache>())
{
    if (loadNow)
        load();
}

PresetLibrary::~PresetLibrary() = default;

juce::File PresetLibrary::getFolder() const
{
    if (folder != juce::File())
        return folder;

    // Asked on each call, so a library without a fixed folder follows the provider when its answer
    // changes. Without a provider the result is an empty File.
    if (auto& provider = activeFolderProvider())
        return provider();

    return {};
}

juce::File PresetLibrary::getLibraryFile() const  { return getFolder().getChildFile ("presets.xml"); }
juce::File PresetLibrary::getRecentsFile() const  { return getFolder().getChildFile ("recent_presets.xml"); }

void PresetLibrary::takeSnapshot()
{
    snapshot = snapshotOf (getLibraryFile());
}

bool PresetLibrary::hasChangedOnDisk() const
{
    return snapshotOf (getLibraryFile()) != snapshot;
}

// Empty names are ignored, which keeps ungrouped presets from adding a blank entry to groups.
void PresetLibrary::addUnique (juce::StringArray& list, const juce::String& name)
{
    if (name.isNotEmpty() && ! list.contains (name))
        list.add (name);
}

void PresetLibrary::addGroupsOfPresets()
{
    for (auto& p : presets)
        addUnique (groups, p.group.trim());
}

//==============================================================================
void PresetLibrary::load()
{
    readFromDisk();
    contentChanged();
}

void PresetLibrary::readFromDisk()
{
    const auto file = getLibraryFile();
    // Taken before reading: if another process writes in between, the snapshot is the older one
    // and the next comparison still reports a change.
    takeSnapshot();

    // A file too large, unreadable or of a newer format makes the library read-only and leaves the
    // lists as they were, so save cannot replace a file this code did not understand.
    if (snapshot.size > maxFileBytes)
    {
        writable = false;
        return;
    }

    std::unique_ptr<juce::XmlElement> root;

    if (file.existsAsFile())
    {
        root = SafeXml::readFile (file, maxFileBytes);

        if (root == nullptr || ! root->hasTagName ("PRESETS") || root->getIntAttribute ("version", 1) > formatVersion)
        {
            writable = false;
            return;
        }
    }

    // Presets are read into a separate array because one bad preset, or one beyond maxPresets,
    // abandons the load; the present content must survive that.
    juce::Array<Preset> read;

    if (root != nullptr)
    {
        for (auto* e : root->getChildWithTagNameIterator ("PRESET"))
        {
            Preset p;

            if (read.size() >= maxPresets || ! readPresetElement (*e, p))
            {
                writable = false;
                return;
            }

            read.add (std::move (p));
        }
    }

    // From here nothing makes the load give up, so the old content can go. No file at all ends as
    // an empty, writable library.
    writable = true;
    presets.clear();
    groups.clear();
    favourites.clear();
    recents.clear();
    deletedNames.clear();
    touchedNames.clear();
    diskNames.clear();
    ungroupedLabel = "Ungrouped";

    if (root == nullptr)
        return;

    const auto label = root->getStringAttribute ("ungroupedLabel").trim();

    if (label.isNotEmpty())
        ungroupedLabel = label;

    for (auto* g : root->getChildWithTagNameIterator ("GROUP"))
        addUnique (groups, g->getStringAttribute ("name").trim());

    for (auto& p : read)
    {
        // Presets are found, merged and tracked by name, so one without a name is dropped.
        if (p.name.isEmpty())
            continue;

        addUnique (groups, p.group.trim());
        presets.add (std::move (p));
    }

    readNames (root->getChildByName ("FAVORITES"), favourites);
    readNames (root->getChildByName ("RECENTS"), recents);

    const auto recentsFile = getRecentsFile();

    // noteUsed writes this file alone, so it can be newer than the RECENTS list in presets.xml and
    // replaces it when it parses. Otherwise the list read above stays.
    if (recentsFile.existsAsFile() && recentsFile.getSize() <= maxRecentsFileBytes)
    {
        if (auto recentsRoot = SafeXml::readFile (recentsFile, maxRecentsFileBytes, "RECENTS"))
        {
            recents.clear();
            readNames (recentsRoot.get(), recents);
        }
    }

    juce::StringArray names;

    for (auto& p : presets)
        names.add (p.name);

    // The merge compares with these names later: one listed here but gone from the file was
    // removed by another process.
    diskNames = names;
    favourites = keepKnown (favourites, names);
    recents = keepKnown (recents, names);

    while (recents.size() > maxRecents)
        recents.remove (recents.size() - 1);

    textCache->startPrefill (presets);
}

//==============================================================================
const Preset* PresetLibrary::Merge::findReplaced (const juce::String& name) const
{
    for (const auto& p : replaced)
        if (p.name == name)
            return &p;

    return nullptr;
}

// Compares the file as it is now with memory and sorts the differences into added, replaced and
// removed, changing no member. Suppose memory and diskNames hold A, B and C, with B touched here,
// and the file now has A, B and D: A is replaced by the file's copy, B is left alone, C is removed
// and D is added.
PresetLibrary::Merge PresetLibrary::readMergeFromDisk() const
{
    Merge merge;
    auto root = SafeXml::readFile (getLibraryFile(), maxFileBytes);

    if (root == nullptr || ! root->hasTagName ("PRESETS") || root->getIntAttribute ("version", 1) > formatVersion)
        return merge;

    juce::StringArray onDisk;

    for (auto* e : root->getChildWithTagNameIterator ("PRESET"))
    {
        const auto name = e->getStringAttribute ("name").trim();
        // Recorded before the checks below, since a preset that is skipped or unreadable is still
        // in the file and must not count as removed.
        onDisk.add (name);

        // A preset this library changed keeps its own copy; one it only
        // read takes the file's, which the other process may have replaced.
        const bool held = indexOfPreset (name) >= 0;

        // A preset deleted here must not come back from the file, and new ones are taken only
        // while memory and the additions stay below maxPresets.
        if (deletedNames.contains (name) || (held && touchedNames.contains (name))
             || (! held && presets.size() + merge.added.size() >= maxPresets))
            continue;

        Preset p;

        if (! readPresetElement (*e, p) || p.name.isEmpty() || p.name != name)
            continue;

        (held ? merge.replaced : merge.added).add (std::move (p));
    }

    // A preset touched here outlives its removal by the other process and is written back.
    for (const auto& p : presets)
        if (diskNames.contains (p.name) && ! onDisk.contains (p.name) && ! touchedNames.contains (p.name))
            merge.removed.add (p.name);

    return merge;
}

bool PresetLibrary::save()
{
    if (! writable)
    {
        lastSaveError = "The preset library " + getLibraryFile().getFullPathName() + " is read-only for this run";
        return false;
    }

    ++revision;

    // Reading the other side's changes and writing the result happen under one lock, so another
    // process that takes it cannot write between the two steps.
    UserLock lock (UserLock::presetLibrary);
    const auto entered = lock.enter (UserLock::presetLibraryTimeoutMs);

    if (entered.isNotEmpty())
    {
        lastSaveError = entered;
        return false;
    }

    lastSaveError = {};
    const bool ok = saveLocked();
    lock.exit();

    if (ok)
    {
        // Runs after the merge has dropped removed presets from recents. A failure here is logged
        // but does not fail the save.
        saveRecents();
        contentChanged();
    }

    return ok;
}

bool PresetLibrary::saveLocked()
{
    const auto file = getLibraryFile();

    // The other side's changes are taken into memory only once the file
    // holding them is written, so a failed save leaves memory as it was.
    Merge merge;

    if (snapshotOf (file) != snapshot)
        merge = readMergeFromDisk();

    auto fail = [this] (const juce::String& why)
    {
        lastSaveError = why;
        return false;
    };

    // Holds pointers into presets and merge, so neither may change until the texts have been made
    // from them.
    std::vector<const Preset*> written;

    // The else belongs to the inner if: a removed preset is written in neither form, and the
    // others keep their order.
    for (const auto& p : presets)
        if (! merge.removed.contains (p.name))
            if (const auto* replaced = merge.findReplaced (p.name); replaced != nullptr)
                written.push_back (replaced);
            else
                written.push_back (&p);

    for (const auto& p : merge.added)
        written.push_back (&p);

    // Groups, favourites, recents and the ungrouped label come from this library, not from the
    // changed file; incoming presets only add the groups they need.
    auto writtenGroups = groups;

    for (const auto* list : { &merge.added, &merge.replaced })
        for (const auto& p : *list)
            addUnique (writtenGroups, p.group.trim());

    auto keep = [&merge] (juce::StringArray names)
    {
        for (const auto& n : merge.removed)
            names.removeString (n);

        return names;
    };

    const auto writtenFavourites = keep (favourites);
    const auto writtenRecents = keep (recents);

    juce::XmlElement root ("PRESETS");
    root.setAttribute ("version", formatVersion);
    root.setAttribute ("ungroupedLabel", ungroupedLabel);

    for (const auto& g : writtenGroups)
        root.createNewChildElement ("GROUP")->setAttribute ("name", g);

    root.createNewChildElement (placeholderTag);
    writeNames (root, "FAVORITES", writtenFavourites);
    writeNames (root, "RECENTS", writtenRecents);

    if (written.size() > (size_t) maxPresets)
        return fail ("The preset library holds more than " + juce::String (maxPresets) + " presets");

    juce::StringArray texts, names;

    for (auto* p : written)
    {
        // The cache hands back finished XML text for a preset, and one empty text stops the save
        // before the file is touched.
        auto text = textCache->getText (*p);

        if (text.isEmpty())
            return fail ("The preset \"" + p->name + "\" holds data that cannot be saved");

        texts.add (std::move (text));
        names.add (p->name);
    }

    textCache->prune (names);

    const auto rendered = root.toString();
    const auto marker = "<" + placeholderTag.toString() + "/>";
    // Angle brackets in names are escaped by the XML writer, so a group or preset name cannot
    // imitate the marker.
    const auto at = rendered.indexOf (marker);

    if (at < 0)
        return fail ("Could not lay out " + file.getFullPathName());

    const auto head = rendered.substring (0, at);
    const auto tail = rendered.substring (at + marker.length());

    juce::int64 total = (juce::int64) head.getNumBytesAsUTF8() + (juce::int64) tail.getNumBytesAsUTF8();

    // A separator is counted for each text although the first has none: with three texts the
    // separators count 12 bytes and use 8. The total is thus never too small for preallocate.
    for (const auto& t : texts)
        total += (juce::int64) t.getNumBytesAsUTF8() + (juce::int64) std::strlen (presetSeparator);

    if (total > maxFileBytes)
        return fail (file.getFullPathName() + " would exceed the supported size");

    juce::MemoryBlock bytes;
    {
        // The stream trims the block to the bytes written when it is destroyed, so this scope has
        // to end before getSize is read.
        juce::MemoryOutputStream out (bytes, false);
        out.preallocate ((size_t) total);
        out << head;

        for (int i = 0; i < texts.size(); ++i)
        {
            if (i > 0)
                out << presetSeparator;

            out << texts[i];
        }

        out << tail;
    }

    const auto error = SafeFile::write (file, bytes.getData(), bytes.getSize());
    takeSnapshot();

    if (error.isNotEmpty())
        return fail (error);

    // The file is in place, so memory can follow it. Removals and replacements go by name because
    // the indexes shift as presets disappear; additions go to the end, the order they were written
    // in.
    for (const auto& n : merge.removed)
        presets.removeIf ([&n] (const Preset& p) { return p.name == n; });

    for (auto& p : merge.replaced)
        if (const auto index = indexOfPreset (p.name); index >= 0)
            presets.getReference (index) = std::move (p);

    for (auto& p : merge.added)
        presets.add (std::move (p));

    groups = writtenGroups;
    favourites = writtenFavourites;
    recents = writtenRecents;
    // These lists restart from the file just written: its names become the basis for the next
    // merge, and earlier deletions and changes no longer have to win against it.
    diskNames = names;
    deletedNames.clear();
    touchedNames.clear();
    return true;
}

void PresetLibrary::saveRecents()
{
    juce::XmlElement root ("RECENTS");

    for (const auto& name : recents)
        root.createNewChildElement ("NAME")->addTextElement (name);

    const auto file = getRecentsFile();

    if (SafeFile::writeText (file, root.toString()).isNotEmpty())
        log ("Could not save the recent presets: " + file.getFullPathName());
}

//==============================================================================
std::unique_ptr<PresetLibrary> PresetLibrary::clone() const
{
    // The copy gets the current folder as its own and no longer follows the provider. It is not
    // loaded from disk and shares the text cache with this library.
    auto copy = std::make_unique<PresetLibrary> (getLibraryFile().getParentDirectory(), false);
    copy->presets = presets;
    copy->copyListsFrom (*this);
    copy->textCache = textCache;
    return copy;
}

void PresetLibrary::adoptContentFrom (PresetLibrary& other)
{
    // The presets are moved out, leaving the other library without any, but its lists stay. Its
    // snapshot and writable flag come along, so later saves merge against the file state it knew.
    presets = std::move (other.presets);
    other.presets.clear();
    copyListsFrom (other);
    contentChanged();
}

void PresetLibrary::copyListsFrom (const PresetLibrary& other)
{
    groups = other.groups;
    favourites = other.favourites;
    recents = other.recents;
    deletedNames = other.deletedNames;
    touchedNames = other.touchedNames;
    diskNames = other.diskNames;
    ungroupedLabel = other.ungroupedLabel;
    writable = other.writable;
    snapshot = other.snapshot;
}

//==============================================================================
const Preset* PresetLibrary::getPreset (int index) const
{
    return juce::isPositiveAndBelow (index, presets.size()) ? &presets.getReference (index) : nullptr;
}

juce::String PresetLibrary::getPresetName (int index) const
{
    auto* p = getPreset (index);
    return p != nullptr ? p->name : juce::String();
}

juce::String PresetLibrary::getPresetGroup (int index) const
{
    auto* p = getPreset (index);
    return p != nullptr ? p->group : juce::String();
}

juce::String PresetLibrary::getSceneName (int index, int scene) const
{
    auto* p = getPreset (index);

    if (p == nullptr || ! juce::isPositiveAndBelow (scene, Preset::numScenes))
        return {};

    const auto names = normaliseSceneNames (p->sceneNames);
    return names[scene];
}

int PresetLibrary::indexOfPreset (const juce::String& name) const
{
    // Compares exactly, without trimming or ignoring case, so pass a trimmed name.
    for (int i = 0; i < presets.size(); ++i)
        if (presets.getReference (i).name == name)
            return i;

    return -1;
}

juce::String PresetLibrary::getGroupName (int index) const
{
    return juce::isPositiveAndBelow (index, groups.size()) ? groups[index] : juce::String();
}

int PresetLibrary::indexOfGroup (const juce::String& name) const
{
    return groups.indexOf (name.trim());
}

juce::Array<int> PresetLibrary::getPresetsInGroup (const juce::String& group) const
{
    const auto wanted = group.trim();
    juce::Array<int> result;

    for (int i = 0; i < presets.size(); ++i)
        if (presets.getReference (i).group == wanted)
            result.add (i);

    return result;
}

bool PresetLibrary::hasUngroupedPresets() const
{
    // Without groups the answer is true even for an empty library.
    if (groups.isEmpty())
        return true;

    for (const auto& p : presets)
        if (p.group.isEmpty())
            return true;

    return false;
}

juce::Array<int> PresetLibrary::indexesOf (const juce::StringArray& names) const
{
    juce::Array<int> result;

    // Keeps the order of the names, so recents come out latest first.
    for (const auto& n : names)
        if (const auto i = indexOfPreset (n); i >= 0)
            result.add (i);

    return result;
}

juce::Array<int> PresetLibrary::getFavouriteIndexes() const  { return indexesOf (favourites); }
juce::Array<int> PresetLibrary::getRecentIndexes() const     { return indexesOf (recents); }

bool PresetLibrary::isFavourite (int index) const
{
    auto* p = getPreset (index);
    return p != nullptr && favourites.contains (p->name);
}

//==============================================================================
PresetLibrary::Undo PresetLibrary::makeUndo() const
{
    // Copies the lists and, per preset, just the fields that renames and moves alter, not the
    // plug-in states. restore matches entries by position, so presets must have the same order and
    // number again by then.
    Undo u { groups, favourites, recents, deletedNames, touchedNames, ungroupedLabel, {} };
    u.entries.reserve ((size_t) presets.size());

    for (const auto& p : presets)
        u.entries.push_back ({ p.name, p.group, p.sceneNames, p.activeScene });

    return u;
}

void PresetLibrary::restore (const Undo& u)
{
    groups = u.groups;
    favourites = u.favourites;
    recents = u.recents;
    deletedNames = u.deletedNames;
    touchedNames = u.touchedNames;
    ungroupedLabel = u.ungroupedLabel;

    for (size_t i = 0; i < u.entries.size() && (int) i < presets.size(); ++i)
    {
        auto& p = presets.getReference ((int) i);
        p.name = u.entries[i].name;
        p.group = u.entries[i].group;
        p.sceneNames = u.entries[i].sceneNames;
        p.activeScene = u.entries[i].activeScene;
    }

    addGroupsOfPresets();
}

bool PresetLibrary::saveOrUndo (const Undo& undo)
{
    if (save())
        return true;

    restore (undo);
    return false;
}

int PresetLibrary::savePreset (Preset preset)
{
    preset.name = preset.name.trim();
    preset.group = preset.group.trim();

    if (preset.name.isEmpty())
        return -1;

    const auto undo = makeUndo();
    addUnique (groups, preset.group);
    // Saving under a name deleted earlier cancels the deletion, and marking it as touched makes
    // this copy win over the file's in a merge.
    deletedNames.removeString (preset.name);
    addUnique (touchedNames, preset.name);

    auto index = indexOfPreset (preset.name);
    std::optional<Preset> replaced;

    if (index >= 0)
    {
        // The old preset is kept whole because Undo holds no plug-in states.
        replaced = std::move (presets.getReference (index));
        presets.getReference (index) = std::move (preset);
    }
    else
    {
        index = presets.size();
        presets.add (std::move (preset));
    }

    const auto name = presets.getReference (index).name;

    // The merge can remove presets further up: if one before index 5 was deleted by another
    // process, this preset is now at 4. The name is therefore looked up again.
    if (save())
        return indexOfPreset (name);

    // The presets go back to their old positions first, since restore pairs them with its entries
    // by position.
    if (replaced.has_value())
        presets.getReference (index) = std::move (*replaced);
    else
        presets.remove (index);

    restore (undo);
    return -1;
}

bool PresetLibrary::removePreset (int index)
{
    if (! juce::isPositiveAndBelow (index, presets.size()))
        return false;

    const auto undo = makeUndo();
    auto removed = std::move (presets.getReference (index));
    presets.remove (index);
    favourites.removeString (removed.name);
    recents.removeString (removed.name);
    // Without this a merge would find the name in the file, no longer in memory, and add the
    // preset again.
    addUnique (deletedNames, removed.name);

    if (save())
        return true;

    presets.insert (index, std::move (removed));
    restore (undo);
    return false;
}

bool PresetLibrary::canNamePreset (const juce::String& name, int index) const
{
    const auto trimmed = name.trim();
    const auto other = indexOfPreset (trimmed);
    return trimmed.isNotEmpty() && (other < 0 || other == index);
}

bool PresetLibrary::canNameGroup (const juce::String& name, int index) const
{
    const auto trimmed = name.trim();
    const auto other = groups.indexOf (trimmed);

    if (trimmed.isEmpty() || (other >= 0 && other != index))
        return false;

    // A group may not share its name with the ungrouped label, except when that label itself is
    // being set.
    return index == ungroupedGroup || trimmed != ungroupedLabel;
}

int PresetLibrary::renamePreset (int index, const juce::String& newName)
{
    if (! juce::isPositiveAndBelow (index, presets.size()))
        return -1;

    const auto name = newName.trim();

    if (! canNamePreset (name, index))
        return -1;

    auto& p = presets.getReference (index);

    if (p.name == name)
        return index;

    const auto undo = makeUndo();
    // To a merge a rename is a deletion of the old name and a change of the new one. The list
    // updates need the old name, so p.name is set last.
    renameFirst (favourites, p.name, name);
    renameFirst (recents, p.name, name);
    addUnique (deletedNames, p.name);
    deletedNames.removeString (name);
    addUnique (touchedNames, name);
    p.name = name;

    return saveOrUndo (undo) ? indexOfPreset (name) : -1;
}

bool PresetLibrary::movePresetToGroup (int index, const juce::String& group)
{
    if (! juce::isPositiveAndBelow (index, presets.size()))
        return false;

    const auto undo = makeUndo();
    const auto g = group.trim();
    addUnique (groups, g);
    presets.getReference (index).group = g;
    addUnique (touchedNames, presets.getReference (index).name);
    return saveOrUndo (undo);
}

bool PresetLibrary::renameScene (int index, int scene, const juce::String& name)
{
    if (! juce::isPositiveAndBelow (index, presets.size()) || ! juce::isPositiveAndBelow (scene, Preset::numScenes))
        return false;

    const auto undo = makeUndo();
    auto& p = presets.getReference (index);
    // Gives the preset its four names before one is compared or set.
    p.normaliseScenes();
    const auto newName = normaliseSceneName (name);

    if (p.sceneNames[scene] == newName)
        return true;

    // Two scenes cannot carry the same name after it is cut to three characters: "Verse" is
    // refused when another scene is "Ver". Empty names may repeat.
    if (newName.isNotEmpty())
        for (int s = 0; s < Preset::numScenes; ++s)
            if (s != scene && p.sceneNames[s] == newName)
                return false;

    p.sceneNames.set (scene, newName);
    addUnique (touchedNames, p.name);
    return saveOrUndo (undo);
}

bool PresetLibrary::toggleFavourite (int index)
{
    if (! juce::isPositiveAndBelow (index, presets.size()))
        return false;

    const auto undo = makeUndo();
    const auto& name = presets.getReference (index).name;

    if (favourites.contains (name))
        favourites.removeString (name);
    else
        favourites.add (name);

    return saveOrUndo (undo);
}

int PresetLibrary::addGroup (const juce::String& name)
{
    const auto g = name.trim();

    if (! canNameGroup (g, -1))
        return -1;

    const auto undo = makeUndo();
    groups.add (g);
    return saveOrUndo (undo) ? groups.indexOf (g) : -1;
}

void PresetLibrary::addGroupIfMissing (const juce::String& name)
{
    // Changes memory only; the group reaches the file with the next save.
    addUnique (groups, name.trim());
}

int PresetLibrary::renameGroup (int index, const juce::String& name)
{
    if (! juce::isPositiveAndBelow (index, groups.size()))
        return -1;

    const auto g = name.trim();

    if (! canNameGroup (g, index))
        return -1;

    const auto undo = makeUndo();
    const auto old = groups[index];

    // Presets refer to a group by its name, so they have to follow the change; a failed save gives
    // them their old group back through the undo entries.
    for (auto& p : presets)
        if (p.group == old)
            p.group = g;

    groups.set (index, g);
    return saveOrUndo (undo) ? index : -1;
}

bool PresetLibrary::removeGroup (int index)
{
    if (! juce::isPositiveAndBelow (index, groups.size()))
        return false;

    const auto undo = makeUndo();
    const auto old = groups[index];

    for (auto& p : presets)
        if (p.group == old)
            p.group = {};

    groups.remove (index);
    return saveOrUndo (undo);
}

bool PresetLibrary::setUngroupedLabel (const juce::String& label)
{
    const auto l = label.trim();

    if (! canNameGroup (l, ungroupedGroup))
        return false;

    if (l == ungroupedLabel)
        return true;

    const auto undo = makeUndo();
    ungroupedLabel = l;
    return saveOrUndo (undo);
}

void PresetLibrary::noteUsed (int index)
{
    if (! juce::isPositiveAndBelow (index, presets.size()))
        return;

    ++revision;
    const auto name = presets.getReference (index).name;
    // Removing first avoids a duplicate: with A, B, C in the list, using C gives C, A, B. Only the
    // small recents file is written, not the library.
    recents.removeString (name);
    recents.insert (0, name);

    while (recents.size() > maxRecents)
        recents.remove (recents.size() - 1);

    saveRecents();
}

//==============================================================================
juce::File PresetLibrary::getSessionFile (const juce::File& f)  { return f.getChildFile ("last_session.xml"); }
juce::File PresetLibrary::getSceneFile (const juce::File& f)    { return f.getChildFile ("last_scene.xml"); }

bool PresetLibrary::writeLastSession (const juce::File& f, const Preset& rig, bool outputMuted, const juce::String& selectedPreset,
                                      const TunerCalibration& tuner)
{
    juce::XmlElement root ("SESSION");
    root.setAttribute ("version", 1);
    root.setAttribute ("outputMuted", outputMuted ? 1 : 0);
    root.setAttribute ("selectedPreset", selectedPreset);
    root.setAttribute ("tunerReferenceHz", tuner.referenceHz);
    root.setAttribute ("tunerCentOffset", tuner.centOffset);
    writePresetElement (root, rig);

    const auto text = root.toString();

    if ((juce::int64) text.getNumBytesAsUTF8() > maxFileBytes)
    {
        log ("Last session exceeds the supported size; previous session was preserved.");
        return false;
    }

    // Reads the element back with the same checks a later load applies, so a rig that
    // readPresetElement refuses does not replace the stored session.
    Preset scratch;
    auto* element = root.getChildByName ("PRESET");

    if (element == nullptr || ! readPresetElement (*element, scratch))
    {
        log ("Last session contains unsupported data; previous session was preserved.");
        return false;
    }

    const auto sessionFile = getSessionFile (f);

    // The same rig again is not written again.
    const auto unchanged = sessionFile.existsAsFile() && sessionFile.loadFileAsString() == text;

    if (! unchanged && SafeFile::writeText (sessionFile, text).isNotEmpty())
    {
        log ("Could not save the last session: " + sessionFile.getFullPathName());
        return false;
    }

    // Only once the new session is in place: a failed write above keeps the
    // scene choice that belongs to the old one. A scene file that stays
    // behind no longer matches the new session's stamps and is ignored; the
    // session names the scene anyway.
    const auto sceneFile = getSceneFile (f);

    if (sceneFile.exists() && ! sceneFile.deleteFile())
        log ("Could not reset saved scene selection: " + sceneFile.getFullPathName());

    return true;
}

bool PresetLibrary::writeSceneSelection (const juce::File& f, int scene)
{
    // The choice is stamped with the session file's time and size, so it has to be written after
    // writeLastSession, which deletes an older one. Without a session file nothing is stored.
    const auto session = snapshotOf (getSessionFile (f));

    if (! juce::isPositiveAndBelow (scene, Preset::numScenes) || session.size < 0)
        return false;

    juce::XmlElement root ("SCENE_SELECTION");
    root.setAttribute ("scene", scene);
    root.setAttribute ("sessionModified", juce::String (session.getModifiedMs()));
    root.setAttribute ("sessionBytes", juce::String (session.size));

    return SafeFile::writeText (getSceneFile (f), root.toString()).isEmpty();
}

bool PresetLibrary::readLastSession (const juce::File& f, Preset& rig, bool& outputMuted, juce::String& selectedPreset,
                                     TunerCalibration* tuner)
{
    const auto sessionFile = getSessionFile (f);
    auto root = SafeXml::readFile (sessionFile, maxFileBytes);

    if (root == nullptr || ! root->hasTagName ("SESSION") || root->getIntAttribute ("version", 1) > 1)
        return false;

    auto* element = root->getChildByName ("PRESET");
    // Everything is read into a local record, so on failure the caller's rig, mute and preset name
    // keep their values.
    Preset read;

    if (element == nullptr || ! readPresetElement (*element, read))
        return false;

    const auto sceneFile = getSceneFile (f);
    const auto sceneBytes = sceneFile.existsAsFile() ? sceneFile.getSize() : 0;

    if (sceneBytes >= 1 && sceneBytes <= 2048)
    {
        if (auto scene = SafeXml::readFile (sceneFile, 2048, "SCENE_SELECTION"))
        {
            const auto session = snapshotOf (sessionFile);
            const auto index = scene->getIntAttribute ("scene", -1);

            // A session written since then normally has other stamps, and the scene in its own
            // PRESET element applies instead.
            if (scene->getStringAttribute ("sessionModified") == juce::String (session.getModifiedMs())
                 && scene->getStringAttribute ("sessionBytes") == juce::String (session.size)
                 && juce::isPositiveAndBelow (index, Preset::numScenes))
                read.activeScene = index;
        }
    }

    outputMuted = root->getBoolAttribute ("outputMuted", false);
    selectedPreset = root->getStringAttribute ("selectedPreset");
    rig = std::move (read);

    if (tuner != nullptr)
    {
        const auto hz = root->getDoubleAttribute ("tunerReferenceHz", 440.0);
        const auto cents = root->getDoubleAttribute ("tunerCentOffset", 0.0);
        // One bad value resets both: 480 Hz with 10 cents gives the default calibration, not 10
        // cents at a default pitch.
        const auto valid = std::isfinite (hz) && std::isfinite (cents) && hz >= 415.0 && hz <= 466.0
                        && std::abs (cents) <= 50.0;
        *tuner = valid ? TunerCalibration { (float) hz, (float) cents } : TunerCalibration {};
    }

    return true;
}
