/*
 * Reads numeric attributes so that extreme values saturate. The fallback serves only an absent
 * attribute; one that is present but holds no number reads as zero. Both readers get the sign
 * split off by numberText, parse the magnitude up to the first character that does not fit, and
 * apply the sign last.
 */
#include "platform/XmlNumbers.h"

#include <charconv>
#include <limits>
#include <string>

namespace
{
    // The attribute's text after leading white space and a sign; negative
    // tells which sign it was.
    std::string numberText (const juce::XmlElement& element, const char* name, bool& negative)
    {
        const auto text = element.getStringAttribute (name).trimStart();
        negative = text.startsWithChar ('-');
        return (negative || text.startsWithChar ('+') ? text.substring (1) : text).toStdString();
    }
}

int XmlNumbers::readInt (const juce::XmlElement& element, const char* name, int fallback)
{
    if (! element.hasAttribute (name))
        return fallback;

    bool negative = false;
    const auto text = numberText (element, name, negative);
    juce::int64 value = 0;

    for (const char c : text)
    {
        if (c < '0' || c > '9')
            break;

        // Capping at 2^32 on each digit keeps the product far from int64 overflow, yet stays
        // beyond int's range. "99999999999" therefore ends at 4294967296 and is limited to
        // 2147483647 below; "12px" gives 12.
        value = juce::jmin ((juce::int64) 1 << 32, value * 10 + (c - '0'));
    }

    return (int) juce::jlimit ((juce::int64) std::numeric_limits<int>::min(),
                               (juce::int64) std::numeric_limits<int>::max(), negative ? -value : value);
}

double XmlNumbers::readDouble (const juce::XmlElement& element, const char* name, double fallback)
{
    if (! element.hasAttribute (name))
        return fallback;

    bool negative = false;
    const auto text = numberText (element, name, negative);

    // A second sign is no number.
    if (text.empty() || text[0] == '-' || text[0] == '+')
        return 0.0;

    double value = 0.0;
    // from_chars ignores the locale, so the decimal separator is always a point.
    const auto result = std::from_chars (text.data(), text.data() + text.size(), value);

    if (result.ec == std::errc::result_out_of_range)
    {
        // Too small rounds to zero, too large to infinity.
        const auto first = text.find_first_of ("123456789");
        const auto exponent = text.find_first_of ("eE");
        // from_chars leaves value untouched on a range error, so the exponent's sign picks the
        // result: "1e-999" gives 0, "1e999" infinity.
        const bool tiny = exponent != std::string::npos && text.find ('-', exponent) == exponent + 1;
        value = tiny || first == std::string::npos ? 0.0 : std::numeric_limits<double>::infinity();
    }
    else if (result.ec != std::errc())
    {
        value = 0.0;
    }

    return negative ? -value : value;
}
