#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

class JamCommandHandover;
class JamLooperModel;

// The jam looper's part audio files: a dropped loop or a saved jam's parts
// decoded into a private loader (a JamLooperModel of its own at the engine's
// format) and swapped into the playing engine's model as one command, and a
// part written as a WAV file (for the jam save and "Export loops...") from a
// copy taken under the hand-over's read. The RiffRecorder methods of the same
// names forward here with the engine's model and hand-over: anything the
// audio thread reads changes only inside one command.
//
// Message thread only. Decoding feeds the watchdog; the audio thread never
// waits for the disk.
class JamPartFiles
{
public:
    static bool loadPartFromFile (JamLooperModel& engine, JamCommandHandover& commands, int part,
                                  const juce::File& file, bool setUnsaved, juce::AudioFormatManager* formats);
    static bool loadJamAudio (JamLooperModel& engine, JamCommandHandover& commands, const juce::File& fileA,
                              const juce::File& fileB, bool hasA, bool hasB, double bpm, int numerator, int denominator);
    static bool writePartWav (const JamLooperModel& engine, const JamCommandHandover& commands, int part,
                              const juce::File& file, bool rawTake);
    static bool savePartWav (JamLooperModel& engine, const JamCommandHandover& commands, int part,
                             const juce::File& file, bool rawTake);

private:
    JamPartFiles() = delete;
};
