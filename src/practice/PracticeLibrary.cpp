/*
 * Keeps the practice songs in memory and in one XML file, and matches them with the shared
 * setlists. Loading checks the whole document before it replaces anything in memory, and a failed
 * read leaves readError set, which makes save() refuse to touch the file. Saving applies matching
 * limits and writes only when the generated text differs from savedText. syncWithSetlists() runs
 * the one-time migration first if it is still due, then copies the setlists' song details over the
 * library's by song id. Neither step saves the library itself.
 */
#include "practice/PracticeLibrary.h"
#include "app/LibraryXml.h"
#include "app/ProfileStore.h"
#include "app/SaveRefusals.h"
#include "platform/PosixIo.h"
#include "platform/SafeFile.h"
#include "platform/SafeXml.h"
#include "tools/SetlistManager.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace
{
    // Far deeper than the format's three levels, far shallower than what
    // would exhaust the parser's stack.
    constexpr int maxElementDepth = 32;

    // Tag names match in any letter case, on reading and in validate() alike.
    bool isTag (const juce::XmlElement& e, const char* name)
    {
        return e.getTagName().equalsIgnoreCase (name);
    }

    bool isFiniteAttribute (const juce::XmlElement& e, const char* name, double fallback)
    {
        return std::isfinite (LibraryXml::readDouble (e, name, fallback));
    }

    // The song attributes that validate() requires to be finite; checkBeforeSave() tests the same
    // seven values as members. A new floating-point attribute belongs in both places.
    const char* const songNumbers[] = { "speed", "position", "loopA", "loopB", "practicedSeconds", "viewZoom", "viewStart" };

    // These defaults repeat the ones readSong() uses, so that both look at the same value for each
    // attribute.
    double songNumberDefault (const char* name)
    {
        return juce::String (name) == "speed" || juce::String (name) == "viewZoom" ? 1.0 : 0.0;
    }

    SongSection readSection (const juce::XmlElement& e)
    {
        SongSection section;
        section.name = e.getStringAttribute ("name", "Section");
        section.start = juce::jmax (0.0, LibraryXml::readDouble (e, "start", 0.0));
        section.scene = juce::jlimit (-1, 3, LibraryXml::readInt (e, "scene", -1));
        return section;
    }

    // Turns one Song element into a song, pulling values into range instead of refusing them. The
    // loops iterator points into the list validate() has parsed and moves on by one for each
    // WebLoop, so both must visit these elements in the same order.
    PracticeSong readSong (const juce::XmlElement& e, std::vector<WebLoop>::const_iterator& loops)
    {
        PracticeSong song;

        // Without the attribute the song keeps the new id its constructor made.
        if (e.hasAttribute ("id"))
            song.id = e.getStringAttribute ("id");

        song.title = e.getStringAttribute ("title", "Untitled song");
        song.artist = e.getStringAttribute ("artist");
        song.setlist = e.getStringAttribute ("setlist");
        song.preset = e.getStringAttribute ("preset");
        song.audio = e.getStringAttribute ("audio");
        song.pdf = e.getStringAttribute ("pdf");
        song.youtubeUrl = e.getStringAttribute ("youtubeUrl");
        song.tabUrl = e.getStringAttribute ("tabUrl");
        song.notes = e.getStringAttribute ("notes");
        song.sourceEntry = e.getStringAttribute ("sourceEntry");
        song.tuning = e.getStringAttribute ("tuning");
        song.catalogId = e.getStringAttribute ("catalogId");

        const auto rawStatus = LibraryXml::readInt (e, "status", 0);
        song.status = juce::jlimit (0, 2, rawStatus);
        // A song without a rating gets one from its status, read before clamping: 1 gives 3, 2 or
        // more gives 5, anything else 0. A stored status of 7 thus becomes status 2 with rating 5.
        song.rating = e.hasAttribute ("rating") ? juce::jlimit (0, 5, LibraryXml::readInt (e, "rating", 0))
                                                : (rawStatus == 1 ? 3 : rawStatus >= 2 ? 5 : 0);
        song.key = juce::jlimit (-12, 12, LibraryXml::readInt (e, "key", 0));
        song.favorite = LibraryXml::readBool (e, "favorite", false);
        song.looping = LibraryXml::readBool (e, "looping", false);
        song.speed = juce::jlimit (0.5, 1.5, LibraryXml::readDouble (e, "speed", 1.0));
        song.position = juce::jmax (0.0, LibraryXml::readDouble (e, "position", 0.0));
        song.loopA = juce::jmax (0.0, LibraryXml::readDouble (e, "loopA", 0.0));
        // The loop's end never lies before its start: A at 12 and B at 5 load as 12 and 12.
        song.loopB = juce::jmax (song.loopA, LibraryXml::readDouble (e, "loopB", 0.0));
        song.practicedSeconds = juce::jmax (0.0, LibraryXml::readDouble (e, "practicedSeconds", 0.0));
        song.viewZoom = juce::jlimit (1.0, 64.0, LibraryXml::readDouble (e, "viewZoom", 1.0));
        song.viewStart = juce::jmax (0.0, LibraryXml::readDouble (e, "viewStart", 0.0));

        for (auto* child : e.getChildIterator())
        {
            if (isTag (*child, "Setlist"))
                song.setlists.addIfNotAlreadyThere (child->getStringAttribute ("name"));
            else if (isTag (*child, "Section"))
                song.sections.push_back (readSection (*child));
            else if (isTag (*child, "WebLoop"))
                song.webLoops.push_back (*loops++);
        }

        // Sections are put in order of start time; those with equal starts keep their order in the
        // file.
        std::stable_sort (song.sections.begin(), song.sections.end(),
                          [] (const SongSection& a, const SongSection& b) { return a.start < b.start; });
        return song;
    }

    // Attribute and element names must stay in step with readSong(), which falls back to a default
    // for a name it does not find.
    void writeSong (juce::XmlElement& parent, const PracticeSong& song)
    {
        auto* e = parent.createNewChildElement ("Song");
        e->setAttribute ("id", song.id);
        e->setAttribute ("title", song.title);
        e->setAttribute ("artist", song.artist);
        e->setAttribute ("setlist", song.setlist);
        e->setAttribute ("preset", song.preset);
        e->setAttribute ("audio", song.audio);
        e->setAttribute ("pdf", song.pdf);
        e->setAttribute ("youtubeUrl", song.youtubeUrl);
        e->setAttribute ("tabUrl", song.tabUrl);
        e->setAttribute ("notes", song.notes);
        e->setAttribute ("sourceEntry", song.sourceEntry);
        e->setAttribute ("tuning", song.tuning);
        e->setAttribute ("catalogId", song.catalogId);
        e->setAttribute ("status", song.status);
        e->setAttribute ("key", song.key);
        e->setAttribute ("rating", song.rating);
        e->setAttribute ("favorite", song.favorite ? 1 : 0);
        e->setAttribute ("speed", formatShortestNumber (song.speed));
        e->setAttribute ("position", formatShortestNumber (song.position));
        e->setAttribute ("loopA", formatShortestNumber (song.loopA));
        e->setAttribute ("loopB", formatShortestNumber (song.loopB));
        e->setAttribute ("looping", song.looping ? 1 : 0);
        e->setAttribute ("practicedSeconds", formatShortestNumber (song.practicedSeconds));
        e->setAttribute ("viewZoom", formatShortestNumber (song.viewZoom));
        e->setAttribute ("viewStart", formatShortestNumber (song.viewStart));

        for (const auto& name : song.setlists)
            e->createNewChildElement ("Setlist")->setAttribute ("name", name);

        // Each web loop is stored as JSON text inside its element, the form validate() parses
        // again on loading.
        for (const auto& loop : song.webLoops)
            e->createNewChildElement ("WebLoop")->addTextElement (webLoopToJsonText (loop, false));

        for (const auto& section : song.sections)
        {
            auto* s = e->createNewChildElement ("Section");
            s->setAttribute ("name", section.name);
            s->setAttribute ("start", formatShortestNumber (section.start));
            s->setAttribute ("scene", section.scene);
        }
    }
}

//==============================================================================
PracticeSong::PracticeSong() : id (SetlistManager::createSongId()) {}

PracticeLibrary::PracticeLibrary (const juce::File& libraryFile) : file (libraryFile)
{
    load();
}

juce::File PracticeLibrary::getActiveFile()
{
    return ProfileStore::getActiveProfileFolder().getChildFile ("practice.xml");
}

// savedText is generated from the loaded state, not taken from the file's bytes, so a file that is
// merely formatted differently does not count as changed. With no file it is empty, which differs
// from any generated text, so even an empty library is written at the first save.
void PracticeLibrary::load()
{
    readFile();

    // A missing file is written at the first save.
    savedText = file.existsAsFile() ? toXml()->toString() : juce::String();
}

// A missing file is a valid empty library and clears readError. A file that cannot be read or is
// too large only sets readError and leaves the songs in memory as they were.
void PracticeLibrary::readFile()
{
    if (! file.exists())
    {
        songs.clear();
        recent.clear();
        readError.clear();
        selected.clear();
        sidebarScale = 1.0;
        sharedListsMigrated = false;
        return;
    }

    juce::MemoryBlock data;
    const auto result = PosixIo::readRegularFile (file, (size_t) maxFileBytes, data);

    if (result == PosixIo::ReadResult::tooLarge)
        readError = tooLargeMessage;
    else if (result != PosixIo::ReadResult::ok)
        readError = unreadableMessage;
    else
        loadFromData (data.getData(), data.getSize());
}

// Everything is reset before loading because a failed read replaces nothing, and the previous
// songs would otherwise stay. Listeners are told last, when the new state is in place, and also
// when the read failed.
void PracticeLibrary::reload()
{
    songs.clear();
    recent.clear();
    selected.clear();
    readError.clear();
    saveError.clear();
    listCollapsed = false;
    sidebarScale = 1.0;
    sharedListsMigrated = false;
    changed = false;
    load();
    listeners.call ([] (Listener& l) { l.libraryReloaded(); });
}

// All checks come before the first member is changed, so refused data leaves the current songs
// alone and only sets readError.
void PracticeLibrary::loadFromData (const void* data, size_t numBytes)
{
    if (numBytes > (size_t) maxFileBytes)
    {
        readError = tooLargeMessage;
        return;
    }

    const auto root = SafeXml::parse (data, numBytes, maxFileBytes, nullptr, maxElementDepth);

    // A file without a version counts as version 1. One with a higher version than this code knows
    // is refused as a whole, and the readError then keeps save() from overwriting it.
    if (root == nullptr || ! isTag (*root, "PracticeLibrary") || LibraryXml::readInt (*root, "version", 1) > formatVersion)
    {
        readError = unreadableMessage;
        return;
    }

    std::vector<WebLoop> loops;
    const auto problem = validate (*root, loops);

    if (problem.isNotEmpty())
    {
        readError = problem;
        return;
    }

    songs.clear();
    recent.clear();
    readError.clear();
    selected = root->getStringAttribute ("selected");
    sharedListsMigrated = LibraryXml::readBool (*root, "sharedListsMigrated", false);
    listCollapsed = LibraryXml::readBool (*root, "listCollapsed", false);
    sidebarScale = juce::jlimit (0.85, 1.5, LibraryXml::readDouble (*root, "sidebarScale", 1.0));

    // Runs through the parsed loops across all songs; readSong() advances it, so it must not be
    // reset between songs.
    auto nextLoop = std::as_const (loops).begin();

    for (auto* child : root->getChildIterator())
    {
        if (isTag (*child, "Recent"))
        {
            const auto id = child->getStringAttribute ("id");

            if (id.isNotEmpty())
                recent.addIfNotAlreadyThere (id);
        }
        else if (isTag (*child, "Song"))
        {
            songs.push_back (readSong (*child, nextLoop));
        }
    }

    // The range is clipped to the array, so a list shorter than maxRecent stays whole.
    recent.removeRange (maxRecent, recent.size());
}

// Returns the message for the first problem found, or an empty string. On the way it collects the
// parsed web loops in document order for readSong(), so that each is parsed once.
juce::String PracticeLibrary::validate (const juce::XmlElement& root, std::vector<WebLoop>& loops) const
{
    if (! isFiniteAttribute (root, "sidebarScale", 1.0))
        return invalidValuesMessage;

    // Loops and sections share one count over the whole library, not one per song.
    int numSongs = 0, numLoopsAndSections = 0;
    std::unordered_set<juce::String> ids;

    for (auto* song : root.getChildIterator())
    {
        if (! isTag (*song, "Song"))
            continue;

        if (++numSongs > maxSongs)
            return tooManySongsMessage;

        // The clamping in readSong() is not enough here: jmax lets infinity through and jlimit
        // lets a NaN through.
        for (auto* name : songNumbers)
            if (! isFiniteAttribute (*song, name, songNumberDefault (name)))
                return invalidValuesMessage;

        // A missing id is given a new one; an empty or repeated one would
        // tie the song to another in the setlists, recents and journal.
        if (song->hasAttribute ("id") && ! ids.insert (song->getStringAttribute ("id")).second)
            return invalidValuesMessage;

        // The set accepts the first empty id like any other, so emptiness needs its own test.
        if (song->hasAttribute ("id") && song->getStringAttribute ("id").isEmpty())
            return invalidValuesMessage;

        for (auto* child : song->getChildIterator())
        {
            if (isTag (*child, "WebLoop"))
            {
                WebLoop loop;
                juce::String error;

                // The count is tested first, so a loop beyond the limit is not parsed at all.
                if (++numLoopsAndSections > maxLoopsAndSections || ! parseWebLoopJson (child->getAllSubText(), loop, error))
                    return invalidWebLoopsMessage;

                loops.push_back (std::move (loop));
            }
            else if (isTag (*child, "Section"))
            {
                if (++numLoopsAndSections > maxLoopsAndSections || ! isFiniteAttribute (*child, "start", 0.0))
                    return invalidSectionsMessage;
            }
        }
    }

    return {};
}

//==============================================================================
juce::String PracticeLibrary::checkBeforeSave() const
{
    // Applies the limits of validate() to the songs in memory, so that a library which passes is
    // not refused for them at the next load. A limit changed in one must be changed in the other.
    if ((int) songs.size() > maxSongs)
        return tooManySongsMessage;

    if (! std::isfinite (sidebarScale))
        return invalidValuesMessage;

    std::unordered_set<juce::String> ids;
    size_t numLoopsAndSections = 0;

    for (const auto& song : songs)
    {
        for (auto value : { song.speed, song.position, song.loopA, song.loopB,
                            song.practicedSeconds, song.viewZoom, song.viewStart })
            if (! std::isfinite (value))
                return invalidValuesMessage;

        if (song.id.isEmpty() || ! ids.insert (song.id).second)
            return invalidValuesMessage;

        numLoopsAndSections += song.webLoops.size() + song.sections.size();

        if (numLoopsAndSections > (size_t) maxLoopsAndSections)
            return invalidSectionsMessage;

        for (const auto& section : song.sections)
            if (! std::isfinite (section.start))
                return invalidSectionsMessage;

        // One loop that cannot be parsed again would make the next load refuse the whole file, so
        // it stops the save instead.
        for (const auto& loop : song.webLoops)
            if (! isReReadable (loop))
                return invalidWebLoopsMessage;
    }

    return {};
}

// The same state must always give the same text, since save() and load() compare this output to
// detect changes. Songs keep their order in the list.
std::unique_ptr<juce::XmlElement> PracticeLibrary::toXml() const
{
    auto root = std::make_unique<juce::XmlElement> ("PracticeLibrary");
    root->setAttribute ("version", formatVersion);
    root->setAttribute ("sharedListsMigrated", sharedListsMigrated ? 1 : 0);
    root->setAttribute ("selected", selected);
    root->setAttribute ("listCollapsed", listCollapsed ? 1 : 0);
    root->setAttribute ("sidebarScale", formatShortestNumber (juce::jlimit (0.85, 1.5, sidebarScale)));

    for (int i = 0; i < juce::jmin (maxRecent, recent.size()); ++i)
        root->createNewChildElement ("Recent")->setAttribute ("id", recent[i]);

    for (const auto& song : songs)
        writeSong (*root, song);

    return root;
}

// Returns true when the file holds the current state, even if nothing had to be written. On
// failure saveError holds the reason and the changed flag stays as it was.
bool PracticeLibrary::save()
{
    if (readError.isNotEmpty())
    {
        // Only a change that would be lost is worth telling.
        if (toXml()->toString() != savedText)
            SaveRefusals::report (file);

        saveError = readError;
        return false;
    }

    saveError = checkBeforeSave();

    if (saveError.isNotEmpty())
        return false;

    // What the file holds already is not written again.
    const auto text = toXml()->toString();

    if (text != savedText)
    {
        // The size is counted in UTF-8 bytes because the limit on reading is in bytes too; a
        // larger file could be written but not loaded again.
        saveError = (juce::int64) text.getNumBytesAsUTF8() > maxFileBytes ? juce::String (tooLargeMessage)
                                                                           : SafeFile::writeText (file, text);

        if (saveError.isNotEmpty())
            return false;

        // Set only after a successful write, so a failed one is tried again at the next save.
        savedText = text;
    }

    changed = false;
    return true;
}

// Drops the songs only; selected and recent keep their ids.
void PracticeLibrary::clear()
{
    songs.clear();
}

// Removing the id before inserting it moves a known song to the front instead of listing it twice:
// a, b, c becomes c, a, b when c is marked.
void PracticeLibrary::markRecent (const PracticeSong& song)
{
    if (song.id.isEmpty())
        return;

    recent.removeString (song.id);
    recent.insert (0, song.id);
    recent.removeRange (maxRecent, recent.size());
}

// Returns how many songs were changed, 0 when both names are equal. The local count hides the
// member flag of the same name, which is not set here.
int PracticeLibrary::renamePreset (const juce::String& oldName, const juce::String& newName)
{
    int changed = 0;

    for (auto& song : songs)
    {
        if (song.preset == oldName && oldName != newName)
        {
            song.preset = newName;
            ++changed;
        }
    }

    return changed;
}

// The pointer leads into the song list, so do not keep it while songs are added or removed. Null
// when no song has the id.
PracticeSong* PracticeLibrary::findSong (const juce::String& id)
{
    for (auto& song : songs)
        if (song.id == id)
            return &song;

    return nullptr;
}

const PracticeSong* PracticeLibrary::findSong (const juce::String& id) const
{
    // The cast is harmless because the other overload changes nothing.
    return const_cast<PracticeLibrary*> (this)->findSong (id);
}

//==============================================================================
void PracticeLibrary::migrateToSharedSetlists (SetlistManager& setlists)
{
    // Both backups must exist before any id or setlist changes. If either fails, readError is set,
    // which ends the sync and blocks save().
    if (! SetlistManager::backupBeforeSharedLists (setlists.getStoreFile()))
    {
        readError = setlistBackupMessage;
        return;
    }

    // An existing backup is the oldest state and is never replaced.
    const auto backup = file.getSiblingFile (file.getFileNameWithoutExtension() + ".before-shared-lists.xml");

    if (file.existsAsFile() && ! backup.exists())
    {
        juce::MemoryBlock bytes;

        if (PosixIo::readRegularFile (file, (size_t) maxFileBytes, bytes) != PosixIo::ReadResult::ok
             || SafeFile::write (backup, bytes.getData(), bytes.getSize()).isNotEmpty())
        {
            readError = practiceBackupMessage;
            return;
        }
    }

    // Practice songs take the id of the setlist songs they were copied into;
    // of several matches the last one in setlist order wins.
    using Key = std::tuple<juce::String, juce::String, juce::String>;
    // Setlist ids grouped by exact title, artist and preset, with a count of the practice songs
    // that hold each id. The counts keep two songs from ending up with one id.
    std::map<Key, juce::StringArray> setlistIds;
    std::unordered_map<juce::String, int> practiceIds;

    for (int i = 0; i < setlists.getNumSetlists(); ++i)
        for (const auto& s : setlists.getSetlist (i)->songs)
            setlistIds[{ s.name, s.band, s.preset }].add (s.id);

    for (const auto& song : songs)
        ++practiceIds[song.id];

    for (auto& song : songs)
    {
        const auto found = setlistIds.find ({ song.title, song.artist, song.preset });

        if (found == setlistIds.end())
            continue;

        for (const auto& id : found->second)
        {
            // Skips an id held by another practice song. If two equal songs match s1 and s2, the
            // first takes s1, then s2, which frees s1; the second takes s1 and finds s2 held.
            if (practiceIds[id] - (song.id == id ? 1 : 0) > 0)
                continue;

            // The selection has to follow before song.id is overwritten, or the old id could no
            // longer be compared.
            if (selected == song.id)
                selected = id;

            --practiceIds[song.id];
            ++practiceIds[id];
            song.id = id;
        }
    }

    // Each old setlist text becomes membership of the shared setlist of that
    // name; a setlist is written once with all its new songs.
    std::map<int, juce::Array<SetlistManager::Song>> additions;

    for (const auto& song : songs)
    {
        // The whole trimmed text is taken as one setlist name, commas included.
        const auto name = song.setlist.trim();

        if (name.isEmpty())
            continue;

        auto index = setlists.indexOfSetlist (name);

        if (index < 0)
            index = setlists.addSetlist (name);

        if (index >= 0)
            additions[index].add ({ song.artist, song.title, song.preset, song.id, song.tuning, song.catalogId });
    }

    for (auto& [index, added] : additions)
    {
        auto list = setlists.getSetlist (index)->songs;

        for (const auto& s : added)
        {
            // The list grows as songs are added, so this also catches an id that appears twice
            // among the additions.
            bool held = false;

            for (const auto& existing : list)
                held = held || existing.id == s.id;

            if (! held)
                list.add (s);
        }

        setlists.setSongs (index, list);
    }

    // Set in memory only; it reaches the file with the library's next save.
    sharedListsMigrated = true;
    setlists.save();
}

void PracticeLibrary::syncWithSetlists (SetlistManager& setlists)
{
    if (readError.isNotEmpty())
        return;

    // Migration must come first, because it reads the old setlist text that the last loop below
    // overwrites.
    if (! sharedListsMigrated)
    {
        migrateToSharedSetlists (setlists);

        if (readError.isNotEmpty())
            return;
    }

    // Positions rather than pointers, since adding songs can move the existing ones in memory.
    std::unordered_map<juce::String, size_t> indexOfId;
    std::unordered_map<juce::String, juce::StringArray> namesOfId;

    for (size_t i = 0; i < songs.size(); ++i)
        indexOfId.emplace (songs[i].id, i);

    for (int i = 0; i < setlists.getNumSetlists(); ++i)
    {
        const auto* list = setlists.getSetlist (i);

        for (const auto& s : list->songs)
        {
            // An entry without an id cannot be shared with a song.
            if (s.id.isEmpty())
                continue;

            namesOfId[s.id].addIfNotAlreadyThere (list->name);
            auto found = indexOfId.find (s.id);

            if (found == indexOfId.end())
            {
                // The library stays within what it can save.
                if ((int) songs.size() >= maxSongs)
                    continue;

                PracticeSong song;
                song.id = s.id;
                songs.push_back (std::move (song));
                found = indexOfId.emplace (s.id, songs.size() - 1).first;
            }

            // The setlists decide these five fields; notes, loops, rating and the rest stay the
            // library's own. If entries with one id differ, the last in setlist order wins.
            auto& song = songs[found->second];
            song.title = s.name;
            song.artist = s.band;
            song.preset = s.preset;
            song.tuning = s.tuning;
            song.catalogId = s.catalogId;
        }
    }

    // Membership is rebuilt from scratch. A song in lists A and B gets the text "A, B"; one in no
    // list any more stays in the library with both fields empty.
    for (auto& song : songs)
    {
        const auto names = namesOfId.find (song.id);
        song.setlists = names != namesOfId.end() ? names->second : juce::StringArray();
        song.setlist = song.setlists.joinIntoString (", ");
    }
}

// Gives "Title - Artist", or the title alone without a dangling dash when there is no artist.
juce::String getSongLabel (const PracticeSong& song)
{
    return song.artist.isNotEmpty() ? song.title + " - " + song.artist : song.title;
}
