#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

// The audio side of the jam looper's part files: decoding a dropped loop or a
// saved jam's part into a part's buffers at the looper's rate, and the file
// names its WAV files get. It holds no looper state; the looper decodes into
// a private instance with it, so the playing engine never waits for a disk.
//
// Message thread (or any thread that owns the reader); never the audio thread.
class JamLoopFile
{
public:
    // Rates closer than this to the looper's are read as they are.
    static constexpr double sameRateTolerance = 0.5;

    struct Decoded
    {
        int length = 0;          // samples written, at the looper's rate
        bool truncated = false;  // the file held more than the capacity
    };

    // Decodes the start of the reader's audio into left and right (capacity
    // floats each; a mono file goes to both): as it is when the file's rate is
    // the looper's, else through the band-limited resampler at the file's
    // speed, lined up so that the file's first sample stays the first. A file
    // that gives no rate counts as the looper's. Samples pass the decoded-
    // sample check (DecodedSamples); nothing past the length is touched. False when the rate, the
    // length or a read fails.
    static bool decode (juce::AudioFormatReader& reader, double rate, int capacity,
                        float* left, float* right, Decoded& result);

    // The file with ".wav" added to its name, unless the name already ends
    // so (in any case).
    static juce::File withWavExtension (const juce::File& file);

private:
    JamLoopFile() = delete;
};
