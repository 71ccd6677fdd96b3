/*
 * Turns beat JSON, given as plain text or packed into a link, into a checked BeatProject. A link
 * is unpacked and then goes through the same reader as plain text. Limits on the raw text come
 * before parsing, type checks come before number conversions, and the record is built in a local
 * that is moved to the caller at the very end. Exceptions from the JSON library or from allocation
 * end as an ordinary refusal.
 */
#include "sources/BeatProject.h"
#include "platform/Base64Url.h"
#include "platform/Utf8.h"
#include <nlohmann/json.hpp>
#include <cmath>
#include <cstring>

const char* const invalidBeatMessage = "Invalid Tonmarr beat. Export a version 1 beat from Tonmarr Beats.";

namespace
{
    using Json = nlohmann::json;

    constexpr size_t maxTextBytes = 65536;
    constexpr int maxDepth = 8;
    // A beat of the full 8192 bytes takes 10923 unpadded base64 characters; with the 28 of the
    // prefix that makes 10951, which fits.
    constexpr int maxLinkBytes = 12000;
    constexpr size_t maxLinkBeatBytes = 8192;
    constexpr const char* linkPrefix = "tonmarr://beats/import?data=";

    // Arrays and objects nested deeper than the limit, counted outside
    // strings. Malformed text is left to the parser.
    bool nestsTooDeep (const std::string& text)
    {
        int depth = 0;
        bool inString = false, escaped = false;

        for (const char c : text)
        {
            if (inString)
            {
                // The character after a backslash is skipped whatever it is, so \" does not close
                // the string, while in \\" the second backslash is used up and the quote does
                // close it.
                if (escaped)
                    escaped = false;
                else if (c == '\\')
                    escaped = true;
                else if (c == '"')
                    inString = false;
            }
            else if (c == '"')
            {
                inString = true;
            }
            else if (c == '[' || c == '{')
            {
                // The root object counts as level 1, so eight open brackets pass and the ninth
                // stops the scan.
                if (++depth > maxDepth)
                    return true;
            }
            else if (c == ']' || c == '}')
            {
                --depth;
            }
        }

        return false;
    }

    // Characters of well-formed UTF-8 (the parser has checked the encoding).
    size_t characterCount (const std::string& utf8)
    {
        size_t n = 0;
        // Continuation bytes have the form 10xxxxxx and are not counted: a two-byte letter such as
        // C3 A9 adds 1.
        for (const auto c : utf8)
            n += ((unsigned char) c & 0xc0) != 0x80 ? 1 : 0;
        return n;
    }

    bool isShortString (const Json& object, const char* key, size_t maxCharacters)
    {
        const auto it = object.find (key);
        return it != object.end() && it->is_string() && characterCount (it->get_ref<const std::string&>()) <= maxCharacters;
    }

    bool isIntegralEqualTo (const Json& object, const char* key, double value)
    {
        const auto it = object.find (key);
        // The type test must come first, because get<double>() throws on a string or an object.
        return it != object.end() && isIntegralNumber (*it) && it->get<double>() == value;
    }

    bool readNumberInRange (const Json& object, const char* key, double low, double high, double& result)
    {
        const auto it = object.find (key);

        if (it == object.end() || ! it->is_number())
            return false;

        const double v = it->get<double>();

        if (! std::isfinite (v) || v < low || v > high)
            return false;

        result = v;
        return true;
    }

    // A failure halfway leaves the grid partly written. That does no harm here because the caller
    // passes grids of a local beat that it then drops.
    bool readGrid (const Json& patterns, const char* key, BeatProject::Grid& grid)
    {
        const auto it = patterns.find (key);

        if (it == patterns.end() || ! it->is_array() || it->size() != (size_t) BeatProject::numTracks)
            return false;

        for (size_t t = 0; t < (size_t) BeatProject::numTracks; ++t)
        {
            const auto& track = (*it)[t];

            if (! track.is_array() || track.size() != (size_t) BeatProject::numSteps)
                return false;

            for (size_t s = 0; s < (size_t) BeatProject::numSteps; ++s)
            {
                const auto& v = track[s];

                if (! isIntegralNumber (v))
                    return false;

                // The range is checked on the double, before narrowing: casting a value such as
                // 300 to uint8_t would be undefined. A velocity written as 64.0 is accepted as 64.
                const double velocity = v.get<double>();

                if (velocity < 0.0 || velocity > 127.0)
                    return false;

                // Track 2, step 5 lands at 2 x 16 + 5 = 37, the same index velocity() computes.
                grid[t * (size_t) BeatProject::numSteps + s] = (uint8_t) velocity;
            }
        }

        return true;
    }

    bool readBeatText (const std::string& text, BeatProject& out)
    {
        if (text.size() > maxTextBytes || nestsTooDeep (text))
            return false;

        // With the last argument false a syntax error gives a discarded value instead of an
        // exception.
        const auto root = Json::parse (text, nullptr, false);

        if (root.is_discarded() || ! root.is_object())
            return false;

        if (! isIntegralEqualTo (root, "schemaVersion", 1.0) || ! isIntegralEqualTo (root, "stepsPerBar", 16.0))
            return false;

        for (const auto* key : { "id", "title", "genre", "author", "createdAt", "modifiedAt" })
            if (! isShortString (root, key, 160))
                return false;

        // The loop has shown that id exists and is a string, so at() and get_ref() cannot throw
        // here. The id has tighter bounds than the other texts: 1 to 100 characters.
        if (root.at ("id").get_ref<const std::string&>().empty() || ! isShortString (root, "id", 100))
            return false;

        const auto signature = root.find ("timeSignature");

        // The size test has to precede the element reads, since indexing past the end of a const
        // JSON array is undefined.
        if (signature == root.end() || ! signature->is_array() || signature->size() != 2
            || ! isIntegralNumber ((*signature)[0]) || ! isIntegralNumber ((*signature)[1])
            || (*signature)[0].get<double>() != 4.0 || (*signature)[1].get<double>() != 4.0)
            return false;

        BeatProject beat;

        if (! readNumberInRange (root, "bpm", 60.0, 220.0, beat.bpm)
            || ! readNumberInRange (root, "swing", 0.0, 0.5, beat.swing))
            return false;

        const auto fillEvery = root.find ("fillEvery");

        if (fillEvery == root.end() || ! isIntegralNumber (*fillEvery))
            return false;

        const double every = fillEvery->get<double>();

        if (every != 4.0 && every != 8.0)
            return false;

        beat.fillEvery = (int32_t) every;

        const auto patterns = root.find ("patterns");

        if (patterns == root.end() || ! patterns->is_object()
            || ! readGrid (*patterns, "groove", beat.groove) || ! readGrid (*patterns, "fill", beat.fill))
            return false;

        beat.title = juce::String::fromUTF8 (root.at ("title").get_ref<const std::string&>().c_str());
        // Dumps the whole root, so members that have no field in BeatProject, such as author, are
        // kept too. Indent -1 gives a single line, and the library's sorted keys make the text
        // independent of the order and spacing of the input.
        beat.json = juce::String::fromUTF8 (root.dump (-1, ' ', false, Json::error_handler_t::replace).c_str());
        out = std::move (beat);
        return true;
    }

    // RFC 3629: no overlong forms, no surrogates, nothing above U+10FFFF;
    // and no NUL byte.
    bool isWellFormedUtf8WithoutNul (const std::string& bytes)
    {
        // The reader measures its text with strlen, so anything behind a NUL byte would be dropped
        // unnoticed.
        return bytes.find ('\0') == std::string::npos && Utf8::isValid (bytes.data(), bytes.size());
    }
}

// Tempo and swing are compared exactly. Because json takes part, two beats with equal grids but
// different authors are unequal.
bool BeatProject::operator== (const BeatProject& other) const
{
    return groove == other.groove && fill == other.fill && bpm == other.bpm && swing == other.swing
        && fillEvery == other.fillEvery && title == other.title && json == other.json;
}

bool isIntegralNumber (const Json& value)
{
    if (value.is_number_integer())
        return true;

    if (! value.is_number_float())
        return false;

    const double v = value.get<double>();
    // Infinity equals its own floor, so the finite test is needed as well: 4.0 passes, 4.5 and
    // infinity do not.
    return std::isfinite (v) && std::floor (v) == v;
}

// The texts are taken as the bytes they hold: a juce::String read from a file
// may hold broken UTF-8, which JUCE's own character walks read past.
juce::String readBeatProject (const juce::String& jsonText, BeatProject& out)
{
    try
    {
        const char* bytes = jsonText.toRawUTF8();

        // The length is measured on the raw bytes before they are copied into the std::string that
        // readBeatText takes.
        if (std::strlen (bytes) <= maxTextBytes && readBeatText (bytes, out))
            return {};
    }
    catch (...)
    {
        // Out of memory, or a value the checks above let through by mistake:
        // the beat is refused like any other.
    }

    return invalidBeatMessage;
}

bool readBeatImportLink (const juce::String& link, BeatProject& out)
{
    try
    {
        const std::string text (link.toRawUTF8());
        const size_t prefixLength = std::strlen (linkPrefix);

        if (text.size() > (size_t) maxLinkBytes || text.compare (0, prefixLength, linkPrefix) != 0)
            return false;

        const auto data = text.substr (prefixLength);

        std::string bytes;

        // The size is worked out from the encoded length, so an oversized beat is refused before
        // it is decoded. The UTF-8 check must come before the bytes become a juce::String.
        if (data.empty() || Base64Url::decodedSize (data.size()) > maxLinkBeatBytes
             || ! Base64Url::decode (data, bytes) || ! isWellFormedUtf8WithoutNul (bytes))
            return false;

        return readBeatProject (juce::String::fromUTF8 (bytes.data(), (int) bytes.size()), out).isEmpty();
    }
    catch (...)
    {
        return false;
    }
}
