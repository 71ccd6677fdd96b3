#pragma once

#include <juce_core/juce_core.h>
#include <nlohmann/json_fwd.hpp>

// A loop that the player made on the web looper page over a video: the
// video, a start and end time, a playback rate, a section name, the song's
// title and artist, and notes. Kept by value with its practice song.
//
// The functions below are its codec: the strict JSON form, the
// tonmarr://practice/save link, the .tonmarr-practice file and the web looper
// page address. They keep no state and may run on any thread. Every reader
// validates the whole input before it touches its output record, and reports
// a failure by its result and one fixed message per entry point; on failure
// the output record keeps what it held.
struct WebLoop
{
    juce::String videoId;
    juce::String title;
    juce::String artist;
    juce::String contentType { "song" };   // "song" or "lesson"
    juce::String loopName;                 // shown as the section name
    juce::String notes;
    juce::String entryId;                  // the practice song it belongs to
    juce::String catalogId;                // the Song Explorer entry
    double startSeconds = 0.0;
    double endSeconds = 0.0;
    double playbackRate = 1.0;
};

namespace WebLoopLimits
{
    constexpr size_t maxJsonBytes = 8192;
    constexpr size_t maxLinkBytes = 12000;
    constexpr size_t maxFileBytes = 8192;
    constexpr int maxKeys = 15;
}

// The messages of the three readers.
namespace WebLoopMessages
{
    extern const char* const invalidJson;   // "Invalid or unsupported YouTube practice configuration."
    extern const char* const invalidLink;   // "Invalid or oversized Tonmarr import link."
    extern const char* const invalidFile;   // "Choose a .tonmarr-practice configuration file (maximum 8 KB)."
}

//==============================================================================
// The JSON reader: at most 8192 bytes of strict JSON (see isStrictJson) that
// hold exactly the loop's keys with valid values.
bool parseWebLoopJson (const juce::String& text, WebLoop& out, juce::String& error);

// The syntax the reader accepts, checked on the UTF-8 bytes before any
// parsing: one flat object of at most 15 distinct keys written without
// escapes, whose values are strings or numbers.
bool isStrictJson (const juce::String& text);
bool isStrictJson (const char* bytes, size_t numBytes);

// The JSON object of a loop, with the keys in their fixed order. It does not
// validate.
nlohmann::ordered_json webLoopToVar (const WebLoop& loop);

// webLoopToVar as text in raw UTF-8: on one line where it is stored, indented
// over several lines where it is only re-read.
juce::String webLoopToJsonText (const WebLoop& loop, bool multiLine);

// A loop changed in the program meets the same rules as one that was read:
// its multi-line JSON text must pass the reader. On success out holds the
// loop as re-read.
bool reReadWebLoop (const WebLoop& loop, WebLoop& out, juce::String& error);
bool isReReadable (const WebLoop& loop);

//==============================================================================
// The reader of tonmarr://practice/save?data= links: base64url of the JSON
// bytes in its one canonical form, without padding.
bool decodeWebLoopLink (const juce::String& link, WebLoop& out, juce::String& error);

// The reader of .tonmarr-practice files: a valid practice file path naming a
// regular file of 1 to 8192 bytes of UTF-8 JSON.
bool readWebLoopFile (const juce::File& file, WebLoop& out, juce::String& error);

// Well-formed UTF-8 (no overlong forms, surrogates, code points above
// U+10FFFF, truncated sequences or stray continuation bytes). A zero byte ends
// the check with true; callers refuse zero bytes themselves.
bool isValidUtf8 (const void* bytes, size_t numBytes);

//==============================================================================
// The video's watch-page address, which a loop's JSON names as sourceUrl.
juce::String webLoopSourceUrl (const juce::String& videoId);

// The web looper page with the loop in the fragment of its address; empty
// when the loop is not re-readable.
juce::String makeWebLooperUrl (const WebLoop& loop);

// The web looper page with the URL's parameters, in their order, in the
// fragment of the address (never in its query); the bare page without any.
juce::String webLooperPageUrl (const juce::URL& parameters);

// The shortest decimal text that reads back as the same double ("1", "0.25",
// "12.5", "1e+21").
juce::String formatShortestNumber (double value);
