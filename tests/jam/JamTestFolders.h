#pragma once

// Paths below a folder written as folder / "child" / "grandchild".

#include <juce_core/juce_core.h>

inline juce::File operator/ (const juce::File& folder, const juce::String& child)
{
    return folder.getChildFile (child);
}
