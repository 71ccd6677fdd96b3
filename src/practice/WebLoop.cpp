/*
 * Converts loop records between JSON text, import links, files and web page addresses, accepting
 * one narrow shape. Links and files are checked for size, turned into bytes and then share one
 * path: a hand-written scanner checks syntax and repeated keys, the JSON library parses, and
 * readLoop validates the fields before it fills the result. Writing goes through webLoopToVar, and
 * a loop's page address is built only if the loop survives being written and read again. On
 * failure the output record stays untouched, and the error text tells whether the wrapping or the
 * JSON was refused.
 */
#include "practice/WebLoop.h"
#include "practice/LaunchRequest.h"
#include "platform/Base64Url.h"
#include "practice/SearchLinks.h"
#include "platform/PosixIo.h"

#include <nlohmann/json.hpp>

#include <array>
#include <charconv>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

const char* const WebLoopMessages::invalidJson = "Invalid or unsupported YouTube practice configuration.";
const char* const WebLoopMessages::invalidLink = "Invalid or oversized Tonmarr import link.";
const char* const WebLoopMessages::invalidFile = "Choose a .tonmarr-practice configuration file (maximum 8 KB).";

namespace
{
    using Json = nlohmann::ordered_json;

    const char* const schemaName = "tonmarr.practice.loop";
    const char* const providerName = "youtube";
    const char* const linkPrefix = "tonmarr://practice/save?data=";
    const char* const watchPageAddress = "https://www.youtube.com/watch?v=";
    const char* const webLooperPage = "https://tonmarr.app/practice";

    constexpr double maxEndSeconds = 86400.0;
    // Multiples of a quarter are exact in binary, so isPlaybackRate can compare with ==.
    constexpr std::array<double, 8> playbackRates { 0.25, 0.5, 0.75, 1.0, 1.25, 1.5, 1.75, 2.0 };

    // Reading demands each of these and refuses a key outside both lists. A key that webLoopToVar
    // starts to write must be added here too, or written loops no longer read back.
    const std::array<const char*, 13> requiredKeys { "schema", "version", "provider", "videoId", "sourceUrl",
                                                     "title", "artist", "contentType", "loopName", "notes",
                                                     "startSeconds", "endSeconds", "playbackRate" };
    const std::array<const char*, 2> optionalKeys { "entryId", "catalogId" };

    //==============================================================================
    // Decodes one code point of strict UTF-8 at p (before end); returns its
    // length, or 0 when the bytes there are not well-formed.
    size_t decodeUtf8 (const unsigned char* p, const unsigned char* end, uint32_t& codePoint) noexcept
    {
        const auto first = p[0];

        if (first < 0x80)
        {
            codePoint = first;
            return 1;
        }

        size_t length;
        uint32_t minimum;

        // Continuation bytes, C0, C1 and F5 upward cannot start a sequence and reach the last
        // branch. minimum is the smallest code point that needs this length; the final check uses
        // it to refuse overlong forms.
        if (first >= 0xc2 && first <= 0xdf)      { length = 2; minimum = 0x80;    codePoint = first & 0x1fu; }
        else if (first >= 0xe0 && first <= 0xef) { length = 3; minimum = 0x800;   codePoint = first & 0x0fu; }
        else if (first >= 0xf0 && first <= 0xf4) { length = 4; minimum = 0x10000; codePoint = first & 0x07u; }
        else return 0;

        // Checked before the loop, so a sequence cut off by the end is not read past it.
        if ((size_t) (end - p) < length)
            return 0;

        for (size_t i = 1; i < length; ++i)
        {
            if ((p[i] & 0xc0) != 0x80)
                return 0;

            // Each continuation byte adds six bits: E2 82 AC gives 0x2, then 0x82, then 0x20AC.
            codePoint = (codePoint << 6) | (p[i] & 0x3fu);
        }

        // E0 80 80 has the right byte pattern but yields 0, below 0x800; ED A0 80 yields the
        // surrogate 0xD800. Both are refused.
        if (codePoint < minimum || codePoint > 0x10ffff || (codePoint >= 0xd800 && codePoint <= 0xdfff))
            return 0;

        return length;
    }

    // Refuses control characters, bidirectional marks, line separators, surrogates, noncharacters
    // and U+FFFD. Notes may hold tab, line feed, U+2028 and U+2029, but not carriage return, so
    // notes with CRLF line ends fail.
    bool isUnsafeCodePoint (uint32_t c, bool allowNoteBreaks) noexcept
    {
        if (allowNoteBreaks && (c == 0x09 || c == 0x0a || c == 0x2028 || c == 0x2029))
            return false;

        // The last test catches the final two code points of every plane: 0x1FFFF & 0xFFFE is
        // 0xFFFE.
        return c <= 0x1f
            || (c >= 0x7f && c <= 0x9f)
            || c == 0x061c || c == 0x200e || c == 0x200f
            || (c >= 0x2028 && c <= 0x202e)
            || (c >= 0x2066 && c <= 0x2069)
            || (c >= 0xd800 && c <= 0xdfff)
            || (c >= 0xfdd0 && c <= 0xfdef)
            || c == 0xfffd
            || (c & 0xfffe) == 0xfffe;
    }

    enum class TextRule { safe, notes };

    // A UTF-8 string of minLength..maxLength code points that follows the rule;
    // with notBlank it must hold more than white space.
    bool isAcceptableText (const std::string& text, int minLength, int maxLength, TextRule rule, bool notBlank)
    {
        auto* p = reinterpret_cast<const unsigned char*> (text.data());
        auto* end = p + text.size();
        int count = 0;
        bool onlyBlanks = true;

        while (p < end)
        {
            uint32_t c = 0;
            const auto length = decodeUtf8 (p, end, c);

            // Length counts code points, not bytes, so é counts once. The scan stops at the first
            // code point beyond maxLength.
            if (length == 0 || isUnsafeCodePoint (c, rule == TextRule::notes) || ++count > maxLength)
                return false;

            if (! juce::CharacterFunctions::isWhitespace ((juce::juce_wchar) c))
                onlyBlanks = false;

            p += length;
        }

        // onlyBlanks is still true for an empty text, so notBlank refuses that as well.
        return count >= minLength && ! (notBlank && onlyBlanks);
    }

    // The permitted characters need no encoding, so an accepted id can be appended to the watch
    // page address as it is.
    bool isVideoId (const std::string& id)
    {
        if (id.size() != 11)
            return false;

        for (auto c : id)
            if (! ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-'))
                return false;

        return true;
    }

    bool isPlaybackRate (double rate)
    {
        for (auto r : playbackRates)
            if (rate == r)
                return true;

        return false;
    }

    //==============================================================================
    // A cursor over the bytes of the strict syntax.
    struct StrictScanner
    {
        // p only moves forward and end is one past the last byte. A failed check may leave p part
        // way through a token, so callers give up instead of trying another form.
        const unsigned char* p;
        const unsigned char* end;

        bool atEnd() const noexcept   { return p >= end; }
        unsigned char peek() const noexcept   { return atEnd() ? 0 : *p; }

        void skipWhitespace() noexcept
        {
            while (! atEnd() && (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r'))
                ++p;
        }

        bool take (unsigned char c) noexcept
        {
            // peek gives 0 at the end, which alone could not be told from a zero byte there.
            if (peek() != c || atEnd())
                return false;

            ++p;
            return true;
        }

        // A key: no escapes, no control bytes.
        bool key (std::string_view& text) noexcept
        {
            if (! take ('"'))
                return false;

            const auto* start = p;

            while (! atEnd() && *p != '"')
            {
                if (*p <= 0x1f || *p == '\\')
                    return false;

                ++p;
            }

            if (atEnd())
                return false;

            // The view points into the scanned buffer and is valid only as long as that buffer is.
            text = std::string_view (reinterpret_cast<const char*> (start), (size_t) (p - start));
            ++p;
            return true;
        }

        static bool isHex (unsigned char c) noexcept
        {
            return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
        }

        // Checks the form of a string value without decoding it. Bytes from 0x80 up and unpaired
        // surrogate escapes pass here; the JSON library refuses malformed ones when it parses.
        bool string() noexcept
        {
            if (! take ('"'))
                return false;

            while (! atEnd())
            {
                const auto c = *p++;

                if (c == '"')
                    return true;

                if (c < 0x20)
                    return false;

                if (c != '\\')
                    continue;

                if (atEnd())
                    return false;

                const auto escaped = *p++;

                if (escaped == 'u')
                {
                    if (end - p < 4)
                        return false;

                    bool allZero = true;

                    for (int i = 0; i < 4; ++i)
                    {
                        if (! isHex (p[i]))
                            return false;

                        allZero = allZero && p[i] == '0';
                    }

                    if (allZero)
                        return false;

                    p += 4;
                }
                else if (std::string_view ("\"\\/bfnrt").find ((char) escaped) == std::string_view::npos)
                {
                    return false;
                }
            }

            return false;
        }

        bool digits (int& count) noexcept
        {
            count = 0;

            while (! atEnd() && *p >= '0' && *p <= '9')
            {
                ++p;
                ++count;
            }

            return count > 0;
        }

        // Takes the JSON number grammar with tighter limits: at most 18 integer digits and 32
        // bytes in all. A leading zero ends the integer part, so for 01 this returns true with p
        // at the 1, and isStrictJson then fails for want of a comma or brace.
        bool number() noexcept
        {
            const auto* start = p;
            take ('-');
            int integerDigits = 0;

            if (take ('0'))
                integerDigits = 1;
            else if (! (peek() >= '1' && peek() <= '9' && digits (integerDigits)))
                return false;

            // 18 digits always fit an int64_t, whose largest value has 19.
            if (integerDigits > 18)
                return false;

            int count = 0;

            if (take ('.') && ! digits (count))
                return false;

            if (peek() == 'e' || peek() == 'E')
            {
                ++p;

                // At most one sign is taken, so 1e+-5 fails at the digits.
                if (! take ('+'))
                    take ('-');

                if (! digits (count))
                    return false;
            }

            return p - start <= 32;
        }

        // Only strings and numbers pass; nested objects, arrays, true, false and null are refused.
        // That keeps the scanner free of recursion and the search for repeated keys on a single
        // level.
        bool value() noexcept
        {
            if (peek() == '"')
                return string();

            if (peek() == '-' || (peek() >= '0' && peek() <= '9'))
                return number();

            return false;
        }
    };

    //==============================================================================
    const std::string* stringValue (const Json& object, const char* key)
    {
        const auto found = object.find (key);
        // Null stands both for a missing key and for a value of another type. The pointer leads
        // into the object and must not outlive it.
        return found != object.end() && found->is_string() ? &found->get_ref<const std::string&>() : nullptr;
    }

    // Integers are converted, so 10 and 10.0 read alike. result may be overwritten even when this
    // returns false.
    bool numberValue (const Json& object, const char* key, double& result)
    {
        const auto found = object.find (key);

        if (found == object.end() || ! found->is_number())
            return false;

        result = found->get<double>();
        return std::isfinite (result);
    }

    bool hasOnlyKnownKeys (const Json& object)
    {
        for (const auto& item : object.items())
        {
            bool known = false;

            for (auto* key : requiredKeys)
                known = known || item.key() == key;

            for (auto* key : optionalKeys)
                known = known || item.key() == key;

            if (! known)
                return false;
        }

        // The scan above refuses extra keys; this one refuses missing ones.
        for (auto* key : requiredKeys)
            if (! object.contains (key))
                return false;

        return true;
    }

    juce::String toText (const std::string& utf8)
    {
        return juce::String::fromUTF8 (utf8.data(), (int) utf8.size());
    }

    // Every check comes before the first write to out, so a refused object leaves the caller's
    // loop as it was.
    bool readLoop (const Json& object, WebLoop& out)
    {
        // The key check has to come first: version is dereferenced below without a test for a
        // missing key.
        if (! object.is_object() || ! hasOnlyKnownKeys (object))
            return false;

        const auto version = object.find ("version");
        auto* schema = stringValue (object, "schema");
        auto* provider = stringValue (object, "provider");

        // Only an integer counts as the version: 1.0 is parsed as floating point and refused.
        if (schema == nullptr || *schema != schemaName || ! version->is_number_integer() || version->get<int64_t>() != 1
             || provider == nullptr || *provider != providerName)
            return false;

        auto* videoId = stringValue (object, "videoId");
        auto* sourceUrl = stringValue (object, "sourceUrl");
        auto* title = stringValue (object, "title");
        auto* artist = stringValue (object, "artist");
        auto* contentType = stringValue (object, "contentType");
        auto* loopName = stringValue (object, "loopName");
        auto* notes = stringValue (object, "notes");

        // sourceUrl must be the watch page address followed by this very videoId; another form of
        // address for the same video is refused. The address is not stored, as webLoopSourceUrl
        // rebuilds it from the id.
        if (videoId == nullptr || ! isVideoId (*videoId)
             || sourceUrl == nullptr || *sourceUrl != watchPageAddress + *videoId
             || title == nullptr || ! isAcceptableText (*title, 1, 256, TextRule::safe, true)
             || artist == nullptr || ! isAcceptableText (*artist, 0, 256, TextRule::safe, false)
             || contentType == nullptr || (*contentType != "song" && *contentType != "lesson")
             || loopName == nullptr || ! isAcceptableText (*loopName, 1, 128, TextRule::safe, true)
             || notes == nullptr || ! isAcceptableText (*notes, 0, 2048, TextRule::notes, false))
            return false;

        // Absent optional keys leave the pointers on this empty text, so the copies below need no
        // null test.
        static const std::string none;
        const auto* entryId = &none;
        const auto* catalogId = &none;

        // A key that is present must hold a string, though it may be empty. The assignment runs
        // only when the key exists, and a null result is caught before it is dereferenced.
        if (object.contains ("entryId") && ((entryId = stringValue (object, "entryId")) == nullptr
                                               || ! isAcceptableText (*entryId, 0, 64, TextRule::safe, false)))
            return false;

        if (object.contains ("catalogId") && ((catalogId = stringValue (object, "catalogId")) == nullptr
                                                 || ! isAcceptableText (*catalogId, 0, 128, TextRule::safe, false)))
            return false;

        double start = 0, end = 0, rate = 0;

        // The loop must have a positive length: 10 to 10 is refused, while 0 to 86400 just passes.
        if (! numberValue (object, "startSeconds", start) || ! numberValue (object, "endSeconds", end)
             || ! numberValue (object, "playbackRate", rate)
             || ! (start >= 0.0 && start < end && end <= maxEndSeconds) || ! isPlaybackRate (rate))
            return false;

        out.videoId = toText (*videoId);
        out.title = toText (*title);
        out.artist = toText (*artist);
        out.contentType = toText (*contentType);
        out.loopName = toText (*loopName);
        out.notes = toText (*notes);
        out.entryId = toText (*entryId);
        out.catalogId = toText (*catalogId);
        out.startSeconds = start;
        out.endSeconds = end;
        out.playbackRate = rate;
        return true;
    }

    bool parseJsonBytes (const std::string& utf8, WebLoop& out, juce::String& error)
    {
        // Set up front so that each early return carries it; only success clears it.
        error = WebLoopMessages::invalidJson;

        // The size test bounds the work that follows. The scanner is needed besides the library,
        // which would accept repeated keys and nested values without an error.
        if (utf8.size() > WebLoopLimits::maxJsonBytes || utf8.find ('\0') != std::string::npos
             || ! isStrictJson (utf8.data(), utf8.size()))
            return false;

        // With exceptions turned off, malformed input gives a discarded value. This still catches
        // what the scanner lets through, such as bad UTF-8 inside a string.
        const auto object = Json::parse (utf8, nullptr, false);

        if (object.is_discarded() || ! readLoop (object, out))
            return false;

        error.clear();
        return true;
    }

    //==============================================================================
    juce::String fragmentPageUrl (const juce::StringArray& names, const juce::StringArray& values)
    {
        if (names.isEmpty())
            return webLooperPage;

        // The text is encoded twice: first each name and value, then the joined whole. A space
        // becomes %20 and then %2520, while the separators = and & become %3D and %26, so a reader
        // has to decode once before splitting the pairs.
        return juce::String (webLooperPage) + "#" + percentEncode (encodeQueryParameters (names, values));
    }
}

//==============================================================================
bool isValidUtf8 (const void* bytes, size_t numBytes)
{
    auto* p = static_cast<const unsigned char*> (bytes);
    auto* end = p + numBytes;

    while (p < end)
    {
        // A zero byte ends the check with success and what follows it is not examined. The link
        // and file readers therefore search for zero bytes themselves.
        if (*p == 0)
            return true;

        uint32_t c = 0;
        const auto length = decodeUtf8 (p, end, c);

        if (length == 0)
            return false;

        p += length;
    }

    return true;
}

// Accepts one flat object with at most maxKeys distinct keys and only white space around it. This
// is syntax alone; which keys and values are allowed is decided in readLoop.
bool isStrictJson (const char* bytes, size_t numBytes)
{
    StrictScanner scanner { reinterpret_cast<const unsigned char*> (bytes),
                            reinterpret_cast<const unsigned char*> (bytes) + numBytes };
    std::vector<std::string_view> keys;

    scanner.skipWhitespace();

    if (! scanner.take ('{'))
        return false;

    scanner.skipWhitespace();

    if (! scanner.take ('}'))
    {
        for (;;)
        {
            std::string_view key;

            if (! scanner.key (key))
                return false;

            // A linear search is enough, since maxKeys bounds the list. {"a":1,"a":2} fails here
            // at the second key.
            for (const auto& seen : keys)
                if (seen == key)
                    return false;

            keys.push_back (key);

            if ((int) keys.size() > WebLoopLimits::maxKeys)
                return false;

            scanner.skipWhitespace();

            if (! scanner.take (':'))
                return false;

            scanner.skipWhitespace();

            if (! scanner.value())
                return false;

            scanner.skipWhitespace();

            if (scanner.take ('}'))
                break;

            if (! scanner.take (','))
                return false;

            // The next round demands a key, so a trailing comma as in {"a":1,} fails.
            scanner.skipWhitespace();
        }
    }

    scanner.skipWhitespace();
    // Refuses anything after the closing brace, such as a second object.
    return scanner.atEnd();
}

bool isStrictJson (const juce::String& text)
{
    const auto utf8 = text.toStdString();
    return isStrictJson (utf8.data(), utf8.size());
}

bool parseWebLoopJson (const juce::String& text, WebLoop& out, juce::String& error)
{
    return parseJsonBytes (text.toStdString(), out, error);
}

// The ordered type keeps the keys in the order written here. Nothing is validated: a loop with bad
// fields still gives an object, which readLoop then refuses.
nlohmann::ordered_json webLoopToVar (const WebLoop& loop)
{
    Json object = Json::object();
    object["schema"] = schemaName;
    object["version"] = 1;
    object["provider"] = providerName;
    object["videoId"] = loop.videoId.toStdString();
    object["sourceUrl"] = webLoopSourceUrl (loop.videoId).toStdString();
    object["title"] = loop.title.toStdString();
    object["artist"] = loop.artist.toStdString();
    object["contentType"] = loop.contentType.toStdString();
    object["loopName"] = loop.loopName.toStdString();
    object["notes"] = loop.notes.toStdString();
    object["startSeconds"] = loop.startSeconds;
    object["endSeconds"] = loop.endSeconds;
    object["playbackRate"] = loop.playbackRate;

    // An absent optional key reads back as empty text, so leaving it out loses nothing.
    if (loop.entryId.isNotEmpty())
        object["entryId"] = loop.entryId.toStdString();

    if (loop.catalogId.isNotEmpty())
        object["catalogId"] = loop.catalogId.toStdString();

    return object;
}

juce::String webLoopToJsonText (const WebLoop& loop, bool multiLine)
{
    // Text that is not valid UTF-8 becomes U+FFFD, which no reader accepts.
    const auto text = webLoopToVar (loop).dump (multiLine ? 2 : -1, ' ', false, Json::error_handler_t::replace);
    return toText (text);
}

// Puts a loop through the same rules as imported text. The indented form is the longer of the two,
// so a loop that fits the size limit here also fits it when written on one line.
bool reReadWebLoop (const WebLoop& loop, WebLoop& out, juce::String& error)
{
    return parseWebLoopJson (webLoopToJsonText (loop, true), out, error);
}

bool isReReadable (const WebLoop& loop)
{
    WebLoop reRead;
    juce::String error;
    return reReadWebLoop (loop, reRead, error);
}

//==============================================================================
bool decodeWebLoopLink (const juce::String& link, WebLoop& out, juce::String& error)
{
    error = WebLoopMessages::invalidLink;
    const auto utf8 = link.toStdString();
    const std::string_view prefix (linkPrefix);

    // The prefix must match exactly, including case. compare shortens its range to the text, so a
    // link shorter than the prefix simply differs.
    if (utf8.size() > WebLoopLimits::maxLinkBytes || utf8.compare (0, prefix.size(), prefix) != 0)
        return false;

    const auto payload = std::string_view (utf8).substr (prefix.size());
    std::string bytes;

    // The order matters: the decoded size is judged from the payload's length before decoding
    // fills bytes, and the contents are checked only once decoding has succeeded.
    if (payload.empty() || Base64Url::decodedSize (payload.size()) > WebLoopLimits::maxJsonBytes
         || ! Base64Url::decode (payload, bytes)
         || ! isValidUtf8 (bytes.data(), bytes.size()) || bytes.find ('\0') != std::string::npos)
        return false;

    // From here the error speaks of the configuration, since the link itself was well formed.
    return parseJsonBytes (bytes, out, error);
}

bool readWebLoopFile (const juce::File& file, WebLoop& out, juce::String& error)
{
    error = WebLoopMessages::invalidFile;

    // The path is judged before the file is read.
    if (! isValidPracticeFilePath (file.getFullPathName()))
        return false;

    juce::MemoryBlock data;

    // The size limit goes into the read itself. An empty file fails here, with the file message
    // instead of the JSON one.
    if (PosixIo::readRegularFile (file, WebLoopLimits::maxFileBytes, data) != PosixIo::ReadResult::ok
         || data.isEmpty() || ! isValidUtf8 (data.getData(), data.getSize()))
        return false;

    const std::string bytes (static_cast<const char*> (data.getData()), data.getSize());

    if (bytes.find ('\0') != std::string::npos)
        return false;

    return parseJsonBytes (bytes, out, error);
}

//==============================================================================
juce::String webLoopSourceUrl (const juce::String& videoId)
{
    return watchPageAddress + videoId;
}

juce::String makeWebLooperUrl (const WebLoop& loop)
{
    // An empty address tells the caller that this loop would not read back.
    if (! isReReadable (loop))
        return {};

    // encodeQueryParameters pairs the two lists by index, so an addition to one needs its partner
    // at the same place in the other.
    juce::StringArray names { "video", "a", "b", "speed", "section", "title", "artist", "type", "notes" };
    // Times are rounded to milliseconds, 12.34567 to 12.346. An empty artist or empty notes go out
    // as the bare name.
    juce::StringArray values { loop.videoId, juce::String (loop.startSeconds, 3), juce::String (loop.endSeconds, 3),
                               formatShortestNumber (loop.playbackRate), loop.loopName, loop.title, loop.artist,
                               loop.contentType, loop.notes };

    if (loop.entryId.isNotEmpty())
    {
        names.add ("entryId");
        values.add (loop.entryId);
    }

    if (loop.catalogId.isNotEmpty())
    {
        names.add ("catalogId");
        values.add (loop.catalogId);
    }

    return fragmentPageUrl (names, values);
}

// Only the parameters of the given URL are used; its own address is replaced by the looper page.
// Without parameters the result is the plain page, with no fragment.
juce::String webLooperPageUrl (const juce::URL& parameters)
{
    return fragmentPageUrl (parameters.getParameterNames(), parameters.getParameterValues());
}

juce::String formatShortestNumber (double value)
{
    char buffer[64];
    // Writes the fewest digits that read back as the same double, whatever the locale: 0.75 gives
    // 0.75 and 1.0 gives 1. The buffer exceeds the longest such text, and no terminator is
    // written, so the length comes from result.ptr.
    const auto result = std::to_chars (buffer, buffer + sizeof (buffer), value);
    return juce::String (buffer, (size_t) (result.ptr - buffer));
}
