/*
 * Keeps two lists of named entries in memory, each stored in one XML file and with a media folder
 * per entry. The work is done in templates on the entry type, with small specialisations that pick
 * the list, selection and readable flag, and the public methods largely forward to them. An edit
 * checks that its list is readable, changes it in memory, calls saveList and restores the old
 * state if that fails. Jam edits that succeed are then told to the listeners through
 * toldJamsChanged. Entry folders are found through resolveFolder, whose empty File means that the
 * folder must not be touched.
 */
#include "sources/RiffManager.h"
#include "app/Diagnostics.h"
#include "app/ProfileStore.h"
#include "platform/ChildPath.h"
#include "platform/PosixIo.h"
#include "platform/SafeFile.h"
#include "platform/SafeXml.h"
#include "sources/JamListFormat.h"
#include "sources/JamMediaFolders.h"
#include "sources/JamSaveTransaction.h"

namespace
{
    using Jam = RiffManager::Jam;
    using Riff = RiffManager::Riff;

    // Known at compile time, so that "if constexpr" branches can use fields that Riff lacks, such
    // as group.
    template <typename Entry>
    constexpr bool isJamEntry = JamListFormat::isJamEntry<Entry>;

    // Shared by deleteEntry, which gives doomed folders this prefix, by the sweep in loadListFrom,
    // and by safeFolderName, which refuses it so that an entry's folder is not mistaken for a
    // deleted one.
    constexpr const char* deletedPrefix = ".deleted-";

    template <typename Entry>
    constexpr JamListFormat::ListNames namesOf()
    {
        return JamListFormat::namesOf<Entry>();
    }

    juce::String newEntryId()
    {
        // Six characters of prefix and 36 of dashed UUID give the 42 that isEntryId expects.
        return "entry-" + juce::Uuid().toDashedString();
    }

    const char* partFileName (int part)
    {
        // Any part but 0 and 1 gives a null pointer, which the callers test before they build a
        // path.
        return part == 0 ? "A.wav" : (part == 1 ? "B.wav" : nullptr);
    }
}

//==============================================================================
void RiffManager::Jam::writeSetup (juce::XmlElement& e) const
{
    JamListFormat::writeSetup (e, *this);
}

void RiffManager::readSetup (const juce::XmlElement& e, Jam& jam)
{
    JamListFormat::readSetup (e, jam);
}

//==============================================================================
RiffManager::RiffManager (const juce::File& rootFolder)
    : root (rootFolder)
{
    reload();
}

void RiffManager::reload()
{
    loadRiffs();
    loadJams();
}

void RiffManager::loadRiffs()   { loadList<Riff>(); }
void RiffManager::loadJams()
{
    loadList<Jam>();
    // Told even when the file was refused and the list stayed as it was, since the readable flag
    // may have changed.
    listeners.call ([] (Listener& l) { l.jamsChanged(); });
}

template <typename Result>
Result RiffManager::toldJamsChanged (Result result, bool changed)
{
    // The edit has already run and saved when its result arrives here, so listeners that query the
    // library see the new state.
    if (changed)
        listeners.call ([] (Listener& l) { l.jamsChanged(); });

    return result;
}
bool RiffManager::saveJams()    { return saveList<Jam>(); }
bool RiffManager::saveRiffs()   { return saveList<Riff>(); }

juce::Array<juce::File> RiffManager::getUnreadableFiles() const
{
    juce::Array<juce::File> files;

    if (! riffsReadable)
        files.add (riffsFile());

    if (! jamsReadable)
        files.add (jamsFile());

    return files;
}

juce::File RiffManager::jamsFile() const    { return fileOf<Jam>(); }
juce::File RiffManager::riffsFile() const   { return fileOf<Riff>(); }

juce::File RiffManager::jamsMediaRoot() const
{
    return root == juce::File() ? jamsMediaFolder (false) : root.getChildFile (namesOf<Jam>().rootFolder);
}

juce::File RiffManager::riffsMediaRoot() const
{
    return root == juce::File() ? riffsFolder() : root.getChildFile (namesOf<Riff>().rootFolder);
}

//==============================================================================
template <> std::vector<Jam>& RiffManager::listOf<Jam>() noexcept               { return jams; }
// The primary templates have no body: a further entry type needs its own set of these
// specialisations before it links.
template <> std::vector<Riff>& RiffManager::listOf<Riff>() noexcept             { return riffs; }
template <> const std::vector<Jam>& RiffManager::listOf<Jam>() const noexcept   { return jams; }
template <> const std::vector<Riff>& RiffManager::listOf<Riff>() const noexcept { return riffs; }
template <> int& RiffManager::selectionOf<Jam>() noexcept                       { return selectedJam; }
template <> int& RiffManager::selectionOf<Riff>() noexcept                      { return selectedRiff; }
template <> bool RiffManager::isReadable<Jam>() const noexcept                  { return jamsReadable; }
template <> bool RiffManager::isReadable<Riff>() const noexcept                 { return riffsReadable; }

template <typename Entry>
juce::File RiffManager::fileOf() const
{
    constexpr auto names = namesOf<Entry>();

    // The profile folder is asked for on each call, so the path follows a profile switch at once.
    // A reload has to come before the next save, or the old profile's list would go into the new
    // profile's file.
    if (root == juce::File())
        return ProfileStore::getActiveProfileFolder().getChildFile (names.file);

    return root.getChildFile (names.rootFolder).getChildFile (names.file);
}

template <typename Entry>
juce::File RiffManager::mediaBaseOf() const
{
    if constexpr (isJamEntry<Entry>)
        return jamsMediaRoot();
    else
        return riffsMediaRoot();
}

template <typename Entry>
juce::File RiffManager::folderOf (const Entry& entry) const
{
    return resolveFolder (mediaBaseOf<Entry>(), entry.name, entry.storageId, isJamEntry<Entry>, entry.legacyFolder);
}

//==============================================================================
int RiffManager::storedDrumKit (int kit)
{
    // Clamping comes first: 9 becomes 6 and -2 becomes 0, while 4 passes the clamp and is then
    // mapped to 5.
    kit = juce::jlimit (0, 6, kit);
    return kit == 4 ? 5 : kit;
}

bool RiffManager::isEntryId (const juce::String& text)
{
    // The length test also keeps the loop below within the text.
    if (text.length() != 42 || ! text.startsWith ("entry-"))
        return false;

    for (int i = 6; i < 42; ++i)
    {
        const auto c = text[i];
        // The UUID starts at index 6, so the dashes after its groups of 8, 4, 4 and 4 digits fall
        // on 14, 19, 24 and 29.
        const bool dash = i == 14 || i == 19 || i == 24 || i == 29;

        if (dash ? c != '-' : juce::CharacterFunctions::getHexDigitValue (c) < 0)
            return false;
    }

    return true;
}

juce::String RiffManager::safeFolderName (const juce::String& name)
{
    // Illegal characters are dropped rather than refused, so the result can differ from the name:
    // "Riff 1/2" becomes "Riff 12". A caller that needs the name unchanged has to compare, as
    // resolveFolder does.
    const auto legal = juce::File::createLegalFileName (name.trim());

    if (! ProfileStore::isSafeFileName (legal) || ChildPath::checkName (legal).isNotEmpty()
         || legal.startsWithIgnoreCase (deletedPrefix))
        return {};

    return legal;
}

juce::File RiffManager::resolveFolder (const juce::File& mediaBase, const juce::String& name, const juce::String& storageId,
                                       bool isJam, const juce::String& legacyFolder) const
{
    const auto key = JamListFormat::folderKey (name, storageId, legacyFolder);

    // A storage id must be well formed and a legacy folder must equal its own safe form. The key
    // itself may not be a dot name or contain a separator or colon, which could lead out of the
    // media base.
    if ((storageId.isNotEmpty() && ! isEntryId (storageId))
         || (legacyFolder.isNotEmpty() && legacyFolder != safeFolderName (legacyFolder))
         || key.isEmpty() || key == "." || key == ".." || key.containsAnyOf ("/\\:"))
        return {};

    // Two entries with one key would share a folder, and deleting one would take the other's
    // audio. Case is ignored because some file systems ignore it. Entries of the same name are
    // skipped so that an entry does not clash with itself. During a load the list holds just the
    // entries read so far, so each is checked against those before it.
    auto clashes = [&] (const auto& list)
    {
        for (const auto& other : list)
            if (other.name != name && JamListFormat::folderKey (other).equalsIgnoreCase (key))
                return true;

        return false;
    };

    if (isJam ? clashes (jams) : clashes (riffs))
        return {};

    // The child lies directly in the base; neither may be a link that leads elsewhere.
    const auto folder = ChildPath::make (mediaBase, key);

    if (folder == juce::File() || mediaBase.isSymbolicLink() || folder.isSymbolicLink())
        return {};

    return folder;
}

//==============================================================================
bool RiffManager::validateJams (const juce::XmlElement& rootElement, const juce::String& childTag)
{
    return JamListFormat::validate (rootElement, childTag);
}

template <typename Entry>
void RiffManager::loadList()
{
    constexpr auto names = namesOf<Entry>();
    const auto file = fileOf<Entry>();

    // Older installations kept the file beside the entry folders.
    const auto older = mediaBaseOf<Entry>().getChildFile (names.file);

    // The older file is deleted only after its copy succeeded, so a failed copy loses nothing.
    // With a root folder both paths are the same and nothing moves.
    if (older != file && ! file.exists() && older.existsAsFile())
        if (SafeFile::copy (older, file).isEmpty())
            older.deleteFile();

    // A missing file means an empty but readable list, so that the first save can create it.
    if (! file.exists())
    {
        loadListFrom<Entry> ({}, false);
        return;
    }

    juce::MemoryBlock bytes;

    // A file that exists but cannot be read must not pass for an empty one, or the next save would
    // replace it. Clearing the flag blocks saveList, and the list in memory stays.
    if (PosixIo::readRegularFile (file, (size_t) maxFileBytes, bytes) != PosixIo::ReadResult::ok)
    {
        (isJamEntry<Entry> ? jamsReadable : riffsReadable) = false;
        return;
    }

    loadListFrom<Entry> (SafeXml::decode (bytes.getData(), bytes.getSize()), true);
}

void RiffManager::loadJamsFromData (const void* data, size_t numBytes)
{
    // The size is checked here because loadListFrom receives text that is already decoded. A
    // successful load still works on the real media base: it recovers interrupted audio saves and
    // sweeps deleted folders there. Listeners are not told.
    if (numBytes > (size_t) maxFileBytes)
        jamsReadable = false;
    else
        loadListFrom<Jam> (SafeXml::decode (data, numBytes), true);
}

template <typename Entry>
void RiffManager::loadListFrom (const juce::String& text, bool fileExists)
{
    constexpr auto names = namesOf<Entry>();
    auto& readable = isJamEntry<Entry> ? jamsReadable : riffsReadable;
    std::unique_ptr<juce::XmlElement> xml;

    if (fileExists)
    {
        // Parsing and checking are complete before the list is cleared further down, which is what
        // lets a refused file leave memory unchanged.
        xml = SafeXml::parse (text, maxFileBytes, nullptr, JamListFormat::maxElementDepth);

        // saveList writes no version, so a missing one counts as 1. A file with version 2 is
        // refused: saving rebuilds the file from the fields known here and would drop the rest.
        // The child tag tells validateJams which of the two lists it is checking.
        if (xml == nullptr || ! xml->hasTagName (names.rootTag) || JamListFormat::readInt (*xml, "version", 1) > 1
             || ! validateJams (*xml, names.childTag))
        {
            // The list in memory stays as it was, and the file is never overwritten.
            readable = false;
            return;
        }
    }

    readable = true;
    auto& list = listOf<Entry>();
    auto& selected = selectionOf<Entry>();
    list.clear();
    selected = xml != nullptr ? JamListFormat::readInt (*xml, "selected", -1) : -1;

    if constexpr (isJamEntry<Entry>)
    {
        lastLoadedId = xml != nullptr ? xml->getStringAttribute ("lastLoadedId") : juce::String();
        lastLoadedName = xml != nullptr ? xml->getStringAttribute ("lastLoadedName") : juce::String();
    }

    // Without a file the list is left empty and no media folder is recovered or swept.
    if (xml == nullptr)
        return;

    const auto base = mediaBaseOf<Entry>();

    for (auto* e : xml->getChildWithTagNameIterator (names.childTag))
    {
        Entry entry;
        JamListFormat::readEntry (*e, entry);

        if (entry.name.isEmpty())
            continue;

        // An interrupted audio save is finished or undone before the entry is used.
        const auto folder = resolveFolder (base, entry.name, entry.storageId, isJamEntry<Entry>, entry.legacyFolder);
        // Has to run before the part files are looked for, since finishing or undoing a save can
        // change which of them exist.
        JamSaveTransaction::recover (folder, entry.audioGeneration);

        auto holds = [&folder] (const char* part)
        {
            return folder != juce::File() && folder.getChildFile (part).existsAsFile();
        };

        // A file on disk can switch the flag on, but a missing file does not switch a stored flag
        // off.
        entry.hasA = entry.hasA || holds ("A.wav");
        entry.hasB = entry.hasB || holds ("B.wav");
        list.push_back (entry);
    }

    // The stored index is checked against what was really loaded: 3 in a list of three entries
    // becomes -1.
    if (! juce::isPositiveAndBelow (selected, (int) list.size()))
        selected = -1;

    if constexpr (isJamEntry<Entry>)
    {
        // Tests for the attribute, not for an empty value: a file that lacks it takes the selected
        // jam as the last loaded one, while a stored empty id means that none was loaded and is
        // kept.
        if (! xml->hasAttribute ("lastLoadedId") && selected >= 0)
        {
            lastLoadedId = list[(size_t) selected].storageId;
            lastLoadedName = list[(size_t) selected].name;
        }
    }

    // A delete names its folder ".deleted-..." only once the file no longer
    // lists the entry: whatever a crash left of one is no one's audio.
    if (base.isDirectory() && ! base.isSymbolicLink())
        for (const auto& found : juce::RangedDirectoryIterator (base, false, juce::String (deletedPrefix) + "*",
                                                                juce::File::findDirectories))
            if (! found.getFile().isSymbolicLink())
                found.getFile().deleteRecursively();
}

template <typename Entry>
bool RiffManager::saveList()
{
    // This check is what protects an unreadable file; the edits test the flag earlier so that they
    // do not change memory or create folders in vain.
    if (! isReadable<Entry>())
        return false;

    constexpr auto names = namesOf<Entry>();
    juce::XmlElement xml (names.rootTag);
    xml.setAttribute ("selected", selectionOf<Entry>());

    if constexpr (isJamEntry<Entry>)
    {
        xml.setAttribute ("lastLoadedId", lastLoadedId);
        xml.setAttribute ("lastLoadedName", lastLoadedName);
    }

    for (const auto& entry : listOf<Entry>())
        JamListFormat::writeEntry (*xml.createNewChildElement (names.childTag), entry);

    // Never write a file the next load would refuse: that would hide every entry.
    if (! validateJams (xml, names.childTag))
        return false;

    const auto text = xml.toString();

    // The same limit that loading sets, counted in UTF-8 bytes rather than characters, because an
    // accented letter takes more than one byte.
    if ((juce::int64) text.getNumBytesAsUTF8() > maxFileBytes)
        return false;

    // SafeFile reports an error as text, so an empty string is success.
    return SafeFile::writeText (fileOf<Entry>(), text).isEmpty();
}

//==============================================================================
std::optional<Jam> RiffManager::getJam (int index) const
{
    if (! juce::isPositiveAndBelow (index, getNumJams()))
        return std::nullopt;

    // A copy, which stays valid when a later edit moves or removes the entry in the vector.
    return jams[(size_t) index];
}

std::optional<Riff> RiffManager::getRiff (int index) const
{
    if (! juce::isPositiveAndBelow (index, getNumRiffs()))
        return std::nullopt;

    return riffs[(size_t) index];
}

juce::String RiffManager::getJamName (int index) const
{
    return juce::isPositiveAndBelow (index, getNumJams()) ? jams[(size_t) index].name : juce::String();
}

juce::String RiffManager::getRiffName (int index) const
{
    return juce::isPositiveAndBelow (index, getNumRiffs()) ? riffs[(size_t) index].name : juce::String();
}

int RiffManager::findJam (const juce::String& storageId, const juce::String& name) const
{
    // A given id decides alone, with no fallback to the name: a jam deleted and added again under
    // its old name has a new id and is not taken for the old one.
    if (storageId.isNotEmpty())
    {
        for (size_t i = 0; i < jams.size(); ++i)
            if (jams[i].storageId == storageId)
                return (int) i;

        return -1;
    }

    return name.isNotEmpty() ? findJam (name) : -1;
}

int RiffManager::findJam (const juce::String& name) const
{
    for (size_t i = 0; i < jams.size(); ++i)
        if (jams[i].name == name)
            return (int) i;

    return -1;
}

int RiffManager::findRiff (const juce::String& name) const
{
    for (size_t i = 0; i < riffs.size(); ++i)
        if (riffs[i].name == name)
            return (int) i;

    return -1;
}

juce::File RiffManager::jamFolder (const juce::String& name) const
{
    const auto index = findJam (name);
    return index >= 0 ? folderOf (jams[(size_t) index]) : juce::File();
}

juce::File RiffManager::riffFolder (const juce::String& name) const
{
    const auto index = findRiff (name);
    return index >= 0 ? folderOf (riffs[(size_t) index]) : juce::File();
}

juce::File RiffManager::jamAudioFile (const juce::String& name, int part) const
{
    const auto folder = jamFolder (name);
    // Checks the folder and the part number but not the recording, so the returned file need not
    // exist.
    return folder != juce::File() && partFileName (part) != nullptr ? folder.getChildFile (partFileName (part)) : juce::File();
}

juce::File RiffManager::riffAudioFile (const juce::String& name, int part) const
{
    const auto folder = riffFolder (name);
    return folder != juce::File() && partFileName (part) != nullptr ? folder.getChildFile (partFileName (part)) : juce::File();
}

//==============================================================================
template <typename Entry>
bool RiffManager::isTaken (const juce::String& name, int exceptIndex) const
{
    const auto& list = listOf<Entry>();

    // The exempted index lets an entry change the case of its own name, as from "blues" to
    // "Blues"; -1 exempts none.
    for (size_t i = 0; i < list.size(); ++i)
        if ((int) i != exceptIndex && list[i].name.equalsIgnoreCase (name))
            return true;

    return false;
}

template <typename Entry>
int RiffManager::addEntry (Entry entry)
{
    entry.name = entry.name.trim();

    if (! isReadable<Entry>() || entry.name.isEmpty() || isTaken<Entry> (entry.name, -1))
        return -1;

    // The id is set before folderOf is asked, which derives the folder from these fields.
    entry.storageId = newEntryId();
    entry.legacyFolder = {};
    const auto folder = folderOf (entry);

    // An existing folder is refused, so the deleteRecursively after a failed save can remove only
    // what was created here.
    if (folder == juce::File() || folder.exists() || ! folder.createDirectory())
        return -1;

    auto& list = listOf<Entry>();
    list.push_back (entry);

    // The folder comes first and the save second, so the file never lists a new entry whose folder
    // could not be created.
    if (! saveList<Entry>())
    {
        list.pop_back();
        folder.deleteRecursively();
        return -1;
    }

    return (int) list.size() - 1;
}

int RiffManager::addJam (const juce::String& name, const juce::String& group)
{
    Jam jam;
    jam.name = name;
    jam.group = group.trim();
    const int index = addEntry (jam);
    // The index is -1 on failure, and then no one is told.
    return toldJamsChanged (index, index >= 0);
}

int RiffManager::addRiff (const juce::String& name)
{
    Riff riff;
    riff.name = name;
    return addEntry (riff);
}

template <typename Entry>
int RiffManager::renameEntry (int index, const juce::String& newName)
{
    auto& list = listOf<Entry>();
    const auto name = newName.trim();

    // The entry's own index is exempt from the name check, so a rename that alters just the case
    // goes through.
    if (! isReadable<Entry>() || ! juce::isPositiveAndBelow (index, (int) list.size())
         || name.isEmpty() || isTaken<Entry> (name, index))
        return -1;

    auto& entry = list[(size_t) index];

    // An entry whose folder cannot be resolved is not renamed, as its media could not be carried
    // along.
    if (folderOf (entry) == juce::File())
        return -1;

    // A full copy rather than a reference, because both the name and the legacy folder may have to
    // be put back. An entry without an id, "Blues" renamed to "Rock", gets the legacy folder
    // "Blues" and so keeps its recordings.
    const auto old = entry;

    // A folder named after the entry stays attached under the new name.
    if (entry.storageId.isEmpty() && entry.legacyFolder.isEmpty())
        entry.legacyFolder = safeFolderName (old.name);

    entry.name = name;

    if (! saveList<Entry>())
    {
        entry = old;
        return -1;
    }

    return index;
}

int RiffManager::renameJam (int index, const juce::String& newName)
{
    // Read before the rename, since the last loaded jam and the listeners need the old name
    // afterwards.
    const auto oldName = getJamName (index);
    const int renamed = renameEntry<Jam> (index, newName);

    if (renamed < 0)
        return renamed;

    const auto name = getJamName (renamed);

    // The last loaded jam follows its new name, known by its storage id or,
    // without one, by its name.
    const auto jam = getJam (renamed);

    if (lastLoadedId.isNotEmpty() ? (jam && jam->storageId == lastLoadedId) : lastLoadedName == oldName)
    {
        lastLoadedName = name;

        // This is a second save after the rename itself is on disk. If it fails, just the last
        // loaded name is put back and the rename still counts as done.
        if (! saveJams())
            lastLoadedName = oldName;
    }

    listeners.call ([&] (Listener& l) { l.jamRenamed (oldName, name); });
    return toldJamsChanged (renamed, true);
}
int RiffManager::renameRiff (int index, const juce::String& newName)   { return renameEntry<Riff> (index, newName); }

int RiffManager::duplicateJam (int index)
{
    const int copy = duplicateEntry (index);
    return toldJamsChanged (copy, copy >= 0);
}

int RiffManager::duplicateEntry (int index)
{
    if (! jamsReadable || ! juce::isPositiveAndBelow (index, getNumJams()))
        return -1;

    const auto source = jams[(size_t) index];
    const auto stem = source.name + " copy";
    auto name = stem;

    // Counting starts at 2 because the plain " copy" is the first choice. Duplicating "Blues copy"
    // gives "Blues copy copy".
    for (int n = 2; isTaken<Jam> (name, -1); ++n)
        name = stem + " " + juce::String (n);

    // The copy gets its folder and part recordings before the library names
    // it, so the one save is the only moment it appears.
    auto copy = source;
    copy.name = name;
    copy.storageId = newEntryId();
    // The copy has its own id; a legacy folder kept here would carry the source's folder name into
    // it.
    copy.legacyFolder = {};

    // A source whose folder cannot be resolved still gives a copy, without recordings.
    const auto sourceFolder = folderOf (source);
    const auto folder = folderOf (copy);

    // As in addEntry, the folder must be new, because the failure paths below delete it whole.
    if (folder == juce::File() || folder.exists() || ! folder.createDirectory())
        return -1;

    // Only the recordings: journals, backups and staged files stay with their jam.
    if (sourceFolder != juce::File() && sourceFolder.isDirectory())
    {
        for (auto* part : { "A.wav", "B.wav" })
        {
            const auto file = sourceFolder.getChildFile (part);

            // A recording that is absent is passed over; one that is present but cannot be copied
            // ends the whole duplication.
            if (file.existsAsFile() && SafeFile::copy (file, folder.getChildFile (part)).isNotEmpty())
            {
                folder.deleteRecursively();
                return -1;
            }
        }
    }

    jams.push_back (copy);

    if (! saveJams())
    {
        jams.pop_back();
        folder.deleteRecursively();
        return -1;
    }

    return getNumJams() - 1;
}

template <typename Entry>
bool RiffManager::deleteEntry (int index)
{
    auto& list = listOf<Entry>();

    if (! isReadable<Entry>() || ! juce::isPositiveAndBelow (index, (int) list.size()))
        return false;

    const auto base = mediaBaseOf<Entry>();
    // Resolved while the entry is still in the list, because the folder is needed after the entry
    // has been erased.
    const auto folder = folderOf (list[(size_t) index]);

    // Without a resolved folder the entry stays, since removing it would leave its audio behind
    // unlisted.
    if (folder == juce::File())
        return false;

    // Placed in the same media base, so that moving the folder there is a rename and not a copy,
    // and named with a fresh UUID so that leftovers of earlier deletes do not collide.
    const auto trash = base.getChildFile (deletedPrefix + juce::Uuid().toString());

    if (trash.exists())
        return false;

    // The whole list is kept, so a failed save restores the order as well as the entry.
    const auto keptList = list;
    auto& selected = selectionOf<Entry>();
    const auto keptSelection = selected;

    list.erase (list.begin() + index);

    // The selection follows its entry: with 4 selected, deleting 2 makes it 3, deleting 4 clears
    // it, and deleting 6 leaves it.
    if (selected == index)
        selected = -1;
    else if (selected > index)
        --selected;

    // The save is the commit point: until it succeeds the folder is untouched.
    if (! saveList<Entry>())
    {
        list = keptList;
        selected = keptSelection;
        return false;
    }

    // An entry whose folder was never created or has vanished can be deleted too; there is nothing
    // to move then.
    if (folder.isDirectory())
    {
        // Out of the way in one rename, then removed: a crash during the
        // removal leaves a ".deleted-" folder that the next load sweeps.
        const auto& doomed = SafeFile::move (folder, trash).isEmpty() ? trash : folder;

        // If the rename failed, the folder is removed where it stands. A removal that fails is
        // just logged and the method still returns true, because the saved file no longer lists
        // the entry.
        if (! doomed.deleteRecursively())
            Diagnostics::log (namesOf<Entry>().cleanupLine + doomed.getFullPathName());
    }

    return true;
}

bool RiffManager::deleteJam (int index)
{
    const bool deleted = deleteEntry<Jam> (index);
    return toldJamsChanged (deleted, deleted);
}
bool RiffManager::deleteRiff (int index)   { return deleteEntry<Riff> (index); }

bool RiffManager::setJamGroup (int index, const juce::String& group)
{
    // Copied before the change for the comparison below: storing the group a jam already has
    // succeeds without telling anyone. The second getJam has a value because a stored group
    // implies a valid index.
    const auto before = getJam (index);
    const bool stored = storeJamGroup (index, group);
    return toldJamsChanged (stored, stored && before && before->group != getJam (index)->group);
}

bool RiffManager::storeJamGroup (int index, const juce::String& group)
{
    if (! jamsReadable || ! juce::isPositiveAndBelow (index, getNumJams()))
        return false;

    auto name = group.trim();

    if (name.equalsIgnoreCase ("All sessions") || name.equalsIgnoreCase ("Ungrouped"))
        return false;

    if (name.isNotEmpty())
    {
        for (size_t i = 0; i < jams.size(); ++i)
        {
            // An existing group's spelling wins, so "blues" becomes "Blues" when another jam is in
            // "Blues". The jam itself is skipped, which lets the sole member of a group change its
            // spelling.
            if ((int) i != index && jams[i].group.equalsIgnoreCase (name))
            {
                name = jams[i].group;
                break;
            }
        }
    }

    auto& jam = jams[(size_t) index];

    // Nothing to write when the group is unchanged, and the call still counts as stored.
    if (jam.group == name)
        return true;

    const auto old = jam.group;
    jam.group = name;

    if (! saveJams())
    {
        jam.group = old;
        return false;
    }

    return true;
}

juce::StringArray RiffManager::getGroups() const
{
    juce::StringArray groups;

    // Spellings that differ in case count as one group, shown as the first jam in list order has
    // it.
    for (const auto& jam : jams)
        if (jam.group.isNotEmpty())
            groups.addIfNotAlreadyThere (jam.group, true);

    groups.sort (true);
    return groups;
}

template <typename Entry>
bool RiffManager::updateEntry (int index, const Entry& given)
{
    auto& list = listOf<Entry>();

    if (! isReadable<Entry>() || ! juce::isPositiveAndBelow (index, (int) list.size()))
        return false;

    auto& entry = list[(size_t) index];
    const auto old = entry;

    // Everything is taken over first and the fields that tie the entry to its name and folder are
    // put back after it. A field added to the entry later is therefore updated by default, unless
    // it is restored here as well.
    entry = given;
    entry.name = old.name;
    entry.storageId = old.storageId;
    entry.legacyFolder = old.legacyFolder;

    if constexpr (isJamEntry<Entry>)
        entry.group = old.group;

    // Loading hands this value to JamSaveTransaction::recover, so a caller that leaves it empty
    // must not erase it.
    if (given.audioGeneration.isEmpty())
        entry.audioGeneration = old.audioGeneration;

    if (! saveList<Entry>())
    {
        entry = old;
        return false;
    }

    return true;
}

bool RiffManager::updateJam (int index, const Jam& jam)
{
    const bool stored = updateEntry (index, jam);
    // Told after each stored update, even if the given fields equal the old ones.
    return toldJamsChanged (stored, stored);
}
bool RiffManager::updateRiff (int index, const Riff& riff)   { return updateEntry (index, riff); }

template <typename Entry>
bool RiffManager::setSelection (int index)
{
    if (! isReadable<Entry>())
        return false;

    auto& selected = selectionOf<Entry>();
    const auto old = selected;
    // An index outside the list clears the selection instead of failing, so -1 is the way to
    // select nothing.
    selected = juce::isPositiveAndBelow (index, (int) listOf<Entry>().size()) ? index : -1;

    if (! saveList<Entry>())
    {
        selected = old;
        return false;
    }

    return true;
}

bool RiffManager::setSelectedJam (int index)    { return setSelection<Jam> (index); }
bool RiffManager::setSelectedRiff (int index)   { return setSelection<Riff> (index); }

bool RiffManager::setLastLoadedJam (int index)
{
    if (! jamsReadable)
        return false;

    const auto oldId = lastLoadedId, oldName = lastLoadedName;
    // An invalid index gives no jam, which clears both the id and the name. Both are stored
    // because a jam without a storage id can be recognised only by its name, as renameJam does.
    const auto jam = getJam (index);
    lastLoadedId = jam ? jam->storageId : juce::String();
    lastLoadedName = jam ? jam->name : juce::String();

    // Id and name go back together, so that they keep describing the same jam.
    if (! saveJams())
    {
        lastLoadedId = oldId;
        lastLoadedName = oldName;
        return false;
    }

    return true;
}
