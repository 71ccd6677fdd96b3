/*
 * Turns JSON text into a list of songs in two passes and decides which of two songs comes first in
 * a path. The first pass builds the list from "songs" and notes where each id first stands. The
 * second goes through "paths" and writes difficulty, rank and band into those songs by index, so
 * the list must be complete before it starts. No state is kept between calls.
 */
#include "journal/SongCatalog.h"
#include "TonmarrBinaryData.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>
#include <unordered_map>

// The position is the level less one: difficultyBandIndex returns i + 1 for a match, so reordering
// the names renumbers the levels.
const char* const SongCatalog::bandNames[6] { "Starter", "Beginner", "Developing", "Intermediate", "Advanced", "Expert" };

namespace
{
    using Json = nlohmann::json;

    // Each key's position is also the index into a song's rank, difficulty and band arrays, so the
    // order has to follow SongPath.
    const char* const pathKeys[numSongPaths] { "riffs", "rhythm", "lead" };

    // A value as text: strings as they are, numbers as written; anything else
    // (or nothing) is empty.
    juce::String textOf (const Json& object, const char* key)
    {
        if (! object.is_object())
            return {};

        const auto it = object.find (key);

        if (it == object.end())
            return {};

        if (it->is_string())
            return juce::String::fromUTF8 (it->get_ref<const std::string&>().c_str());

        // A number counts as text so that ids match however they are written: a song with id 12 is
        // found by a songId of "12".
        if (it->is_number())
            return juce::String (it->dump());

        return {};
    }

    // A number cut toward zero and held to the int range; 0 when missing or
    // not a number.
    int integerOf (const Json& object, const char* key)
    {
        const auto it = object.find (key);

        if (it == object.end() || ! it->is_number())
            return 0;

        if (it->is_number_integer())
        {
            // Values above the int64 range exist only as unsigned and would turn negative if read
            // as int64_t, so they are capped first: 5000000000 gives 2147483647.
            if (it->is_number_unsigned())
                return (int) std::min (it->get<uint64_t>(), (uint64_t) std::numeric_limits<int>::max());

            return (int) juce::jlimit ((int64_t) std::numeric_limits<int>::min(),
                                       (int64_t) std::numeric_limits<int>::max(), it->get<int64_t>());
        }

        const auto value = std::trunc (it->get<double>());

        // The bounds are tested before the cast because converting a double outside the int range
        // is undefined. Within it, 3.9 gives 3 and -3.9 gives -3.
        if (! (value > (double) std::numeric_limits<int>::min()))
            return std::numeric_limits<int>::min();

        if (! (value < (double) std::numeric_limits<int>::max()))
            return std::numeric_limits<int>::max();

        return (int) value;
    }

    const Json* arrayAt (const Json& object, const char* key)
    {
        if (! object.is_object())
            return nullptr;

        const auto it = object.find (key);
        return it != object.end() && it->is_array() ? &*it : nullptr;
    }
}

std::vector<LearningSong> SongCatalog::readSongCatalog()
{
    return parseSongCatalog (TonmarrBinaryData::song_catalog_json, (size_t) TonmarrBinaryData::song_catalog_jsonSize);
}

std::vector<LearningSong> SongCatalog::parseSongCatalog (const char* bytes, size_t numBytes)
{
    std::vector<LearningSong> catalog;

    if (bytes == nullptr)
        return catalog;

    // With exceptions turned off, malformed text yields a discarded value, which is not an object,
    // so arrayAt returns null for it.
    const auto root = Json::parse (bytes, bytes + numBytes, nullptr, false);
    const auto* songs = arrayAt (root, "songs");

    if (root.is_discarded() || songs == nullptr)
        return catalog;

    std::unordered_map<std::string, size_t> firstWithId;

    for (const auto& element : *songs)
    {
        LearningSong song;
        song.id = textOf (element, "id");
        song.title = textOf (element, "title");
        song.artist = textOf (element, "artist");

        // Passing this check also proves that the element is an object, which the contains and at
        // calls below rely on.
        if (song.id.isEmpty() || song.title.isEmpty() || song.artist.isEmpty())
            continue;

        if (element.contains ("searchHints"))
        {
            const auto& hints = element.at ("searchHints");
            song.tabQuery = textOf (hints, "tabQuery");
            song.youtubePerformanceQuery = textOf (hints, "youtubePerformanceQuery");
        }

        // The index is taken before the push, so it is the song's own. emplace leaves an existing
        // id alone: of two songs with the same id both stay in the list, but path entries reach
        // only the first.
        firstWithId.emplace (song.id.toStdString(), catalog.size());
        catalog.push_back (std::move (song));
    }

    const auto paths = root.find ("paths");

    if (paths == root.end())
        return catalog;

    for (int p = 0; p < numSongPaths; ++p)
    {
        const auto* entries = arrayAt (*paths, pathKeys[p]);

        if (entries == nullptr)
            continue;

        for (const auto& entry : *entries)
        {
            if (! entry.is_object())
                continue;

            const auto found = firstWithId.find (textOf (entry, "songId").toStdString());

            if (found == firstWithId.end())
                continue;

            auto& song = catalog[found->second];
            song.relativeDifficulty[(size_t) p] = integerOf (entry, "relativeDifficulty");
            song.rank[(size_t) p] = integerOf (entry, "rank");
            song.difficultyBand[(size_t) p] = textOf (entry, "difficultyBand");
        }
    }

    return catalog;
}

int SongCatalog::difficultyBandIndex (const juce::String& band)
{
    for (int i = 0; i < 6; ++i)
        if (band == bandNames[i])
            return i + 1;

    return 0;
}

bool SongCatalog::compareForPath (SongPath path, const LearningSong& a, const LearningSong& b)
{
    const auto p = (size_t) path;

    // An entry read without a rank has 0 and so comes before rank 1.
    if (a.rank[p] != b.rank[p])
        return a.rank[p] < b.rank[p];

    if (a.relativeDifficulty[p] != b.relativeDifficulty[p])
        return a.relativeDifficulty[p] < b.relativeDifficulty[p];

    return (a.artist + a.title).toUpperCase().compare ((b.artist + b.title).toUpperCase()) < 0;
}
