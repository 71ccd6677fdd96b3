#pragma once

#include "journal/LearningSong.h"
#include <vector>

// The catalog of songs to learn that is built into the program as JSON: its
// reader and the ordering of songs within a learning path.
//
// The reader takes what it knows and skips the rest: songs without an id, a
// title or an artist are dropped, path entries that name no kept song are
// ignored, and text that does not parse gives an empty catalog. Any thread.
class SongCatalog
{
public:
    // The embedded catalog, in resource order.
    static std::vector<LearningSong> readSongCatalog();

    // A catalog from UTF-8 JSON text.
    static std::vector<LearningSong> parseSongCatalog (const char* bytes, size_t numBytes);

    // "Starter" 1 ... "Expert" 6, matched exactly; anything else 0.
    static int difficultyBandIndex (const juce::String& band);

    // True when a comes before b in the path: by rank, then relative
    // difficulty, then artist and title ignoring case. Songs equal on all
    // three keep their catalog order under a stable sort.
    static bool compareForPath (SongPath path, const LearningSong& a, const LearningSong& b);

    static const char* const bandNames[6];

private:
    SongCatalog() = delete;
};
