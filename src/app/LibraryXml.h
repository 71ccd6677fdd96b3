#pragma once

#include <juce_core/juce_core.h>

// How the library files read their attributes: without overflow, and the
// same way in every file. Their text itself goes through SafeXml. Pure
// functions, any thread.
class LibraryXml
{
public:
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
