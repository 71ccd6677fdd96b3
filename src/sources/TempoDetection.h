#pragma once

#include <vector>

// The tempo of recorded or dropped loop audio, for the jam looper's FIT and
// MATCH edits: an onset envelope (how sharply the level rises, 200 values a
// second whatever the sample rate), the autocorrelation score of one beat
// period on it, the tempo search over those scores, and where a bar grid of
// a given tempo fits the onsets best.
//
// Pure functions over plain sample arrays with no state between calls: any
// thread. They report failure through their results alone (an empty
// envelope, a score of -1, false).
namespace TempoDetection
{
    struct OnsetEnvelope
    {
        std::vector<float> values;  // one onset strength per hop, the largest 1
        int count = 0;              // 0 when the input was too short
        int hop = 0;                // input samples per value
        double rate = 200.0;        // values per second: the sample rate over the hop
    };

    // About this many envelope values a second, whatever the sample rate.
    constexpr double envelopeRate = 200.0;

    // Slowest and fastest tempo of a result; the lag search itself spans
    // about 70 to 179 BPM and folds nothing, so its results lie there.
    constexpr double minBpm = 40.0;
    constexpr double maxBpm = 300.0;

    // Scores below this say the audio has no clear beat.
    constexpr double minScore = 0.12;

    // right may be null (a mono source).
    OnsetEnvelope onsetEnvelope (const float* left, const float* right, int numSamples, double sampleRate);

    // The normalised autocorrelation of the envelope at a lag (in envelope
    // values), weighted towards tempos near 120 BPM; -1 when it cannot be
    // computed (lag out of range, or an envelope without energy).
    double tempoScore (const OnsetEnvelope& envelope, int lag);

    // The tempo of at least 1.5 seconds of audio, as a whole BPM from 40 to
    // 300. bpm is 0 when the result is false.
    bool detectTempoOf (const float* left, const float* right, int numSamples, double sampleRate, double& bpm);

    // The envelope frame at which a bar grid of sixteenths at bpm, with
    // quarterBeatsPerBar beats a bar, lines up best with the onsets (strong
    // onsets on the downbeats, then the half bar, the beats and the eighths);
    // -1 when the envelope is too short for a bar of offsets or bpm is below
    // 40.
    int beatGridOffset (const OnsetEnvelope& envelope, double bpm, int quarterBeatsPerBar);
}
