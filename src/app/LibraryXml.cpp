/*
 * Reads XML attributes as numbers and truth values, keeping oversized numbers from overflowing an
 * int on the way. The fallback stands in for an absent attribute alone: text that is there but
 * unusable gives zero or false.
 */
#include "app/LibraryXml.h"
#include <limits>

double LibraryXml::readDouble (const juce::XmlElement& e, const char* name, double fallback)
{
    if (! e.hasAttribute (name))
        return fallback;

    auto text = e.getStringAttribute (name);
    const auto mark = text.indexOfAnyOf ("eE");

    if (mark >= 0)
    {
        auto i = mark + 1;

        if (i < text.length() && (text[i] == '+' || text[i] == '-'))
            ++i;

        const auto digitsStart = i;

        // Leading zeros don't count towards the length, so 1e0005 keeps its exponent.
        while (i < text.length() && text[i] == '0')
            ++i;

        const auto significantStart = i;

        while (i < text.length() && juce::CharacterFunctions::isDigit (text[i]))
            ++i;

        // The cut starts at digitsStart, after the sign, so 1e-123456 becomes 1e-9999 and still
        // reads as zero.
        if (i - significantStart > 4)
            text = text.substring (0, digitsStart) + "9999" + text.substring (i);
    }

    return text.getDoubleValue();
}

bool LibraryXml::readBool (const juce::XmlElement& e, const char* name, bool fallback)
{
    if (! e.hasAttribute (name))
        return fallback;

    const auto text = e.getStringAttribute (name).trimStart();
    return text.isNotEmpty() && juce::String ("1tTyY").containsChar (text[0]);
}

int LibraryXml::readInt (const juce::XmlElement& e, const char* name, int fallback)
{
    if (! e.hasAttribute (name))
        return fallback;

    auto p = e.getStringAttribute (name).getCharPointer().findEndOfWhitespace();
    const bool negative = *p == '-';

    if (*p == '-' || *p == '+')
        ++p;

    juce::int64 value = 0;

    while (*p >= '0' && *p <= '9')
    {
        // The cap of 2^32 lies outside int on both sides, yet times ten it still fits 64 bits. So
        // 99999999999 stops at 4294967296 and ends as 2147483647.
        value = juce::jmin ((juce::int64) 1 << 32, value * 10 + (*p - '0'));
        ++p;
    }

    return (int) juce::jlimit ((juce::int64) std::numeric_limits<int>::min(),
                               (juce::int64) std::numeric_limits<int>::max(), negative ? -value : value);
}
