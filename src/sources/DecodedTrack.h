#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// One loaded backing track: the rendered stereo audio (after key shift and time
// stretch) at the file's own sample rate. Owned by one holder at a time: a
// loader job, a hand-over slot or the audio thread.
struct DecodedTrack
{
    juce::AudioBuffer<float> audio;
    double sampleRate = 44100.0;
    double durationSeconds = 0.0;   // of the source, before stretching
    double tempoRatio = 1.0;        // the ratio the audio was rendered for
    juce::String error;             // empty on success
    double cutSeconds = 0.0;        // what a cut-off file lacks of its stated length
    bool cutOff = false;            // the file is cut short (by cutSeconds, where it states its length)
};
