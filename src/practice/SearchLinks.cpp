/*
 * Builds search-page addresses by percent-encoding text byte by byte, joining the encoded names
 * and values into a query and appending it to a fixed page address.
 */
#include "practice/SearchLinks.h"

namespace
{
    const char* const videoSearchPage = "https://www.youtube.com/results";
    const char* const webSearchPage = "https://www.google.com/search";
}

juce::String percentEncode (const juce::String& text)
{
    static const char* const hex = "0123456789ABCDEF";
    const auto utf8 = text.toStdString();
    std::string encoded;
    // Three characters per byte is the worst case, so the appends below never reallocate.
    encoded.reserve (utf8.size() * 3);

    for (auto b : utf8)
    {
        // Where char is signed, a byte above 0x7f would be negative and index hex out of range.
        // With the cast é, bytes C3 A9, becomes %C3%A9.
        const auto c = (unsigned char) b;

        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')
             || c == '_' || c == '-' || c == '.' || c == '~' || c == '(' || c == ')')
        {
            encoded += (char) c;
        }
        else
        {
            encoded += '%';
            encoded += hex[c >> 4];
            encoded += hex[c & 0x0f];
        }
    }

    return juce::String (encoded);
}

juce::String encodeQueryParameters (const juce::StringArray& names, const juce::StringArray& values)
{
    juce::StringArray pairs;

    // Names set the count; a value missing at an index reads as empty.
    for (int i = 0; i < names.size(); ++i)
        pairs.add (values[i].isEmpty() ? percentEncode (names[i])
                                       : percentEncode (names[i]) + "=" + percentEncode (values[i]));

    return pairs.joinIntoString ("&");
}

juce::String videoSearchAddress (const juce::String& searchText)
{
    return juce::String (videoSearchPage) + "?" + encodeQueryParameters ({ "search_query" }, { searchText });
}

juce::String webSearchAddress (const juce::String& searchText)
{
    return juce::String (webSearchPage) + "?" + encodeQueryParameters ({ "q" }, { searchText });
}
