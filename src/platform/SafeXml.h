#pragma once

#include <juce_core/juce_core.h>
#include <memory>

// Parses XML text that may come from outside (a restored backup, a copied
// media folder) without handing JUCE 7.0.5's parser what it mishandles: it
// recurses once per nesting level, expands the entities of a declared
// document type, takes a cut-off file for the part it could read, and loops
// for ever on a processing instruction followed by text where it expects
// content. The text is first checked for a whole, balanced structure within
// a nesting limit, and only then parsed. Pure; any thread.
class SafeXml
{
public:
    // The document's root element, or null when the text fails the check or
    // does not parse.
    static std::unique_ptr<juce::XmlElement> parse (const juce::String& text, int maxDepth);

    // True when every element the text opens is closed again, none lies
    // deeper than maxDepth, no document type is declared and no processing
    // instruction follows the start of the root.
    static bool hasAcceptableStructure (const juce::String& text, int maxDepth);

private:
    SafeXml() = delete;
};
