// The shared reader of library files: bytes become text only when they can
// be decoded whole, and only whole, safe documents are parsed.

#include "app/LibraryXml.h"

#include <gtest/gtest.h>
#include <string>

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
        EXPECT_EQ (LibraryXml::textOf (c.bytes.data(), c.bytes.size()), c.text) << c.what;

    const std::string cutOff = "<A b=\"\xe2\x82";
    EXPECT_EQ (LibraryXml::parse (LibraryXml::textOf (cutOff.data(), cutOff.size()), 4), nullptr);
    EXPECT_NE (LibraryXml::parse ("<A><B/></A>", 4), nullptr);
    EXPECT_EQ (LibraryXml::parse ("<A><B>", 4), nullptr);
}
