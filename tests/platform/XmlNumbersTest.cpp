// Numbers in XML attributes, read the way JUCE's getters read ordinary text
// but without their integer overflows.

#include "platform/XmlNumbers.h"

#include <gtest/gtest.h>
#include <cmath>
#include <limits>

// Feeds attribute texts to the integer and floating-point readers and compares the results
// exactly. Both stop at the first character that no longer fits a number, so " -7x" gives -7.
// Out-of-range integers stop at the int limits, while doubles go to infinity or zero.
TEST (XmlNumbers, ReadLikeJucesGettersWithoutOverflowing)
{
    juce::XmlElement e ("E");

    struct IntCase { const char* text; int value; };
    const IntCase ints[] = {
        { "12", 12 }, { " -7x", -7 }, { "+3", 3 }, { "abc", 0 }, { "", 0 }, { "4.9", 4 },
        { "99999999999999999999", std::numeric_limits<int>::max() },
        { "-99999999999", std::numeric_limits<int>::min() },
    };

    for (const auto& c : ints)
    {
        e.setAttribute ("n", c.text);
        // The fallback 42 differs from every expected value, so "abc" and the empty text prove
        // that a present but unreadable attribute gives 0, not the fallback.
        EXPECT_EQ (XmlNumbers::readInt (e, "n", 42), c.value) << c.text;
    }

    const auto inf = std::numeric_limits<double>::infinity();
    struct DoubleCase { const char* text; double value; };
    const DoubleCase doubles[] = {
        { "1.5", 1.5 }, { " -2e3 dB", -2000.0 }, { "+.25", 0.25 }, { "x", 0.0 }, { "+-1", 0.0 }, { "0x10", 0.0 },
        { "1e999", inf }, { "-1e999", -inf }, { "1e-999", 0.0 }, { "888e888888888888", inf }, { "inf", inf },
    };

    for (const auto& c : doubles)
    {
        e.setAttribute ("d", c.text);
        EXPECT_EQ (XmlNumbers::readDouble (e, "d", 42.0), c.value) << c.text;
    }

    e.setAttribute ("d", "nan");
    // NaN never equals itself, so it cannot be a row of the table above.
    EXPECT_TRUE (std::isnan (XmlNumbers::readDouble (e, "d", 0.0)));
    EXPECT_EQ (XmlNumbers::readInt (e, "missing", 42), 42);
    EXPECT_EQ (XmlNumbers::readDouble (e, "missing", 4.5), 4.5);
}
