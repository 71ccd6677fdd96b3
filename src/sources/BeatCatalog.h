#pragma once

#include <juce_core/juce_core.h>
#include <array>
#include <cstdint>

// The built-in drum styles of the jam looper: 181 styles named by a style id
// 0 to 180 (what jams store; menus use id + 1). 160 genre beats (eight genres,
// ten verse and ten chorus grooves each), 20 common beats and style 8, the
// metronome, which has no pattern.
//
// Each beat is written as 16-character text rows, one character per sixteenth
// of a 4/4 bar, and parsed once at start-up into step tables. Those tables
// never change afterwards, so the audio thread reads commonBeat() and
// genreBeat() without locks; they are plain index computations. The name
// lists are built on first use and meant for the message thread.
namespace BeatCatalog
{
    //==============================================================================
    // Levels are 0 silent, 1 ghost, 2 normal, 3 accent.
    struct DrumStep
    {
        enum CymbalKind : uint8_t { none = 0, closed = 1, open = 2, crash = 3 };

        uint8_t kick = 0;
        uint8_t snare = 0;
        uint8_t tom = 0;           // high (rack) tom, fill bars only
        uint8_t floorTom = 0;      // fill bars only
        uint8_t cymbalLevel = 0;
        uint8_t cymbalKind = none; // closed is the ride when the beat's ride flag is set
    };

    using DrumBar = std::array<DrumStep, 16>;

    // One parsed beat. The second groove variant is all zero when the beat
    // has one.
    struct Pattern
    {
        std::array<DrumBar, 2> groove {};
        int32_t variantCount = 1;
        DrumBar fill {};
        bool ride = false;
        bool shuffle = false;
        bool hasOpenHat = false;
    };

    // The written form of one beat. A groove row may hold two variants
    // separated by "|"; fill rows hold one.
    struct BeatRow
    {
        const char* grooveKick;
        const char* grooveSnare;
        const char* grooveCymbal;
        const char* fillKick;
        const char* fillSnare;
        const char* fillToms;
        const char* fillCymbal;
        bool ride;
        bool shuffle;
    };

    inline constexpr int numGenres = 8;
    inline constexpr int numGenreBeats = 160;
    inline constexpr int numCommonBeats = 20;
    inline constexpr int numStyles = 181;
    inline constexpr int metronomeStyle = 8;

    // Common 1-10 Verse, then Common 1-10 Chorus.
    extern const BeatRow commonRows[numCommonBeats];
    // By genre number: index genre x 20 + (chorus ? 10 : 0) + number - 1.
    extern const BeatRow genreRows[numGenreBeats];

    struct GenreBeatId
    {
        int32_t styleId;
        int32_t genre;
        uint8_t chorus;
        int32_t number;
    };

    // Menu order: Rock, Hard Rock, Metal, Punk, Pop, Electronic, Funk, Blues;
    // in each genre the ten verses come before the ten choruses.
    const std::array<GenreBeatId, numGenreBeats>& genreBeatIds();
    const std::array<int, numCommonBeats>& commonBeatIds();

    //==============================================================================
    // A missing tom row (nullptr) leaves both tom fields 0.
    DrumBar parseBar (const char* kick, const char* snare, const char* toms, const char* cymbal);
    Pattern parsePattern (const BeatRow& row);

    std::array<Pattern, numCommonBeats> buildCommonBeats();
    std::array<Pattern, numGenreBeats> buildGenreBeats();

    // The number is clamped into 1..10; the genre is trusted (0 to 7).
    const Pattern& commonBeat (bool chorus, int number);
    const Pattern& genreBeat (int genre, bool chorus, int number);

    bool findCommonBeat (int styleId, bool& chorus, int& number);
    bool findGenreBeat (int styleId, int& genre, bool& chorus, int& number);

    // The pattern of a style, or null for the metronome style and ids outside
    // the catalog. Lock-free.
    const Pattern* patternForStyle (int styleId);

    //==============================================================================
    juce::String genreName (int genre);
    juce::String commonBeatTitle (int number);
    juce::String displayName (int styleId);
    juce::String category (int styleId);
    juce::String describe (int styleId);

    // Walks all 181 styles in menu order.
    int styleForMenuIndex (int index);
}
