#pragma once

#include <juce_core/juce_core.h>

// Numbers in attributes of XML from outside, read without JUCE 7.0.5's
// number parsers, which overflow signed integers (undefined behaviour) on
// long runs of digits or huge exponents. Both read what JUCE's getters read
// for ordinary text: leading white space, an optional sign, and a number
// that may be followed by anything; a text without a number reads as 0 and
// a missing attribute as the fallback. Pure; any thread.
class XmlNumbers
{
public:
    // A leading decimal integer, saturated to the range of int.
    static int readInt (const juce::XmlElement& element, const char* name, int fallback);

    // A leading decimal number; one beyond the range of double reads as an
    // infinity of its sign (as JUCE's reader gives), "inf" and "nan" as such.
    static double readDouble (const juce::XmlElement& element, const char* name, double fallback);

private:
    XmlNumbers() = delete;
};
