#pragma once

#include <juce_core/juce_core.h>
#include <array>

// The catalog's three learning paths, in column order.
enum class SongPath { riffs = 0, rhythm = 1, lead = 2 };

constexpr int numSongPaths = 3;

// One song of the Song Explorer's catalog: what it is, how to search for it,
// and where it stands in each learning path (indexed by SongPath).
struct LearningSong
{
    juce::String id;        // the catalog id; practice and setlist songs keep it as catalogId
    juce::String title, artist;
    juce::String tuning;    // the catalog leaves it empty
    juce::String tabQuery, youtubePerformanceQuery;

    std::array<juce::String, numSongPaths> difficultyBand;
    std::array<int, numSongPaths> relativeDifficulty {};   // 0: not in that path
    std::array<int, numSongPaths> rank {};                 // 1 first; 0 when not given
};
