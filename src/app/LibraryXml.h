#pragma once

#include <juce_core/juce_core.h>
#include <memory>

// The reading rules the library files share: a document is parsed only when
// it is whole and its structure is safe for JUCE's parser (XmlPrecheck), and
// numbers are read without JUCE's overflowing number parsers (XmlNumbers).
// Pure functions, any thread.
class LibraryXml
{
public:
    // The root element of the text, or null when the text does not parse, is
    // cut off (an element left open) or is refused before parsing: nesting
    // deeper than maxDepth, a document type (whose entities the parser would
    // expand) or a processing instruction inside the root (on which the
    // parser can loop for ever).
    static std::unique_ptr<juce::XmlElement> parse (const juce::String& text, int maxDepth);

    // The bytes of a file as text (UTF-8, or UTF-16 after its byte-order
    // mark); empty when nothing follows a UTF-8 mark (JUCE's decoder would
    // read past the end) or the bytes are not valid UTF-8 (JUCE's string
    // functions step past the end of a cut-off sequence).
    static juce::String textFromData (const void* data, size_t numBytes);

    // True when the value's first non-blank character is 1, t, T, y or Y;
    // the fallback when the attribute is absent.
    static bool readBool (const juce::XmlElement&, const char* name, bool fallback);

    // A leading decimal integer, saturated to the range of int; 0 when there
    // are no digits, the fallback when the attribute is absent.
    static int readInt (const juce::XmlElement&, const char* name, int fallback);

    // A leading decimal number (infinite beyond the range of double); 0 when
    // there is none, the fallback when the attribute is absent.
    static double readDouble (const juce::XmlElement&, const char* name, double fallback);

private:
    LibraryXml() = delete;
};
