// The shared reader of library files: bytes become text only when they can
// be decoded whole, numbers are read without overflow, and only whole, safe
// documents are parsed.

#include "app/LibraryXml.h"

#include <gtest/gtest.h>
#include <limits>
#include <string>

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
        EXPECT_EQ (LibraryXml::textFromData (data.data(), data.size()), text) << juce::String::toHexString (bytes.data(), (int) bytes.size());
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

TEST (LibraryXml, FileBytesBecomeTextOnlyWhenTheyDecodeWhole)
{
    struct Case { const char* what; std::string bytes; juce::String text; };

    const Case cases[] = {
        { "plain UTF-8", "<A b=\"\xc3\xa9\"/>", juce::String::fromUTF8 ("<A b=\"\xc3\xa9\"/>") },
        { "after a byte-order mark", "\xef\xbb\xbf<A/>", "<A/>" },
        { "a byte-order mark alone", "\xef\xbb\xbf", {} },
        { "two byte-order marks", "\xef\xbb\xbf\xef\xbb\xbf", juce::String::fromUTF8 ("\xef\xbb\xbf") },
        { "a sequence cut off at the end", "<A b=\"\xf0\x9f", {} },
        { "a stray continuation byte", "<A b=\"\x80\"/>", {} },
        { "UTF-16 after its mark", std::string ("\xff\xfe<\0A\0/\0>\0", 10), "<A/>" },
        { "nothing", "", {} },
    };

    for (const auto& c : cases)
        EXPECT_EQ (LibraryXml::textFromData (c.bytes.data(), c.bytes.size()), c.text) << c.what;

    const std::string cutOff = "<A b=\"\xe2\x82";
    EXPECT_EQ (LibraryXml::parse (LibraryXml::textFromData (cutOff.data(), cutOff.size()), 4), nullptr);
    EXPECT_NE (LibraryXml::parse ("<A><B/></A>", 4), nullptr);
    EXPECT_EQ (LibraryXml::parse ("<A><B>", 4), nullptr);
}
