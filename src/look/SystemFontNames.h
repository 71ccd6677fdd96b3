#pragma once

#include <juce_graphics/juce_graphics.h>

// The names of the typefaces installed on the system. JUCE lists them by
// opening every font file, which takes a good part of a start: the list can
// be made ahead on a thread of its own, and whoever asks first waits for it.
// Nothing may make a typeface while the list is being made (JUCE's font list
// is not thread-safe), so every typeface is made after asking.
class SystemFontNames
{
public:
    // Starts making the list; later calls do nothing.
    static void listAhead();

    // The list, made now when nobody started it.
    static const juce::StringArray& get();

    static bool contains (const juce::String& name);
};
