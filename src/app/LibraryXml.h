#pragma once

#include <juce_core/juce_core.h>

// How the library files read their attributes: without overflow (through
// XmlNumbers), and the same way in every file. Their text itself goes
// through SafeXml. Pure functions, any thread.
class LibraryXml
{
public:
    // True when the value's first non-blank character is 1, t, T, y or Y;
    // the fallback when the attribute is absent.
    static bool readBool (const juce::XmlElement&, const char* name, bool fallback);

    // A leading decimal integer, saturated to the range of int; 0 when there
    // are no digits, the fallback when the attribute is absent.
    static int readInt (const juce::XmlElement&, const char* name, int fallback);

    // A leading decimal number (infinite or zero beyond the range of a
    // double); 0 when there is none, the fallback when the attribute is absent.
    static double readDouble (const juce::XmlElement&, const char* name, double fallback);

private:
    LibraryXml() = delete;
};
