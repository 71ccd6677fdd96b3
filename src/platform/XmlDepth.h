#pragma once

#include <juce_core/juce_core.h>

// JUCE's XML parser recurses once per nested element, so a crafted document
// from outside (a DAW project state, a dropped file) could exhaust the stack.
// Readers of outside XML check the nesting with this first. The scan is
// linear and conservative: comments, CDATA, processing instructions and
// declarations are skipped, quoted attribute values may hold '>'; text that
// is no XML at all simply does not nest.
class XmlDepth
{
public:
    // True when some element lies more than maxDepth levels deep. The
    // markup is ASCII, so UTF-8 bytes are scanned as they are.
    static bool exceeds (const char* utf8, size_t numBytes, int maxDepth);
    static bool exceeds (const juce::String& text, int maxDepth);

private:
    XmlDepth() = delete;
};
