#pragma once

#include "sources/AudioRecorder.h"

// The recorder's take as a file: a file loaded as the take, and the take
// (with or without its dub layer, the layer alone, or with the backing
// track) written as a WAV file. The AudioRecorder methods of the same names
// forward here; the recorder's state changes under its editing lock, and
// TakeFile decodes and writes the audio outside it. Message thread.
class RecorderTakeFiles
{
public:
    static bool loadTake (AudioRecorder& recorder, const juce::File& file, juce::AudioFormatManager* formats);
    static juce::Result writeTakeWav (AudioRecorder& recorder, const juce::File& file, int kind);

private:
    static juce::Result failWrite (const juce::File& file, const juce::String& reason);

    RecorderTakeFiles() = delete;
};
