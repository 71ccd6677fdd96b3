/*
 * Keeps setlists and their songs in memory and mirrors them to one XML file. A load that meets a
 * file it cannot take leaves the store read-only, a state that refuseEdit and save both check. The
 * edits of setlists and songs test their arguments first, ask refuseEdit last, change the arrays
 * and then call save, which writes the whole store and broadcasts on success. A song in several
 * setlists is held as separate copies tied by id, so changed fields have to be spread to the other
 * copies. The selection is a pair of indexes, which the edits shift when entries before them go.
 */
#include "tools/SetlistManager.h"
#include "app/ProfileStore.h"
#include "app/SaveRefusals.h"
#include "platform/SafeFile.h"
#include "platform/SafeXml.h"

namespace
{
    const char* const readOnlyLine = "Setlists were not saved because the existing file is unreadable or from a future version.";

    // The root of a setlist file no larger than the limit, or null when it is
    // larger, unreadable, not XML or not a setlist file. The bytes are the
    // file's content as read.
    std::unique_ptr<juce::XmlElement> readSetlistsFile (const juce::File& file, juce::MemoryBlock& bytes)
    {
        // The size is tested before loading so that a huge file is not pulled into memory, and
        // again on the bytes read, because the file can change between the two steps.
        if (file.getSize() > SetlistManager::maxFileBytes || ! file.loadFileAsData (bytes)
             || (juce::int64) bytes.getSize() > SetlistManager::maxFileBytes)
            return {};

        auto root = SafeXml::parse (bytes.getData(), bytes.getSize(), SetlistManager::maxFileBytes);

        if (root == nullptr || ! root->hasTagName ("SETLISTS"))
            return {};

        return root;
    }

    // Setlists with blank names count too: they are only dropped later.
    bool withinLimits (const juce::XmlElement& root)
    {
        int numSetlists = 0, numSongs = 0;

        for (auto* list : root.getChildWithTagNameIterator ("SETLIST"))
        {
            for (auto* song : list->getChildWithTagNameIterator ("SONG"))
            {
                juce::ignoreUnused (song);
                ++numSongs;
            }

            if (++numSetlists > SetlistManager::maxSetlists || numSongs > SetlistManager::maxSongs)
                return false;
        }

        return true;
    }

    bool holdsId (const SetlistManager::Setlist& list, const juce::String& id)
    {
        for (const auto& s : list.songs)
            if (s.id == id)
                return true;

        return false;
    }

    // Lets an edit find out whether it would change anything before it asks refuseEdit, so an edit
    // without effect neither writes the file nor reports a refusal.
    template <typename Predicate>
    bool anySong (const juce::Array<SetlistManager::Setlist>& setlists, Predicate&& predicate)
    {
        for (const auto& list : setlists)
            for (const auto& s : list.songs)
                if (predicate (s))
                    return true;

        return false;
    }

    template <typename Edit>
    void forEachSong (juce::Array<SetlistManager::Setlist>& setlists, Edit&& edit)
    {
        for (auto& list : setlists)
            for (auto& s : list.songs)
                edit (s);
    }
}

//==============================================================================
bool SetlistManager::Song::operator== (const Song& other) const noexcept
{
    return band == other.band && name == other.name && preset == other.preset
        && id == other.id && tuning == other.tuning && catalogId == other.catalogId;
}

SetlistManager::SetlistManager()
    : followsActiveProfile (true)
{
    load();
}

SetlistManager::SetlistManager (const juce::File& setlistsFile)
    : file (setlistsFile)
{
    load();
}

SetlistManager::~SetlistManager() = default;

juce::File SetlistManager::getFile()
{
    return ProfileStore::getActiveProfileFolder().getChildFile ("setlists.xml");
}

void SetlistManager::reload()
{
    load();
    sendChangeMessage();
}

//==============================================================================
void SetlistManager::load()
{
    // The path is looked up at each load, so a reload after a profile change reads the new
    // profile's file. A store built on a fixed file keeps the one it was given.
    if (followsActiveProfile)
        file = getFile();

    std::unique_ptr<juce::XmlElement> root;

    // Only a missing file gives an empty, writable store; anything else that
    // cannot be taken leaves the store as it was and read-only.
    if (file.existsAsFile())
    {
        juce::MemoryBlock bytes;
        root = readSetlistsFile (file, bytes);

        // A file without a version attribute counts as version 1 and is accepted. This test runs
        // before any member holding setlists is touched, so a refusal cannot leave them half
        // replaced.
        if (root == nullptr || root->getIntAttribute ("version", 1) > formatVersion || ! withinLimits (*root))
        {
            loadedOk = false;
            return;
        }
    }

    // From here the file is accepted or missing, so old contents and any unsaved edits are
    // dropped. The list must be emptied before the loop below, which also searches it for songs
    // already read.
    loadedOk = true;
    unsaved = false;
    setlists.clearQuick();
    selectedSetlist = -1;
    selectedSong = -1;

    if (root == nullptr)
        return;

    // Taken as written for now; the range checks at the end of this method need the finished
    // setlists.
    selectedSetlist = root->getIntAttribute ("selectedSetlist", -1);
    selectedSong = root->getIntAttribute ("selectedSong", -1);

    for (auto* listXml : root->getChildWithTagNameIterator ("SETLIST"))
    {
        Setlist list;
        list.name = listXml->getStringAttribute ("name").trim();

        if (list.name.isEmpty())
            continue;

        for (auto* songXml : listXml->getChildWithTagNameIterator ("SONG"))
        {
            Song s;
            s.band = songXml->getStringAttribute ("band").trim();
            s.name = songXml->getStringAttribute ("name").trim();
            s.preset = songXml->getStringAttribute ("preset").trim();
            s.id = songXml->getStringAttribute ("id");
            s.tuning = songXml->getStringAttribute ("tuning");
            s.catalogId = songXml->getStringAttribute ("catalogId");

            // The old suffix is cut before the search for equal songs below, so a title with a
            // suffix and the same title without one compare equal and can share an id.
            const auto arrow = findLegacyArrow (s.name);

            if (arrow >= 0)
                s.name = s.name.substring (0, arrow).trim();

            // Old files had no ids: an equal song of an earlier setlist is
            // the same song; within one setlist equal entries stay apart.
            if (s.id.isEmpty() && s.name.isNotEmpty())
                for (const auto& earlier : setlists)
                    for (const auto& e : earlier.songs)
                        if (e.name == s.name && e.band == s.band && e.preset == s.preset)
                            s.id = e.id;

            // Reached by a song without a stored id that matched no earlier setlist, and by one
            // with a blank title, which is never matched. The new id is only in memory until the
            // next save.
            if (s.id.isEmpty())
                s.id = createSongId();

            list.songs.add (std::move (s));
        }

        setlists.add (std::move (list));
    }

    // The setlist index is checked first because the song index has meaning only inside a valid
    // setlist. With 3 setlists, a stored 3 clears both indexes; a valid setlist with a bad song
    // index loses only the song.
    if (! juce::isPositiveAndBelow (selectedSetlist, setlists.size()))
    {
        selectedSetlist = -1;
        selectedSong = -1;
    }
    else if (! juce::isPositiveAndBelow (selectedSong, setlists.getReference (selectedSetlist).songs.size()))
    {
        selectedSong = -1;
    }
}

bool SetlistManager::save()
{
    // Checked here as well as in refuseEdit because setSelection calls save directly. The refused
    // selection stays in memory, which is why the store is marked unsaved.
    if (! loadedOk)
    {
        juce::Logger::writeToLog (readOnlyLine);
        SaveRefusals::report (file);
        unsaved = true;
        return false;
    }

    juce::XmlElement root ("SETLISTS");
    // The current format number is written whatever version was loaded, so an older file is
    // brought up to this format by its first save.
    root.setAttribute ("version", formatVersion);
    root.setAttribute ("selectedSetlist", selectedSetlist);
    root.setAttribute ("selectedSong", selectedSong);

    for (const auto& list : setlists)
    {
        auto* listXml = root.createNewChildElement ("SETLIST");
        listXml->setAttribute ("name", list.name);

        for (const auto& s : list.songs)
        {
            auto* songXml = listXml->createNewChildElement ("SONG");
            songXml->setAttribute ("band", s.band);
            songXml->setAttribute ("name", s.name);
            songXml->setAttribute ("preset", s.preset);
            songXml->setAttribute ("id", s.id);
            songXml->setAttribute ("tuning", s.tuning);
            songXml->setAttribute ("catalogId", s.catalogId);
        }
    }

    const auto text = root.toString();

    // A file the next start would refuse is not written at all.
    const auto error = (juce::int64) text.getNumBytesAsUTF8() > maxFileBytes
                           ? file.getFullPathName() + " would exceed the supported size"
                           : SafeFile::writeTextIfChanged (file, text);

    // A failed write does not undo the edit: the arrays keep it, the store is marked unsaved and
    // no change message goes out. The next save that succeeds writes it along with everything
    // else.
    if (error.isNotEmpty())
    {
        juce::Logger::writeToLog ("Could not save setlists: " + file.getFullPathName());
        juce::Logger::writeToLog (error);
        unsaved = true;
        return false;
    }

    unsaved = false;
    sendChangeMessage();
    return true;
}

// True means the caller must stop before changing anything. Unlike a refused save this does not
// mark the store unsaved, since nothing in memory has changed.
bool SetlistManager::refuseEdit() const
{
    if (loadedOk)
        return false;

    juce::Logger::writeToLog (readOnlyLine);
    SaveRefusals::report (file);
    return true;
}

int SetlistManager::countSongs() const noexcept
{
    int total = 0;

    for (const auto& list : setlists)
        total += list.songs.size();

    return total;
}

//==============================================================================
const SetlistManager::Setlist* SetlistManager::getSetlist (int index) const
{
    // The pointer leads into the array itself, so adding or removing setlists can leave it
    // dangling. Fetch it again after an edit.
    return juce::isPositiveAndBelow (index, setlists.size()) ? &setlists.getReference (index) : nullptr;
}

juce::String SetlistManager::getSetlistName (int index) const
{
    auto* list = getSetlist (index);
    return list != nullptr ? list->name : juce::String();
}

int SetlistManager::indexOfSetlist (const juce::String& name) const
{
    for (int i = 0; i < setlists.size(); ++i)
        if (setlists.getReference (i).name == name)
            return i;

    return -1;
}

juce::StringArray SetlistManager::getSetlistsContaining (const juce::String& id) const
{
    juce::StringArray names;

    for (const auto& list : setlists)
        if (holdsId (list, id))
            names.addIfNotAlreadyThere (list.name);

    return names;
}

//==============================================================================
int SetlistManager::addSetlist (const juce::String& name)
{
    const auto trimmed = name.trim();

    if (trimmed.isEmpty() || indexOfSetlist (trimmed) >= 0 || setlists.size() >= maxSetlists || refuseEdit())
        return -1;

    setlists.add ({ trimmed, {} });
    save();
    return setlists.size() - 1;
}

int SetlistManager::renameSetlist (int index, const juce::String& name)
{
    const auto trimmed = name.trim();

    if (! juce::isPositiveAndBelow (index, setlists.size()) || trimmed.isEmpty())
        return -1;

    const auto existing = indexOfSetlist (trimmed);

    // A name found at the setlist's own index is no clash, so renaming a setlist to the name it
    // already has succeeds.
    if ((existing >= 0 && existing != index) || refuseEdit())
        return -1;

    setlists.getReference (index).name = trimmed;
    save();
    return index;
}

bool SetlistManager::removeSetlist (int index)
{
    if (! juce::isPositiveAndBelow (index, setlists.size()) || refuseEdit())
        return false;

    setlists.remove (index);

    // Keeps the selection on the same setlist. With setlist 3 selected, removing setlist 1 makes
    // it 2, removing 3 clears both indexes, and removing 5 changes nothing.
    if (index == selectedSetlist)
    {
        selectedSetlist = -1;
        selectedSong = -1;
    }
    else if (index < selectedSetlist)
    {
        --selectedSetlist;
    }

    save();
    return true;
}

void SetlistManager::addSong (int setlistIndex, const Song& song)
{
    // A setlist takes a given id only once through this method; a second add of the same song is
    // dropped without a save.
    if (! juce::isPositiveAndBelow (setlistIndex, setlists.size())
         || holdsId (setlists.getReference (setlistIndex), song.id)
         || countSongs() >= maxSongs || refuseEdit())
        return;

    setlists.getReference (setlistIndex).songs.add (song);
    save();
}

void SetlistManager::removeSong (int setlistIndex, const juce::String& id)
{
    if (! juce::isPositiveAndBelow (setlistIndex, setlists.size()) || refuseEdit())
        return;

    setlists.getReference (setlistIndex).songs.removeIf ([&id] (const Song& s) { return s.id == id; });
    save();
}

bool SetlistManager::moveSong (int sourceSetlist, int songIndex, int targetSetlist)
{
    if (! juce::isPositiveAndBelow (sourceSetlist, setlists.size())
         || ! juce::isPositiveAndBelow (targetSetlist, setlists.size())
         || sourceSetlist == targetSetlist
         || ! juce::isPositiveAndBelow (songIndex, setlists.getReference (sourceSetlist).songs.size())
         || refuseEdit())
        return false;

    auto& source = setlists.getReference (sourceSetlist).songs;
    // The song is taken out as a copy, since its slot in the source is gone by the time the target
    // receives it.
    const auto song = source.removeAndReturn (songIndex);
    auto& target = setlists.getReference (targetSetlist);

    // When the target already holds this id, its own entry stays where it is and the move only
    // removes the song from the source.
    if (! holdsId (target, song.id))
        target.songs.add (song);

    // The selection does not follow the song. With song 4 selected, moving song 2 away makes it 3,
    // and moving song 4 itself leaves no song selected.
    if (sourceSetlist == selectedSetlist)
    {
        if (songIndex == selectedSong)
            selectedSong = -1;
        else if (songIndex < selectedSong)
            --selectedSong;
    }

    save();
    return true;
}

void SetlistManager::setSongs (int setlistIndex, juce::Array<Song> songs)
{
    if (! juce::isPositiveAndBelow (setlistIndex, setlists.size()))
        return;

    auto& list = setlists.getReference (setlistIndex);

    // The old songs of this setlist are subtracted because they are about to be replaced. With
    // 19995 songs in all, swapping 10 for 15 gives exactly 20000 and passes; swapping 10 for 16 is
    // refused.
    if (countSongs() - list.songs.size() + songs.size() > maxSongs || refuseEdit())
        return;

    for (const auto& song : songs)
        forEachSong (setlists, [&song] (Song& s) { if (s.id == song.id) s = song; });

    // Must run while the old songs are still in place, because the selected id is read from them.
    // If the new songs lack that id, no song stays selected.
    if (setlistIndex == selectedSetlist && juce::isPositiveAndBelow (selectedSong, list.songs.size()))
    {
        const auto selectedId = list.songs.getReference (selectedSong).id;
        selectedSong = -1;

        for (int i = 0; i < songs.size(); ++i)
        {
            if (songs.getReference (i).id == selectedId)
            {
                selectedSong = i;
                break;
            }
        }
    }

    list.songs = std::move (songs);
    save();
}

void SetlistManager::updateSong (const Song& song)
{
    auto differs = [&song] (const Song& s) { return s.id == song.id && s != song; };

    if (! anySong (setlists, differs) || refuseEdit())
        return;

    forEachSong (setlists, [&] (Song& s) { if (differs (s)) s = song; });
    save();
}

void SetlistManager::renamePreset (const juce::String& oldName, const juce::String& newName)
{
    const auto from = oldName.trim();
    const auto to = newName.trim();

    if (from.isEmpty() || to.isEmpty() || from == to)
        return;

    // Links are matched by exact name, upper and lower case included. Both names are trimmed above
    // because load trims stored links too.
    auto linked = [&from] (const Song& s) { return s.preset == from; };

    if (! anySong (setlists, linked) || refuseEdit())
        return;

    forEachSong (setlists, [&] (Song& s) { if (linked (s)) s.preset = to; });
    save();
}

void SetlistManager::setSelection (int setlistIndex, int songIndex)
{
    selectedSetlist = setlistIndex;
    selectedSong = songIndex;
    save();
}

//==============================================================================
juce::String SetlistManager::getSongDisplayName (const Song& song)
{
    if (song.name.isNotEmpty() && song.band.isNotEmpty())
        return song.name + " - " + song.band;

    return song.name.isNotEmpty() ? song.name : song.band;
}

juce::String SetlistManager::createSongId()
{
    return juce::Uuid().toString();
}

bool SetlistManager::backupBeforeSharedLists()
{
    return backupBeforeSharedLists (getFile());
}

bool SetlistManager::backupBeforeSharedLists (const juce::File& setlistsFile)
{
    if (! setlistsFile.existsAsFile())
        return true;

    juce::MemoryBlock bytes;

    if (readSetlistsFile (setlistsFile, bytes) == nullptr)
        return false;

    // Made once: a later call never replaces the first copy.
    const auto backup = setlistsFile.getSiblingFile ("setlists.before-shared-lists.xml");

    if (backup.existsAsFile())
        return true;

    // Writes the bytes as they were read rather than XML rebuilt from the parsed tree, so the copy
    // matches the original exactly.
    return SafeFile::write (backup, bytes.getData(), bytes.getSize()).isEmpty();
}

int SetlistManager::findLegacyArrow (const juce::String& text)
{
    // The arrow as written, then as its UTF-8 bytes read one character each.
    static const juce::juce_wchar arrow[] = { ' ', ' ', 0x2192, ' ', ' ', 0 };
    static const juce::juce_wchar mangled[] = { ' ', ' ', 0xe2, 0x86, 0x92, ' ', ' ', 0 };

    // The first form is searched through the whole text before the second is tried. For a title of
    // five letters followed by either separator the result is 5, the position of its first space.
    for (auto* separator : { arrow, mangled })
    {
        const auto at = text.indexOf (juce::String (juce::CharPointer_UTF32 (separator)));

        if (at >= 0)
            return at;
    }

    return -1;
}
