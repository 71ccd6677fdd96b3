#include "app/LibraryXml.h"
#include "platform/XmlNumbers.h"
#include "platform/XmlPrecheck.h"

#include <limits>

std::unique_ptr<juce::XmlElement> LibraryXml::parse (const juce::String& text, int maxDepth)
{
    return XmlPrecheck::parseWholeDocument (text, maxDepth);
}

juce::String LibraryXml::textFromData (const void* data, size_t numBytes)
{
    if (data == nullptr || numBytes == 0 || numBytes > (size_t) std::numeric_limits<int>::max())
        return {};

    auto* bytes = static_cast<const char*> (data);
    auto size = (int) numBytes;

    if (size >= 2 && (juce::CharPointer_UTF16::isByteOrderMarkBigEndian (bytes)
                       || juce::CharPointer_UTF16::isByteOrderMarkLittleEndian (bytes)))
        return juce::String::createStringFromData (bytes, size);

    if (size >= 3 && juce::CharPointer_UTF8::isByteOrderMark (bytes))
    {
        bytes += 3;
        size -= 3;
    }

    if (size == 0 || ! juce::CharPointer_UTF8::isValidString (bytes, size))
        return {};

    // Not createStringFromData again: it would take a second mark off and
    // then read the byte after the end.
    return juce::String::fromUTF8 (bytes, size);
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
    return XmlNumbers::readInt (e, name, fallback);
}

double LibraryXml::readDouble (const juce::XmlElement& e, const char* name, double fallback)
{
    return XmlNumbers::readDouble (e, name, fallback);
}
