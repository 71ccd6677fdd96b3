#pragma once

#include "sources/BandLimitedResampler.h"
#include <juce_audio_basics/juce_audio_basics.h>
#include <atomic>

// The offline key shift and time stretch of a backing track.
//
// The key is moved by resampling (the band-limited BandLimitedResampler, so
// raising the key does not fold high content back into the audible band), and
// the audio is stretched to the wanted length by a waveform-similarity
// overlap-add (WSOLA) with a Hann window, in whichever order costs less:
// resampling first when the key goes up (the audio gets shorter), mostly
// stretching first when it goes down (it would get longer). Each frame's start is aligned over a
// whole period of the lowest bass note, in both channels (FrameAligner), so
// bass lines and one-sided parts stay in phase, and placed between samples
// where the match lies between them (FractionalDelay), so that held notes
// join their frames without a step in phase. Every step checks the cancel
// flag at least every 16384 samples of work and returns false when it is set.
//
// Static functions, called on a backing-track loader thread; they allocate
// the buffers they return.
class TrackRenderer
{
public:
    static constexpr double minTempoRatio = 0.5;
    static constexpr double maxTempoRatio = 1.5;
    static constexpr int maxKeySemitones = 12;

    static double clampTempoRatio (double ratio);
    static int clampKey (int semitones);
    // 2^(key / 12) for the clamped key.
    static double pitchFactor (int keySemitones);

    // The step the key step reads the audio at: the fraction with a
    // denominator up to maxKeyDenominator nearest to the pitch factor, within
    // 0.03 cents of it (exact for whole octaves), so that the resampler's
    // every output lies on a phase of its table.
    static double keyStep (int keySemitones);
    static constexpr int maxKeyDenominator = 512;

    // Length of the key-shifted audio for n source samples: max (1, trunc (n / factor)).
    static int resampledLength (int numSamples, double factor);
    // Length of the rendered track for n source samples: max (1, trunc (n / ratio)).
    static int renderedLength (int numSamples, double tempoRatio);

    // The most memory rendering n stereo samples needs at once, in bytes,
    // including the decoded source.
    static juce::int64 peakBytes (juce::int64 numSamples, double tempoRatio, int keySemitones);

    // Renders the stereo source (at sampleRate) in place for the tempo ratio
    // and key (both clamped). Key 0 at ratio 1.0 leaves the audio untouched.
    static bool render (juce::AudioBuffer<float>& audio, double sampleRate, double tempoRatio, int keySemitones,
                        const std::atomic<bool>& cancel);

    // Reads the source at factor times its speed (pitch up by the factor,
    // length divided by it) into dest, low-passed below the new Nyquist
    // frequency when the factor is above 1.
    static bool resample (const juce::AudioBuffer<float>& source, double factor,
                          juce::AudioBuffer<float>& dest, const std::atomic<bool>& cancel);

    // Stretches the stereo input (at sampleRate) to outputLength samples
    // keeping its pitch. dest may hold audio no longer needed; its memory is
    // reused when large enough.
    static bool stretch (const juce::AudioBuffer<float>& input, double sampleRate, int outputLength,
                         juce::AudioBuffer<float>& dest, const std::atomic<bool>& cancel);

    static constexpr int cancelCheckInterval = 16384;

    // Whether the render stretches before it moves the key (else it
    // resamples first): the order with the fewer samples to make, weighed by
    // what each costs.
    static bool stretchesFirst (int keySemitones, double tempoRatio);

private:
    // The length the stretch makes before a key step by the factor that
    // then reads it to outputLength samples.
    static int stretchedLengthBeforeKey (int outputLength, double factor);

    static BandLimitedResampler::Fraction keyFraction (int keySemitones);

    // dest may be the buffer that held the source of an earlier step; its
    // memory is reused when large enough.
    static bool resampleTo (const juce::AudioBuffer<float>& source, const BandLimitedResampler& resampler, int length,
                            juce::AudioBuffer<float>& dest, const std::atomic<bool>& cancel);
};
