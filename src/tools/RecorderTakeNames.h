#pragma once

#include <juce_core/juce_core.h>

// The names the recorder panel gives take files, and where they belong.
struct RecorderTakeNames
{
    // A take name without the suffixes earlier saves added (" - Mix",
    // " - Dub 2", "_mix" ...), so that new ones never pile up.
    static juce::String takeBaseName (const juce::String& name);

    // The file name the save chooser offers for a kind of WAV (AudioRecorder::WavKind).
    static juce::String offeredFileName (const juce::String& takeName, int kind, bool layered, int dubCount);

    // A file lies in the Recordings folder, at any depth.
    static bool isInRecordings (const juce::File& file);
};
