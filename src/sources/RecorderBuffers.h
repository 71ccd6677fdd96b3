#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// The audio recorder's six buffers, each one capacity long: record (the
// recording in progress or the latest dub layer), take and practice mix,
// left and right, with how far each pair was ever written, so that a restart
// at the same rate clears only what was used. Allocated and resized on the
// message thread under the recorder's editing lock; the audio thread reads
// and writes the samples.
struct RecorderBuffers
{
    juce::HeapBlock<float> record[2], take[2], mix[2];
    int recordExtent = 0, takeExtent = 0;

    // Zeroed memory; on Linux its pages cost nothing until they are written.
    bool allocate (int length);

    // The audio of older buffers at another rate, resampled into these.
    void resampleFrom (const RecorderBuffers& old, int recordSamples, int takeSamples,
                       double oldRate, double newRate, int capacity);

    // Clears what lies past the recording and the take up to where the pairs were written.
    void clearBeyond (int recordSamples, int takeSamples);

    // The recording (the left channel twice for mono) becomes the take's first samples.
    void copyRecordToTake (int numSamples, bool stereo);
    // Adds the kept layer into the take, each sample limited to +-limit.
    void mergeRecordIntoTake (int numSamples, float limit);
    void clearRecord (int numSamples);

    // The first numSamples of what a take file holds, into every channel of
    // audio, limited to +-1: the layer alone, or the take with the layer
    // and the practice mix as asked.
    void mixDown (juce::AudioBuffer<float>& audio, int numSamples, bool layerOnly, bool withLayer, bool withMix) const;

    // Clears [from, to) of a buffer; nothing for a null buffer or an empty range.
    static void clearRange (float* buffer, int from, int to);
};
