#pragma once

#include <juce_core/juce_core.h>
#include <memory>

// Parsing of XML that comes from outside the program: the profile's files
// (which a person, another program or a damaged disk may have written),
// restored backups, messages and a DAW's project state.
//
// Before JUCE's parser sees a text, its size is checked and its structure
// read strictly: the part of XML the program's own files use (ASCII names,
// matching end tags, quoted values, the five named references and numbered
// characters, comments and CDATA). Where the parser is
// lenient it goes wrong on outside input: it recurses once per element level
// with no limit, so a deep document overflows the stack; it expands the
// entities of a document type without a bound and reads the files they name;
// it never returns from a processing instruction inside an element. The
// strict reading refuses all of these and counts the depth exactly. Bytes
// that are not UTF-8 become U+FFFD, so no broken sequence reaches the
// strings the readers keep. Nothing is logged; callers report a null result
// in their own words.
//
// Stateless; any thread.
class SafeXml
{
public:
    // Deeper than any file the program writes, far from what the parser's
    // recursion can take; a reader may allow fewer levels.
    static constexpr int maxDepth = 64;

    // The document element of the text, or null when the text is longer than
    // maxBytes (in UTF-8), too deep, has a document type or does not parse.
    static std::unique_ptr<juce::XmlElement> parse (const juce::String& text, juce::int64 maxBytes,
                                                    juce::String* error = nullptr, int depthLimit = maxDepth);

    // The same for bytes, decoded as a file's text is: UTF-16 with its byte
    // order mark, else UTF-8 (a leading byte order mark skipped).
    static std::unique_ptr<juce::XmlElement> parse (const void* data, size_t size, juce::int64 maxBytes,
                                                    juce::String* error = nullptr, int depthLimit = maxDepth);

    // The file's document element; null when the file is missing, larger
    // than maxBytes, unreadable, or its text is refused as above. With a
    // tag given, a root of another name gives null as well.
    static std::unique_ptr<juce::XmlElement> readFile (const juce::File& file, juce::int64 maxBytes,
                                                       const juce::String& requiredTag = {},
                                                       juce::String* error = nullptr);

    // The bytes as text: UTF-16 with a byte order mark, else UTF-8, each
    // byte of a broken sequence replaced by U+FFFD.
    static juce::String decode (const void* data, size_t size);

    // Empty when the UTF-8 text passes the strict reading above with at most
    // depthLimit levels of elements; else why not.
    static juce::String checkStructure (const char* utf8, size_t size, int depthLimit = maxDepth);

private:
    SafeXml() = delete;
};
