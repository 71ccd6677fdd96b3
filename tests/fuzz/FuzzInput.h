#pragma once

// What the fuzz targets share: turning libFuzzer's bytes into the inputs the
// readers take. Header only, so a target links nothing it does not use.

#include <juce_core/juce_core.h>

namespace fuzzinput
{
    // The bytes as text, the way the program decodes a file or message it
    // reads (UTF-8, invalid sequences included).
    inline juce::String text (const uint8_t* data, size_t size)
    {
        return juce::String::fromUTF8 (reinterpret_cast<const char*> (data), (int) size);
    }

    inline juce::MemoryBlock bytes (const uint8_t* data, size_t size)
    {
        return { data, size };
    }
}
