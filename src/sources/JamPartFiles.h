#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

class RiffRecorder;

// The jam looper's part audio files: a dropped loop or a saved jam's parts
// decoded into a private engine and swapped into the playing one, and a part
// written as a WAV file (for the jam save and "Export loops..."). The
// RiffRecorder methods of the same names forward here; this class works on
// the engine's parts under the engine's own rules: anything the audio thread
// reads changes only inside one engine command.
//
// Message thread only. Decoding feeds the watchdog; the audio thread never
// waits for the disk.
class JamPartFiles
{
public:
    static bool importIntoPart (RiffRecorder& engine, int part, const juce::File& file, bool setUnsaved,
                                juce::AudioFormatManager* formats);
    static bool loadPartFromFile (RiffRecorder& engine, int part, const juce::File& file, bool setUnsaved,
                                  juce::AudioFormatManager* formats);
    static bool loadJamAudio (RiffRecorder& engine, const juce::File& fileA, const juce::File& fileB,
                              bool hasA, bool hasB, double bpm, int numerator, int denominator);
    static bool writePartWav (RiffRecorder& engine, int part, const juce::File& file, bool rawTake);
    static bool savePartWav (RiffRecorder& engine, int part, const juce::File& file, bool rawTake);

private:
    JamPartFiles() = delete;
};
