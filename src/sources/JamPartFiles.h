#pragma once

#include <juce_audio_formats/juce_audio_formats.h>
#include <memory>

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
// Message thread only, except decodePartFile, which any thread may run
// (it reads only the engine's format). Decoding feeds the watchdog; the
// audio thread never waits for the disk.
class JamPartFiles
{
public:
    // The file decoded into the part of a private loader at the engine's
    // format; null when it cannot be read.
    static std::unique_ptr<JamLooperModel> decodePartFile (const JamLooperModel& engine, int part, const juce::File& file,
                                                           bool setUnsaved, juce::AudioFormatManager* formats);
    // The loader's part becomes the engine's as one command; refused while
    // busy, with a dub pending or after a change of the engine's format.
    static bool swapInPart (JamLooperModel& engine, JamCommandHandover& commands, int part, JamLooperModel& loaded,
                            const juce::File& file, bool setUnsaved);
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
