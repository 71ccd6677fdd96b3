// Library files' bytes as text: what a byte-order mark makes of them.

#include "app/LibraryXml.h"
#include "platform/SafeXml.h"

#include <gtest/gtest.h>
#include <limits>

TEST (LibraryXml, BytesBecomeTextThroughTheirByteOrderMark)
{
    const std::pair<std::string, juce::String> cases[] = {
        { "", "" },
        { "\xef\xbb\xbf", "" },                        // a mark alone
        { "\xef\xbb\xbf<a/>", "<a/>" },
        { "<a/>", "<a/>" },
        { std::string ("\xff\xfe<\0a\0/\0>\0", 10), "<a/>" },   // UTF-16, little-endian
    };

    for (auto& [bytes, text] : cases)
    {
        // The bytes in a block of their own size, so reading past them shows.
        std::vector<char> data (bytes.begin(), bytes.end());
        EXPECT_EQ (SafeXml::decode (data.data(), data.size()), text) << juce::String::toHexString (bytes.data(), (int) bytes.size());
    }
}

TEST (LibraryXml, NumbersWithExponentsTooLongForADoubleReadAsInfiniteOrZero)
{
    const std::pair<const char*, double> cases[] = {
        { "1.5", 1.5 },
        { "2e3", 2000.0 },
        { "1e00000002", 100.0 },                        // leading zeros are no length
        { "1444E4444444444444444444444.2", std::numeric_limits<double>::infinity() },
        { "-1e+99999999999", -std::numeric_limits<double>::infinity() },
        { "3e-99999999999", 0.0 },
    };

    for (auto [text, value] : cases)
    {
        juce::XmlElement e ("E");
        e.setAttribute ("v", juce::String (text));
        EXPECT_EQ (LibraryXml::readDouble (e, "v", -7.0), value) << text;
    }

    EXPECT_EQ (LibraryXml::readDouble (juce::XmlElement ("E"), "v", -7.0), -7.0);
}
