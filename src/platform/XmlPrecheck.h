#pragma once

#include <juce_core/juce_core.h>

// Readers of XML from outside (a DAW project state, a dropped file) ask this
// before handing the text to JUCE's parser, which recurses once per nested
// element (a deep document exhausts the stack), loops for ever on a
// processing instruction followed by text inside an element, and reads past
// the end of text that is not valid UTF-8. The scan is
// linear and conservative: comments, CDATA, declarations and the prolog are
// skipped, quoted attribute values may hold '>'; text that is no XML at all
// passes and simply fails to parse. The markup is ASCII, so UTF-8 bytes are
// scanned as they are.
class XmlPrecheck
{
public:
    static bool isSafeToParse (const char* utf8, size_t numBytes, int maxDepth);
    static bool isSafeToParse (const juce::String& text, int maxDepth);

private:
    XmlPrecheck() = delete;
};
