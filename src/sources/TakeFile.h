#pragma once

#include "sources/BandLimitedResampler.h"
#include <juce_audio_formats/juce_audio_formats.h>

// The audio side of the recorder's take files: decoding a file into the
// recorder's rate and length, and writing a take as a WAV file. It holds no
// recorder state, so the recorder calls it outside its editing lock.
//
// Message thread (or any thread that owns the reader); never the audio thread.
class TakeFile
{
public:
    // File rates above this are refused: a damaged header with a huge rate
    // would otherwise make a short take read billions of source samples.
    static constexpr double maxFileRate = 768000.0;

    struct Decoded
    {
        // Two channels (a mono file on both) of length samples at the device rate.
        juce::AudioBuffer<float> audio;
        int length = 0;
        // The whole file's length at the device rate; above the capacity when
        // the file was cut.
        juce::int64 fullLength = 0;
    };

    // Reads the start of the reader's audio, brought to deviceRate by the
    // band-limited resampler, at most capacity samples; the source is read in
    // windows, so memory stays within the result. Samples pass the decoded-
    // sample check (DecodedSamples). False when the rates, the length or a
    // read fail.
    static bool decode (juce::AudioFormatReader& reader, double deviceRate, int capacity, Decoded& result);

    // Reads two channels of the reader (a mono file on both) in chunks, as a
    // resampler's source; the samples pass the decoded-sample check. Keeps a
    // reference to the reader. The jam looper's part files read through it too.
    static BandLimitedResampler::Source sourceOf (juce::AudioFormatReader& reader);

    // The frames the reader can really deliver: WAV and AIFF take their
    // length from a header that a damaged file can overstate, so no more
    // than the file's bytes hold. The jam looper's part files read this too.
    static juce::int64 readableLength (const juce::AudioFormatReader& reader);

    // Writes the audio (one or two channels) as a 32-bit floating-point WAV
    // without metadata, through a temporary file that then replaces the
    // target. An error text naming the file, empty on success.
    static juce::String writeWav (const juce::File& target, const juce::AudioBuffer<float>& audio, double sampleRate);

private:
    TakeFile() = delete;
};
