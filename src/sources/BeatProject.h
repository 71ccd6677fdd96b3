#pragma once

#include <juce_core/juce_core.h>
#include <nlohmann/json_fwd.hpp>
#include <array>
#include <cstdint>

// One drum beat made elsewhere (the companion beat tool's version 1 JSON):
// a groove bar and a fill bar of 9 tracks by 16 sixteenth steps of
// velocities, with its tempo, swing, fill interval and title. json holds the
// whole accepted object on one line; that text is what jams store and what
// is passed on, and reading it again gives the same record.
//
// Tracks, in order: kick, snare, closed hi-hat, open hi-hat, floor tom, low
// tom, high tom, crash, ride. A plain copyable value.
struct BeatProject
{
    static constexpr int numTracks = 9;
    static constexpr int numSteps = 16;
    using Grid = std::array<uint8_t, (size_t) (numTracks * numSteps)>;

    Grid groove {};     // track-major: track 0's steps 0-15 first
    Grid fill {};
    double bpm = 120.0;
    double swing = 0.0;
    int32_t fillEvery = 4;
    juce::String title;
    juce::String json;

    static uint8_t velocity (const Grid& grid, int track, int step) noexcept
    {
        return grid[(size_t) (track * numSteps + step)];
    }

    bool operator== (const BeatProject& other) const;
    bool operator!= (const BeatProject& other) const   { return ! operator== (other); }
};

// The one message for every beat that is refused.
extern const char* const invalidBeatMessage;

// The one reader of beat JSON, for files, jams and links. Returns an empty
// text when the beat was accepted and out replaced as a whole; otherwise
// invalidBeatMessage, and out is left as it was. Texts over 65536 UTF-8
// bytes or nested more than 8 deep are refused before they are parsed.
// Pure; any thread.
juce::String readBeatProject (const juce::String& jsonText, BeatProject& out);

// A "tonmarr://beats/import?data=" link with the beat in canonical
// base64url (no padding): true when the link and its beat are valid, and out
// then holds the beat. Links over 12000 bytes, or beats over 8192 bytes, are
// refused. No message: callers word their own.
bool readBeatImportLink (const juce::String& link, BeatProject& out);

// A JSON number (not a boolean or a string) that is finite and whole;
// 1.0 counts as 1.
bool isIntegralNumber (const nlohmann::json& value);
