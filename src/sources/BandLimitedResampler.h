#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <functional>
#include <vector>

// Brings audio to another sample rate through a Kaiser-windowed sinc,
// tabulated at fractional positions (a polyphase kernel): the one resampler
// of the backing-track player, the key shift, and the recorder's and the jam
// looper's takes, loops and imports.
//
// The cut-off follows the lower of the two Nyquist frequencies, so reading
// slower (to a higher rate) removes the images above the source's band and
// reading faster removes what would fold back below the new one. The pass
// band reaches 86 % of the lower Nyquist frequency (19 kHz at 44.1 kHz), the
// stop band starts at it and lies more than 100 dB down.
//
// A resampler is made for one step (source samples per output sample),
// given as a number or as an exact fraction, and allocates its kernel table
// when made; reading is then free of allocation
// and locks, so the audio thread may read through one made elsewhere.
class BandLimitedResampler
{
public:
    explicit BandLimitedResampler (double step);

    // For the step numerator / denominator exactly (denominator up to
    // maxExactDenominator; a larger one is taken as the plain step): every
    // output of convert() then lies on a tabulated phase, so it needs no
    // blend between phases and runs faster.
    BandLimitedResampler (int numerator, int denominator);

    static constexpr int maxExactDenominator = 1024;

    // The fraction with a denominator up to maxDenominator nearest to the
    // step (relative error), the smallest denominator among equals.
    struct Fraction { int numerator, denominator; };
    static Fraction nearestFraction (double step, int maxDenominator) noexcept;

    double getStep() const noexcept { return step; }

    // Source samples the kernel uses on each side of a position.
    int getReach() const noexcept { return half; }

    // The reach a resampler made for this step has.
    static int reachFor (double step) noexcept;

    // The stereo value at a position between source samples; samples outside
    // [0, n) count as silence.
    void readAt (const float* left, const float* right, int n, double position,
                 float& outLeft, float& outRight) const noexcept;

    // The same for one channel.
    float readAt (const float* samples, int n, double position) const noexcept;

    // Fills two channels of source frames [start, start + count), zeroed
    // beforehand, from wherever they are read; false on a failed read.
    using Source = std::function<bool (juce::int64 start, int count, float* left, float* right)>;

    // Writes count output samples of the source (sourceLength frames), the
    // first at source position 0, reading the source in windows so that
    // memory stays small whatever its length. keepGoing, when given, is asked
    // between windows; false from it or from the source stops the
    // conversion with false.
    bool convert (const Source& source, juce::int64 sourceLength, float* outLeft, float* outRight, int count,
                  const std::function<bool()>& keepGoing = {}) const;

    static bool isUsableRate (double rate) noexcept;

    // The length n samples have at another rate, rounded, within [0, cap].
    static int resampledLength (int n, double from, double to, int cap) noexcept;

    // Fills a zeroed buffer of cap samples with n source samples at another
    // rate (resampledLength of them); a plain copy at the same rate.
    static void resampleInto (float* destination, const float* source, int n, double from, double to, int cap);

    static constexpr int outputsPerWindow = 16384;

private:
    void buildBank (int phasesAtLeast);
    const float* rowFor (double position, juce::int64& first, float& fraction) const noexcept;
    void readExactRun (const float* left, const float* right, int width, juce::int64 firstNeeded,
                       juce::int64 firstOutput, int made, float* outLeft, float* outRight) const noexcept;

    double step = 1.0;
    int half = 1;        // taps on each side
    int taps = 2;        // 2 * half
    int stride = 8;      // a row padded to whole vectors
    int phases = 1;
    // The exact step numerator / denominator; 0 when the step is a plain double.
    juce::int64 numerator = 0, denominator = 0;
    // Per phase: the taps, then their differences to the next phase.
    std::vector<float> bank;

    JUCE_DECLARE_NON_COPYABLE (BandLimitedResampler)
};
