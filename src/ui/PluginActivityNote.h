#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// The crash reports' note of what the chain views are doing (loading a
// plug-in, opening its editor): a crash meanwhile names it.
class PluginActivityNote
{
public:
    // Empty clears the note.
    static void set (const juce::String& text);
    static juce::String loading (const juce::PluginDescription&);

private:
    PluginActivityNote() = delete;
};
