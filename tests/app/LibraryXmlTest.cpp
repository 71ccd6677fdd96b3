// Library files' bytes as text: what a byte-order mark makes of them.

#include "app/LibraryXml.h"

#include <gtest/gtest.h>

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
