#pragma once

#include "sources/RiffManager.h"
#include <type_traits>

// How the jam library's two lists are written: the names of each list's
// file, tags and folders, an entry's attributes in both directions, and the
// check of a whole file before it is loaded. Reading is forgiving (numbers
// out of range are clamped, missing ones take the defaults of a new entry);
// the check refuses what would hide or mix up entries. RiffManager keeps the
// lists, their files and their media folders. Stateless.
class JamListFormat
{
public:
    using Jam = RiffManager::Jam;
    using Riff = RiffManager::Riff;

    template <typename Entry>
    static constexpr bool isJamEntry = std::is_same_v<Entry, Jam>;

    // Far deeper than the files' two levels, far shallower than what would
    // exhaust the parser's stack.
    static constexpr int maxElementDepth = 16;

    struct ListNames
    {
        const char* file;
        const char* rootTag;
        const char* childTag;
        const char* rootFolder;    // under a given root
        const char* cleanupLine;
    };

    template <typename Entry>
    static constexpr ListNames namesOf()
    {
        if constexpr (isJamEntry<Entry>)
            return { "jams.xml", "JAMS", "JAM", "Jams", "Jam media cleanup remains at: " };
        else
            return { "riffs.xml", "RIFFS", "RIFF", "Riffs", "Riff media cleanup remains at: " };
    }

    // The name of an entry's media folder: its storage id, else its legacy
    // folder, else its name as a safe folder name (empty when it has none).
    static juce::String folderKey (const juce::String& name, const juce::String& storageId, const juce::String& legacyFolder);

    template <typename Entry>
    static juce::String folderKey (const Entry& e)
    {
        return folderKey (e.name, e.storageId, e.legacyFolder);
    }

    // An integer attribute as a decimal number (a text without one reads as 0).
    static int readInt (const juce::XmlElement& e, const char* name, int fallback);

    // Every stored field of a JAM or RIFF element; hasA and hasB as the
    // attributes have them (the caller adds the parts its folder holds).
    static void readEntry (const juce::XmlElement& e, Jam& jam);
    static void readEntry (const juce::XmlElement& e, Riff& riff);
    static void writeEntry (juce::XmlElement& e, const Jam& jam);
    static void writeEntry (juce::XmlElement& e, const Riff& riff);

    // The beat and setup attributes of a JAM element.
    static void readSetup (const juce::XmlElement& e, Jam& jam);
    static void writeSetup (juce::XmlElement& e, const Jam& jam);

    // Accepts the children of that tag of a whole file before it is loaded.
    static bool validate (const juce::XmlElement& root, const juce::String& childTag);

private:
    JamListFormat() = delete;
};
