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

    // The same for a file's bytes, which need no terminating zero: a UTF-8
    // byte-order mark is skipped, and bytes that are not valid UTF-8 or hold
    // a reference the parser cannot read are refused before any conversion.
    static std::unique_ptr<juce::XmlElement> parse (const void* data, size_t numBytes, int maxDepth);

    // True when the value's first non-blank character is 1, t, T, y or Y;
    // the fallback when the attribute is absent.
    static bool readBool (const juce::XmlElement&, const char* name, bool fallback);

    // A leading decimal integer, saturated to the range of int; 0 when there
    // are no digits, the fallback when the attribute is absent.
    static int readInt (const juce::XmlElement&, const char* name, int fallback);

private:
    LibraryXml() = delete;
};
