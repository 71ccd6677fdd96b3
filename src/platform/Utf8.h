#pragma once

#include <juce_core/juce_core.h>

// Strict UTF-8 for bytes from outside. JUCE takes bytes as UTF-8 without
// checking them, and some of its string operations read past the end of a
// broken sequence: text from a file, a socket or the command line passes
// through here first. Well-formed means no overlong form, no surrogate, no
// code point above U+10FFFF and no sequence cut short.
//
// Stateless; any thread.
namespace Utf8
{
    // True when all size bytes are well-formed UTF-8 (a NUL byte included).
    bool isValid (const char* bytes, size_t size) noexcept;

    // True when the string holds well-formed UTF-8 (JUCE keeps what it was given).
    bool isValid (const juce::String& text) noexcept;

    // The bytes as a string, each byte of a broken sequence replaced by
    // U+FFFD. A NUL byte ends the text, as it does in every juce::String.
    juce::String repaired (const char* bytes, size_t size);
}
