#pragma once

// A fuzz target's replay input (tests/fuzz/replay/<Target>/<name>) as the
// file the target made of it: the backing-track target's inputs end in one
// byte that picks the file's extension, which the file leaves out.

#include <juce_core/juce_core.h>

namespace testsupport
{
inline bool writeReplayInput (const juce::String& target, const juce::String& name, const juce::File& file,
                              int trailingBytes = 1)
{
    juce::MemoryBlock input;

    if (! juce::File (TONMARR_SOURCE_DIR "/tests/fuzz/replay/").getChildFile (target).getChildFile (name).loadFileAsData (input)
        || (int) input.getSize() < trailingBytes)
        return false;

    return file.replaceWithData (input.getData(), input.getSize() - (size_t) trailingBytes);
}
}
