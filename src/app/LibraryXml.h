#pragma once

#include <juce_core/juce_core.h>
#include <memory>

// The reading rules the library files share: a document is parsed only when
// its structure is safe for JUCE's parser, and attributes are read without
// overflow. Pure functions, any thread.
class LibraryXml
{
public:
    // The root element of the text, or null when the text does not parse or
    // its structure is refused before parsing: an element left open, one
    // nested deeper than maxDepth, a document type (whose entities the parser
    // would expand) or a processing instruction after the start of the root
    // (on which the parser can loop for ever).
    static std::unique_ptr<juce::XmlElement> parse (const juce::String& text, int maxDepth);

    // A file's bytes as text, decoded as JUCE decodes them (a byte-order mark
    // chooses the encoding). A UTF-8 byte-order mark with nothing after it is
    // empty text: JUCE's decoder would read past the end of the data.
    static juce::String textFromData (const void* data, size_t numBytes);

    // True when the value's first non-blank character is 1, t, T, y or Y;
    // the fallback when the attribute is absent.
    static bool readBool (const juce::XmlElement&, const char* name, bool fallback);

    // The attribute as a number, as JUCE reads one, but with an exponent too
    // long for a double cut to one that keeps it infinite or zero (JUCE's
    // reader overflows an int on it); the fallback when the attribute is absent.
    static double readDouble (const juce::XmlElement&, const char* name, double fallback);

    // A leading decimal integer, saturated to the range of int; 0 when there
    // are no digits, the fallback when the attribute is absent.
    static int readInt (const juce::XmlElement&, const char* name, int fallback);

private:
    LibraryXml() = delete;
};
