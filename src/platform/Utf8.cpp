/*
 * Checks and repairs UTF-8 with one byte-level scanner. sequenceLength judges a single sequence,
 * endOfValidRun repeats it until the first broken one, and the public functions only compare or
 * copy the runs it finds. Nothing is decoded to code points.
 */
#include "platform/Utf8.h"

#include <cstring>
#include <string>

namespace
{
    // Length of the well-formed sequence at p (at most end - p bytes), 0 when
    // it is broken.
    size_t sequenceLength (const unsigned char* p, const unsigned char* end) noexcept
    {
        const auto c = *p;

        if (c < 0x80)
            return 1;

        size_t length = 0;
        // Only the second byte has a range that depends on the lead byte. After 0xe0 or 0xf0 a
        // raised low bound rejects overlong forms; after 0xed a lowered high bound rejects
        // surrogates, so ED A0 80 fails because A0 > 9F; after 0xf4 it stops at U+10FFFF.
        unsigned char low = 0x80, high = 0xbf;

        if (c >= 0xc2 && c <= 0xdf)       length = 2;
        else if (c == 0xe0)               { length = 3; low = 0xa0; }
        else if (c == 0xed)               { length = 3; high = 0x9f; }
        else if (c >= 0xe1 && c <= 0xef)  length = 3;
        else if (c == 0xf0)               { length = 4; low = 0x90; }
        else if (c >= 0xf1 && c <= 0xf3)  length = 4;
        else if (c == 0xf4)               { length = 4; high = 0x8f; }
        else                              return 0;

        // The length test must come first: it keeps p[1] and the later bytes within the buffer.
        if ((size_t) (end - p) < length || p[1] < low || p[1] > high)
            return 0;

        for (size_t i = 2; i < length; ++i)
            if ((p[i] & 0xc0) != 0x80)
                return 0;

        return length;
    }

    // The end of the well-formed run that starts at p.
    const unsigned char* endOfValidRun (const unsigned char* p, const unsigned char* end) noexcept
    {
        while (p < end)
        {
            const auto length = sequenceLength (p, end);

            if (length == 0)
                break;

            p += length;
        }

        return p;
    }
}

bool Utf8::isValid (const char* bytes, size_t size) noexcept
{
    auto* p = reinterpret_cast<const unsigned char*> (bytes);
    return endOfValidRun (p, p + size) == p + size;
}

bool Utf8::isValid (const juce::String& text) noexcept
{
    const char* utf8 = text.toRawUTF8();
    return isValid (utf8, std::strlen (utf8));
}

juce::String Utf8::repaired (const char* bytes, size_t size)
{
    auto* p = reinterpret_cast<const unsigned char*> (bytes);
    auto* const end = p + size;
    auto* run = endOfValidRun (p, end);

    if (run == end)
        return juce::String::fromUTF8 (bytes, (int) juce::jmin (size, (size_t) std::numeric_limits<int>::max()));

    std::string text (bytes, (size_t) (run - p));

    while (run < end)
    {
        // One byte is replaced, then scanning resumes at the very next one. "a", E2, 82 thus gives
        // "a" and two U+FFFD, while "a", C3, "b" keeps the "b".
        text += "\xef\xbf\xbd";
        auto* next = endOfValidRun (run + 1, end);
        text.append (reinterpret_cast<const char*> (run + 1), (size_t) (next - run - 1));
        run = next;
    }

    return juce::String::fromUTF8 (text.data(), (int) juce::jmin (text.size(), (size_t) std::numeric_limits<int>::max()));
}
