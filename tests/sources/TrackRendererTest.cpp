// Key shift and time stretch of whole tracks: lengths, pitch, and no aliasing
// when the key goes up.

#include "sources/TrackRenderer.h"
#include "SourcesTestAudio.h"
#include <gtest/gtest.h>

using namespace sourcestest;

namespace
{
constexpr double rate = 44100.0;
const std::atomic<bool> notCancelled { false };

juce::AudioBuffer<float> rendered (juce::AudioBuffer<float> audio, double ratio, int key)
{
    EXPECT_TRUE (TrackRenderer::render (audio, rate, ratio, key, notCancelled));
    return audio;
}

double middleFrequency (const juce::AudioBuffer<float>& audio, int channel = 0)
{
    const int n = audio.getNumSamples();
    return zeroCrossingFrequency (audio.getReadPointer (channel), n / 4, 3 * n / 4, rate);
}

// Energy left in x[start, end) after removing, block by block (0.25 s), the
// least-squares fit of a sinusoid at hz, against the energy there, in dB.
// A stretch that breaks the tone's phase at frame joins leaves a lot.
double residueDb (const float* x, int start, int end, double hz)
{
    const int block = (int) (rate / 4);
    const double omega = juce::MathConstants<double>::twoPi * hz / rate;
    double total = 0.0, left = 0.0;

    for (int b = start; b + block <= end; b += block)
    {
        double cc = 0.0, ss = 0.0, cs = 0.0, xc = 0.0, xs = 0.0, xx = 0.0;

        for (int i = 0; i < block; ++i)
        {
            const double c = std::cos (omega * i), s = std::sin (omega * i), v = x[b + i];
            cc += c * c; ss += s * s; cs += c * s; xc += v * c; xs += v * s; xx += v * v;
        }

        const double det = cc * ss - cs * cs;
        const double a = (xc * ss - xs * cs) / det, bs = (xs * cc - xc * cs) / det;
        total += xx;
        left += xx - (a * xc + bs * xs);
    }

    return 10.0 * std::log10 (juce::jmax (left, total * 1.0e-12) / total);
}
}

TEST (TrackRenderer, TempoChangesLengthButKeepsPitch)
{
    const int n = (int) rate * 3;
    const auto source = sine (2, n, 440.0, rate);

    for (double ratio : { 0.5, 0.75, 1.25, 1.5 })
    {
        SCOPED_TRACE (ratio);
        const auto out = rendered (source, ratio, 0);
        EXPECT_EQ (out.getNumSamples(), (int) (n / ratio));
        EXPECT_NEAR (middleFrequency (out), 440.0, 440.0 * 0.005);
        EXPECT_NEAR (middleFrequency (out, 1), 440.0, 440.0 * 0.005);
        // The stretched tone stays a tone at about its level.
        EXPECT_NEAR (out.getRMSLevel (0, n / 4, n / 4), 0.5 / std::sqrt (2.0), 0.05);
    }
}

TEST (TrackRenderer, BassNotesAndOneSidedPartsStayWholeWhenStretched)
{
    // The lowest notes of a bass line, and parts panned to one side: every
    // frame has to join the last one in phase, in whichever channel sounds.
    struct Case { double ratio; double hz; int channel; };
    const int n = (int) rate * 4;

    for (auto c : { Case { 0.7, 41.2, 0 }, Case { 1.5, 41.2, 1 }, Case { 0.7, 55.0, 1 },
                    Case { 1.5, 82.41, 0 }, Case { 0.7, 196.0, 1 }, Case { 1.5, 196.0, 0 } })
    {
        SCOPED_TRACE (juce::String (c.hz) + " Hz at tempo " + juce::String (c.ratio) + " in channel " + juce::String (c.channel));
        auto source = sine (2, n, c.hz, rate);
        source.clear (1 - c.channel, 0, n);

        const auto out = rendered (source, c.ratio, 0);
        const int m = out.getNumSamples();
        ASSERT_EQ (m, (int) (n / c.ratio));

        EXPECT_LT (residueDb (out.getReadPointer (c.channel), m / 8, m - m / 8, c.hz), -30.0);
        const auto cents = 1200.0 * std::log2 (middleFrequency (out, c.channel) / c.hz);
        EXPECT_NEAR (cents, 0.0, 1.0);
        EXPECT_EQ (out.getMagnitude (1 - c.channel, 0, m), 0.0f);
    }
}

TEST (TrackRenderer, HeldNotesJoinTheirFramesBetweenSamples)
{
    // A period that is no whole number of samples: frames that start on whole
    // samples only would join up to half a sample off, a step in phase that
    // grows with the pitch.
    struct Case { double ratio; double hz; };
    const int n = (int) rate * 4;

    for (auto c : { Case { 0.7, 82.41 }, Case { 1.5, 82.41 }, Case { 0.7, 110.0 }, Case { 1.25, 196.0 },
                    Case { 0.5, 329.63 }, Case { 1.5, 1318.5 } })
    {
        SCOPED_TRACE (juce::String (c.hz) + " Hz at tempo " + juce::String (c.ratio));
        const auto out = rendered (sine (2, n, c.hz, rate), c.ratio, 0);
        const int m = out.getNumSamples();

        for (int ch = 0; ch < 2; ++ch)
            EXPECT_LT (residueDb (out.getReadPointer (ch), m / 8, m - m / 8, c.hz), -75.0);
    }
}

TEST (TrackRenderer, KeyShiftMovesPitchByTheSemitoneRatioAtTheSameLength)
{
    const int n = (int) rate * 3;
    const auto source = sine (2, n, 440.0, rate);

    for (int key : { 12, 7, 1, -1, -5, -12 })
    {
        SCOPED_TRACE (key);
        const auto out = rendered (source, 1.0, key);
        const auto expected = 440.0 * std::pow (2.0, key / 12.0);
        EXPECT_EQ (out.getNumSamples(), n);
        EXPECT_NEAR (middleFrequency (out), expected, expected * 0.005);
    }

    // Key and tempo together: length from the tempo, pitch from the key.
    const auto both = rendered (source, 0.8, 3);
    EXPECT_EQ (both.getNumSamples(), (int) (n / 0.8));
    EXPECT_NEAR (middleFrequency (both), 440.0 * std::pow (2.0, 0.25), 3.0);
}

TEST (TrackRenderer, RaisingTheKeyDoesNotFoldHighContentBackIntoTheBand)
{
    // A 1 kHz tone with a strong tone near the top of the band. Shifted up, the
    // high tone lands above the Nyquist frequency and must vanish instead of
    // reappearing as a mirror image lower down.
    const int n = (int) rate * 2;
    auto source = sine (2, n, 1000.0, rate, 0.3f);
    const auto high = sine (2, n, 19000.0, rate, 0.5f);

    for (int ch = 0; ch < 2; ++ch)
        source.addFrom (ch, 0, high, ch, 0, n);

    for (int key : { 12, 7, 3 })
    {
        SCOPED_TRACE (key);
        const auto factor = std::pow (2.0, key / 12.0);
        const auto folded = rate - 19000.0 * factor;
        ASSERT_LT (folded, rate / 2);

        juce::AudioBuffer<float> shifted;
        ASSERT_TRUE (TrackRenderer::resample (source, factor, shifted, notCancelled));

        const int length = 16384;
        const int start = shifted.getNumSamples() / 2 - length / 2;
        const auto* x = shifted.getReadPointer (0);
        const auto wanted = toneAmplitude (x, start, length, 1000.0 * factor, rate);
        const auto alias = toneAmplitude (x, start, length, folded, rate);

        EXPECT_NEAR (wanted, 0.3, 0.02);
        EXPECT_LT (alias, 1.0e-4) << "folded tone at " << folded << " Hz";

        // And through the whole render (key shift, then stretch back).
        const auto out = rendered (source, 1.0, key);
        const auto outAlias = toneAmplitude (out.getReadPointer (0), n / 2 - length / 2, length, folded, rate);
        EXPECT_LT (outAlias, 1.0e-4);
    }
}

TEST (TrackRenderer, LimitsAndIdentity)
{
    const int n = 10000;
    const auto source = sine (2, n, 300.0, rate);

    // Key 0 at tempo 1.0 is the source, bit for bit.
    const auto same = rendered (source, 1.0, 0);
    ASSERT_EQ (same.getNumSamples(), n);
    for (int ch = 0; ch < 2; ++ch)
        EXPECT_EQ (0, std::memcmp (same.getReadPointer (ch), source.getReadPointer (ch), sizeof (float) * (size_t) n));

    // Tempo and key are clamped.
    EXPECT_EQ (rendered (source, 2.0, 0).getNumSamples(), (int) (n / 1.5));
    EXPECT_EQ (rendered (source, 0.3, 0).getNumSamples(), (int) (n / 0.5));
    EXPECT_DOUBLE_EQ (TrackRenderer::pitchFactor (20), 2.0);
    EXPECT_DOUBLE_EQ (TrackRenderer::pitchFactor (-20), 0.5);

    // Short inputs use a window of their own length; one sample still renders.
    for (int length : { 1, 2, 7, 1000, 2047 })
    {
        SCOPED_TRACE (length);
        const auto shortSource = sine (2, length, 300.0, rate);
        for (int key : { 0, 12, -12 })
        {
            const auto out = rendered (shortSource, 0.5, key);
            EXPECT_EQ (out.getNumSamples(), juce::jmax (1, (int) (length / 0.5)));
            EXPECT_FALSE (std::isnan (out.getSample (0, 0)));
        }
    }
}

TEST (TrackRenderer, CancelStopsEveryStep)
{
    const auto source = sine (2, 100000, 300.0, rate);
    const std::atomic<bool> cancel { true };
    juce::AudioBuffer<float> out;

    EXPECT_FALSE (TrackRenderer::resample (source, 1.5, out, cancel));
    EXPECT_FALSE (TrackRenderer::stretch (source, rate, 120000, out, cancel));
    auto copy = source;
    EXPECT_FALSE (TrackRenderer::render (copy, rate, 0.8, 2, cancel));
}

TEST (TrackRenderer, PeakBytesCoverEveryBufferAlive)
{
    const juce::int64 n = 1000000;
    // Unchanged: the decoded source only.
    EXPECT_EQ (TrackRenderer::peakBytes (n, 1.0, 0), n * 2 * 4);
    // Tempo only: source in place and the output.
    EXPECT_EQ (TrackRenderer::peakBytes (n, 0.5, 0), (2 * n + 2 * 2 * n) * 4);
    // Key up an octave: source and the half-length shifted copy, then that
    // copy and the output.
    EXPECT_EQ (TrackRenderer::peakBytes (n, 1.0, 12), (2 * n + 2 * n / 2) * 4);
    // Key down an octave: stretched first to half the length, then read at
    // half speed into the output.
    EXPECT_EQ (TrackRenderer::peakBytes (n, 1.0, -12), (2 * n + 2 * n / 2) * 4);
    // Slower and a little lower: resampling first makes fewer samples.
    EXPECT_FALSE (TrackRenderer::stretchesFirst (-2, 0.7));
    EXPECT_TRUE (TrackRenderer::stretchesFirst (-5, 1.0));
    EXPECT_FALSE (TrackRenderer::stretchesFirst (3, 1.0));
    // Then the shifted copy and the stretched output live together.
    const juce::int64 lower = TrackRenderer::resampledLength ((int) n, TrackRenderer::keyStep (-2));
    EXPECT_EQ (TrackRenderer::peakBytes (n, 0.7, -2), (2 * lower + 2 * TrackRenderer::renderedLength ((int) n, 0.7)) * 4);
    // Inputs with an odd window keep the frames' weights beside the output.
    EXPECT_EQ (TrackRenderer::peakBytes (1001, 0.5, 0), (2 * 1001 + 3 * 2002) * 4);
}
