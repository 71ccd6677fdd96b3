/*
 * Converts jam and riff entries to and from XML attributes and checks a whole list before it is
 * accepted. Templates hold the fields both kinds share, and the jam-only ones are compiled in by
 * isJamEntry. Reading is lenient: numbers out of range are clamped and values that are not finite
 * fall back to defaults, so it reports no error. Refusal is left to validate(), which checks the
 * entry count, beats, folder references and duplicates without building any entry.
 */
#include "sources/JamListFormat.h"
#include "app/LibraryXml.h"
#include "sources/BeatProject.h"

#include <charconv>
#include <cmath>
#include <unordered_set>

namespace
{
    using Jam = JamListFormat::Jam;
    using Riff = JamListFormat::Riff;

    //==============================================================================
    // Attribute reading: integers as decimal numbers (a text without one reads
    // as 0), booleans as integers, numbers that are not finite as the default.

    int readInt (const juce::XmlElement& e, const char* name, int fallback)
    {
        return JamListFormat::readInt (e, name, fallback);
    }

    bool readFlag (const juce::XmlElement& e, const char* name, bool fallback)
    {
        return readInt (e, name, fallback ? 1 : 0) != 0;
    }

    // Clamping comes after parsing, so barsA of 20 becomes 12, while text without a number reads
    // as 0 and becomes 1, not the default 4.
    int readClamped (const juce::XmlElement& e, const char* name, int fallback, int low, int high)
    {
        return juce::jlimit (low, high, readInt (e, name, fallback));
    }

    double readNumber (const juce::XmlElement& e, const char* name, double fallback)
    {
        const auto value = LibraryXml::readDouble (e, name, fallback);
        return std::isfinite (value) ? value : fallback;
    }

    // Checked again after narrowing: 1e39 is finite as a double but overflows a float.
    float readLevel (const juce::XmlElement& e, const char* name, float fallback)
    {
        const auto value = (float) readNumber (e, name, fallback);
        return std::isfinite (value) ? value : fallback;
    }

    // The shortest text that reads back as the same float.
    juce::String floatText (float value)
    {
        char buffer[32];
        // to_chars ignores the locale, so the decimal separator is always a point. It writes no
        // terminator, hence the explicit length below.
        const auto result = std::to_chars (buffer, buffer + sizeof (buffer), value);
        return juce::String (buffer, (size_t) (result.ptr - buffer));
    }

    template <typename Entry>
    void readPartFields (const juce::XmlElement& e, Entry& entry)
    {
        entry.barsA = readClamped (e, "barsA", 4, 1, 12);
        entry.barsB = readClamped (e, "barsB", 4, 1, 12);
        entry.styleA = readClamped (e, "styleA", 0, 0, 180);
        entry.styleB = readClamped (e, "styleB", 1, 0, 180);
        entry.audioGeneration = e.getStringAttribute ("audioGeneration");
    }

    void writeFolderAttributes (juce::XmlElement& e, const juce::String& storageId, const juce::String& legacyFolder)
    {
        // An empty value is left out, and a missing attribute reads back as an empty string, so
        // the round trip is the same.
        if (storageId.isNotEmpty())
            e.setAttribute ("storageId", storageId);

        if (legacyFolder.isNotEmpty())
            e.setAttribute ("legacyFolder", legacyFolder);
    }

    template <typename Entry>
    void writePartAttributes (juce::XmlElement& e, const Entry& entry)
    {
        e.setAttribute ("barsA", entry.barsA);
        e.setAttribute ("barsB", entry.barsB);
        e.setAttribute ("styleA", entry.styleA);
        e.setAttribute ("styleB", entry.styleB);
        e.setAttribute ("hasA", entry.hasA ? 1 : 0);
        e.setAttribute ("hasB", entry.hasB ? 1 : 0);
        e.setAttribute ("audioNameA", entry.audioNameA);
        e.setAttribute ("audioNameB", entry.audioNameB);

        if (entry.audioGeneration.isNotEmpty())
            e.setAttribute ("audioGeneration", entry.audioGeneration);
    }

    // Fields are read in an order that matters where one supplies another's default: drums has to
    // be set before drumsB.
    template <typename Entry>
    void readEntryFields (const juce::XmlElement& e, Entry& entry)
    {
        if constexpr (JamListFormat::isJamEntry<Entry>)
            JamListFormat::readSetup (e, entry);

        entry.name = e.getStringAttribute ("name").trim();
        entry.storageId = e.getStringAttribute ("storageId");
        entry.legacyFolder = e.getStringAttribute ("legacyFolder");

        if constexpr (JamListFormat::isJamEntry<Entry>)
            entry.group = e.getStringAttribute ("group").trim();

        readPartFields (e, entry);
        entry.hasA = readFlag (e, "hasA", false);
        entry.hasB = readFlag (e, "hasB", false);
        entry.audioNameA = e.getStringAttribute ("audioNameA");
        entry.audioNameB = e.getStringAttribute ("audioNameB");

        if constexpr (JamListFormat::isJamEntry<Entry>)
        {
            entry.preset = e.getStringAttribute ("preset");
            entry.playMode = readClamped (e, "playMode", 0, 0, 2);
            entry.drums = readFlag (e, "drums", true);
            // drumKit wins when present. An entry with only the sampledKit flag gets kit 1 when it
            // is set and 0 when it is not, and either number then passes through storedDrumKit().
            entry.drumKit = RiffManager::storedDrumKit (readInt (e, "drumKit", readFlag (e, "sampledKit", false) ? 1 : 0));
            // An entry without drumsB uses part A's choice for both parts.
            entry.drumsB = readFlag (e, "drumsB", entry.drums);
            entry.sectionB = readFlag (e, "sectionB", true);
            entry.looping = readFlag (e, "looping", true);
            entry.loopDb = readLevel (e, "loopDb", -8.0f);
            entry.drumDb = readLevel (e, "drumDb", -10.0f);
            entry.armA = readFlag (e, "armA", true);
            entry.armB = readFlag (e, "armB", false);
            entry.countIn = readClamped (e, "countIn", 0, 0, 2);
            entry.active = readClamped (e, "active", 0, 0, 1);
        }
    }
}

//==============================================================================
juce::String JamListFormat::folderKey (const juce::String& name, const juce::String& storageId, const juce::String& legacyFolder)
{
    // The first non-empty of storage id, legacy folder and sanitised name identifies the entry.
    // validate() compares these keys to find two entries that would share one.
    if (storageId.isNotEmpty())
        return storageId;

    if (legacyFolder.isNotEmpty())
        return legacyFolder;

    return RiffManager::safeFolderName (name);
}

int JamListFormat::readInt (const juce::XmlElement& e, const char* name, int fallback)
{
    return LibraryXml::readInt (e, name, fallback);
}

void JamListFormat::readEntry (const juce::XmlElement& e, Jam& jam)     { readEntryFields (e, jam); }
void JamListFormat::readEntry (const juce::XmlElement& e, Riff& riff)   { readEntryFields (e, riff); }

void JamListFormat::writeEntry (juce::XmlElement& e, const Jam& jam)
{
    e.setAttribute ("name", jam.name);
    writeFolderAttributes (e, jam.storageId, jam.legacyFolder);

    if (jam.group.isNotEmpty())
        e.setAttribute ("group", jam.group);

    e.setAttribute ("preset", jam.preset);
    writePartAttributes (e, jam);
    e.setAttribute ("playMode", jam.playMode);
    e.setAttribute ("drums", jam.drums ? 1 : 0);
    // Derived from drumKit, so a reader that knows only the flag still learns whether a kit is
    // chosen: kit 3 writes sampledKit 1 and drumKit 3.
    e.setAttribute ("sampledKit", jam.drumKit > 0 ? 1 : 0);
    e.setAttribute ("drumKit", jam.drumKit);
    e.setAttribute ("drumsB", jam.drumsB ? 1 : 0);
    e.setAttribute ("sectionB", jam.sectionB ? 1 : 0);
    e.setAttribute ("looping", jam.looping ? 1 : 0);
    // Written as text from the float itself; widened to a double, a value such as 0.1 would gain
    // stray digits.
    e.setAttribute ("loopDb", floatText (jam.loopDb));
    e.setAttribute ("drumDb", floatText (jam.drumDb));
    e.setAttribute ("armA", jam.armA ? 1 : 0);
    e.setAttribute ("armB", jam.armB ? 1 : 0);
    e.setAttribute ("countIn", jam.countIn);
    e.setAttribute ("active", jam.active);
    writeSetup (e, jam);
}

void JamListFormat::writeEntry (juce::XmlElement& e, const Riff& riff)
{
    e.setAttribute ("name", riff.name);
    writeFolderAttributes (e, riff.storageId, riff.legacyFolder);
    writePartAttributes (e, riff);
}

void JamListFormat::writeSetup (juce::XmlElement& e, const Jam& jam)
{
    // Beats are written before the hasSetup test because a jam can carry them without a stored
    // setup.
    if (jam.beatA.isNotEmpty())
        e.setAttribute ("beatA", jam.beatA);

    if (jam.beatB.isNotEmpty())
        e.setAttribute ("beatB", jam.beatB);

    // Leaving out setupVersion is what makes readSetup() report hasSetup as false; the other setup
    // fields then take their defaults.
    if (! jam.hasSetup)
        return;

    e.setAttribute ("setupVersion", 1);
    e.setAttribute ("bpm", jam.bpm);
    e.setAttribute ("numerator", jam.numerator);
    e.setAttribute ("denominator", jam.denominator);
    e.setAttribute ("fills", jam.fills ? 1 : 0);
    e.setAttribute ("sceneA", jam.sceneA);
    e.setAttribute ("sceneB", jam.sceneB);
    e.setAttribute ("loopMode", jam.loopFree ? "free" : "sync");
    e.setAttribute ("recEnds", jam.recEndsDub ? "dub" : "play");
    e.setAttribute ("partNames", jam.partNames[0] + ";" + jam.partNames[1]);
    e.setAttribute ("leadIn", jam.leadIn ? 1 : 0);
}

void JamListFormat::readSetup (const juce::XmlElement& e, Jam& jam)
{
    jam.beatA = e.getStringAttribute ("beatA");
    jam.beatB = e.getStringAttribute ("beatB");
    jam.hasSetup = readInt (e, "setupVersion", 0) > 0;
    // Runs for jams without a setup too, so every field here ends up with a usable value: 120 bpm
    // when the attribute is missing or not finite, otherwise held to 40 to 300.
    jam.bpm = juce::jlimit (40.0, 300.0, readNumber (e, "bpm", 120.0));
    jam.numerator = readClamped (e, "numerator", 4, 1, 12);
    // Only 4 and 8 are accepted; a denominator of 16 becomes 4 rather than being clamped to 8.
    jam.denominator = readInt (e, "denominator", 4) == 8 ? 8 : 4;
    jam.fills = LibraryXml::readBool (e, "fills", true);

    // The default depends on the setup: a missing scene means 0 in a jam that has one and -1 in a
    // jam that has none. A stored -1 is kept either way.
    const int noScene = jam.hasSetup ? 0 : -1;
    jam.sceneA = readClamped (e, "sceneA", noScene, -1, 3);
    jam.sceneB = readClamped (e, "sceneB", noScene, -1, 3);
    jam.loopFree = e.getStringAttribute ("loopMode") == "free";
    jam.recEndsDub = e.getStringAttribute ("recEnds") == "dub";

    jam.partNames = { "Verse", "Chorus" };
    size_t next = 0;

    // Blank pieces are skipped without using up a slot and surplus ones are dropped. "Intro" alone
    // gives Intro and Chorus; "Intro;;Bridge" gives Intro and Bridge.
    for (const auto& piece : juce::StringArray::fromTokens (e.getStringAttribute ("partNames"), ";", {}))
        if (piece.trim().isNotEmpty() && next < jam.partNames.size())
            jam.partNames[next++] = piece;

    jam.leadIn = readFlag (e, "leadIn", true);
}

bool JamListFormat::validate (const juce::XmlElement& rootElement, const juce::String& childTag)
{
    std::unordered_set<std::string> names, keys;
    int count = 0;

    for (auto* e : rootElement.getChildWithTagNameIterator (childTag))
    {
        // Counts nameless entries as well, and stops at the first one over the limit before
        // parsing its beats.
        if (++count > RiffManager::maxEntries)
            return false;

        for (auto* attribute : { "beatA", "beatB" })
        {
            const auto beat = e->getStringAttribute (attribute);
            BeatProject project;

            // readBeatProject() returns a non-empty text for a beat it can't read. One such beat
            // refuses the whole list, even in an entry without a name.
            if (beat.isNotEmpty() && readBeatProject (beat, project).isNotEmpty())
                return false;
        }

        const auto name = e->getStringAttribute ("name").trim();

        // Nameless entries are passed over, not refused, so their folder fields go unchecked.
        if (name.isEmpty())
            continue;

        const auto storageId = e->getStringAttribute ("storageId");
        const auto legacyFolder = e->getStringAttribute ("legacyFolder");

        // An entry may name its folder in one way only. With a storage id, the id must be valid
        // and legacyFolder empty; without one, a legacyFolder must already equal its own sanitised
        // form, so any text that safeFolderName() would alter is refused.
        if (storageId.isEmpty() ? (legacyFolder.isNotEmpty() && legacyFolder != RiffManager::safeFolderName (legacyFolder))
                                : (! RiffManager::isEntryId (storageId) || legacyFolder.isNotEmpty()))
            return false;

        const auto key = folderKey (name, storageId, legacyFolder);

        // Lower case makes "Blues" and "blues" duplicates, as they would be on a file system that
        // ignores case. Keys are compared separately because entries with different names can
        // still resolve to the same key, for instance when one's legacyFolder equals the other's
        // sanitised name.
        if (key.isEmpty()
             || ! names.insert (name.toLowerCase().toStdString()).second
             || ! keys.insert (key.toLowerCase().toStdString()).second)
            return false;
    }

    return true;
}
