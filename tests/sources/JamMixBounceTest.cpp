// The mix bounce: a jam of drums and loops rendered offline to a WAV file
// that ends on its last bar line and holds exactly the sum of its parts.

#include "sources/RiffRecorder.h"
#include "sources/SourcesTestAudio.h"
#include "support/BeatJson.h"
#include "support/TestSupport.h"
#include <gtest/gtest.h>

using testsupport::TempFolder;

namespace
{
    // Parts are filled with known audio directly, without recording, then exportMix writes a WAV
    // that is read back and compared with a mix computed here. Most lengths rest on one figure: at
    // 120 BPM a beat is 24000 samples at this rate, so a 4/4 bar is 96000. Part A is laid out
    // first and part B follows it, each once.
    constexpr double rate = 48000.0;

    // Noise within plus or minus level, the same on each run for a given seed. Unlike a tone it
    // does not repeat, so a loop placed even one sample off fails the comparison. The low default
    // leaves headroom for the drums: a mix above full scale is scaled and would no longer be the
    // plain sum.
    juce::AudioBuffer<float> signal (int frames, int seed, float level = 0.1f)
    {
        juce::AudioBuffer<float> audio (2, frames);
        juce::Random random (seed);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < frames; ++i)
                audio.setSample (c, i, level * (random.nextFloat() * 2.0f - 1.0f));
        return audio;
    }

    // The clear is needed because a new AudioBuffer does not zero its samples.
    juce::AudioBuffer<float> silence (int frames)
    {
        juce::AudioBuffer<float> audio (2, frames);
        audio.clear();
        return audio;
    }

    void putPart (RiffRecorder& jam, int part, const juce::AudioBuffer<float>& audio, int bars)
    {
        ASSERT_TRUE (jam.replacePartAudio (part, audio.getReadPointer (0), audio.getReadPointer (1), audio.getNumSamples(), bars));
    }

    // Exports the mix, checks its format and returns its audio. The export adds .wav to a name
    // without it, and the path read back is formed by appending too: "peak 1.5" becomes "peak
    // 1.5.wav", where replacing the extension would cut it to "peak 1.wav".
    juce::AudioBuffer<float> bounced (RiffRecorder& jam, const juce::File& file, double bpm = 120.0, int numerator = 4)
    {
        EXPECT_TRUE (jam.exportMix (file, bpm, numerator, 4));
        const auto content = sourcestest::readWav (file.hasFileExtension ("wav") ? file : file.getSiblingFile (file.getFileName() + ".wav"));
        EXPECT_EQ (content.sampleRate, rate);
        EXPECT_EQ (content.bitsPerSample, 32u);
        EXPECT_EQ (content.audio.getNumChannels(), 2);
        return content.audio;
    }

    float gainOf (float db) { return std::pow (10.0f, db / 20.0f); }
}

TEST (JamMixBounce, TheMixIsItsDrumsPlusItsLoopsInSongOrderToTheLastBarLine)
{
    TempFolder temp;
    // A four bars long at 120 BPM, B two bars shorter than its bars, on a JSON beat.
    const auto a = signal (4 * 96000, 1), b = signal (150000, 2);
    auto kick = testsupport::silentGrid();
    kick[0][0] = 120;
    const auto beat = testsupport::beatJson (kick, kick, 0.0, 4, "Kick on one");

    // Both jams get the same lengths and bar counts, so the loops' sound is the one difference
    // between the two mixes.
    auto setUp = [&] (RiffRecorder& jam, bool withLoops)
    {
        jam.prepare (rate, 128, 2);
        jam.setPartStyle (0, 12);
        ASSERT_EQ (jam.setPartBeat (1, beat), "");
        putPart (jam, 0, withLoops ? a : silence (a.getNumSamples()), 4);
        putPart (jam, 1, withLoops ? b : silence (b.getNumSamples()), 2);
    };

    // The same jam with silent loops plays the same drums.
    RiffRecorder jam, drumsOnly;
    setUp (jam, true);
    setUp (drumsOnly, false);

    // The Sunday folder does not exist yet; the export has to create it.
    const auto mix = bounced (jam, (temp / "Sunday").getChildFile ("Mix"));
    const auto drums = bounced (drumsOnly, temp / "Drums.wav");
    // Four bars of A and two of B. B holds 150000 of its 192000 samples, so the last 42000 of the
    // mix are drums alone.
    ASSERT_EQ (mix.getNumSamples(), 6 * 96000);
    ASSERT_EQ (drums.getNumSamples(), 6 * 96000);
    EXPECT_TRUE ((temp / "Sunday").getChildFile ("Mix.wav").existsAsFile());

    const float gain = gainOf (jam.getLoopLevelDb());
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < mix.getNumSamples(); ++i)
        {
            const float loop = i < 4 * 96000 ? a.getSample (c, i)
                             : i - 4 * 96000 < b.getNumSamples() ? b.getSample (c, i - 4 * 96000) : 0.0f;
            ASSERT_NEAR (mix.getSample (c, i), drums.getSample (c, i) + gain * loop, 1e-6f) << c << " " << i;
        }

    // Drums play in both parts: A's style every beat, B's beat only on one.
    auto energy = [&] (int from, int length)
    {
        double sum = 0.0;
        for (int i = from; i < from + length; ++i)
            sum += drums.getSample (0, i) * drums.getSample (0, i);
        return sum;
    };

    EXPECT_GT (energy (0, 96000), 1.0);
    // B's second bar starts at 5 * 96000. Its first beat has the kick, while its second half, from
    // 48000 samples on, must be nearly silent.
    EXPECT_GT (energy (5 * 96000, 24000), 1.0);
    EXPECT_LT (energy (5 * 96000 + 48000, 48000), 1e-3);

    // A 4-bar A with audio and a B of drums alone make 12 seconds.
    RiffRecorder twelve;
    twelve.prepare (rate, 128, 2);
    putPart (twelve, 0, a, 4);
    twelve.setPartBars (1, 2);
    EXPECT_EQ (bounced (twelve, temp / "Twelve").getNumSamples(), 12 * 48000);
}

TEST (JamMixBounce, LooperLoopsPlayTheirOwnLengthsAtTheirLevel)
{
    TempFolder temp;
    RiffRecorder jam;
    jam.prepare (rate, 128, 2);
    ASSERT_TRUE (jam.setLooperMode (true, 0.0));
    jam.setLoopLevelDb (-3.0f);
    const auto a = signal (158000, 3), b = signal (101000, 4);
    putPart (jam, 0, a, 1);
    putPart (jam, 1, b, 1);

    const auto mix = bounced (jam, temp / "Looper", 97.0, 3);
    // The loops' own lengths add up to 259000 samples. A 3/4 bar at 97 BPM is about 89072, so
    // rounding to bars would give another length.
    ASSERT_EQ (mix.getNumSamples(), 158000 + 101000);
    const float gain = gainOf (-3.0f);

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < mix.getNumSamples(); ++i)
            ASSERT_NEAR (mix.getSample (c, i), gain * (i < 158000 ? a.getSample (c, i) : b.getSample (c, i - 158000)), 1e-6f) << i;
}

TEST (JamMixBounce, AMixAboveFullScaleIsScaledToJustBelowIt)
{
    TempFolder temp;

    for (float peak : { 1.5f, 0.9f })
    {
        RiffRecorder jam;
        jam.prepare (rate, 128, 2);
        jam.setPartDrums (0, false);
        jam.setPartDrums (1, false);
        jam.setLoopLevelDb (0.0f);
        auto a = signal (96000, 5, 0.5f);
        // The planted sample is the loudest, as the noise stays within 0.5, and it is negative, so
        // the peak has to be found by magnitude. At 1.5 the factor is 0.98 / 1.5, about 0.653, and
        // the sample ends at -0.98; at 0.9 nothing changes.
        a.setSample (1, 777, -peak);
        putPart (jam, 0, a, 1);

        const auto mix = bounced (jam, temp / ("peak " + juce::String (peak)));
        ASSERT_EQ (mix.getNumSamples(), 96000);
        const float scale = peak > 1.0f ? 0.98f / peak : 1.0f;
        EXPECT_FLOAT_EQ (mix.getSample (1, 777), -peak * scale);
        // The peak is in the right channel, but the left one is scaled by the same factor, which
        // keeps the stereo balance.
        EXPECT_FLOAT_EQ (mix.getSample (0, 5000), a.getSample (0, 5000) * scale);
    }
}

TEST (JamMixBounce, NothingIsWrittenWhileRecordingOrWithNothingToPlay)
{
    TempFolder temp;
    RiffRecorder jam;
    jam.prepare (rate, 128, 2);

    // No loops and no drums.
    jam.setPartDrums (0, false);
    jam.setPartDrums (1, false);
    EXPECT_FALSE (jam.exportMix (temp / "nothing", 120.0, 4, 4));

    // LOOPER mode plays no bars of drums alone.
    jam.setPartDrums (0, true);
    ASSERT_TRUE (jam.setLooperMode (true, 0.0));
    EXPECT_FALSE (jam.exportMix (temp / "looper", 120.0, 4, 4));
    ASSERT_TRUE (jam.setLooperMode (false, 0.0));

    // Drums alone in SYNC mode are a mix; a take under way is not.
    EXPECT_TRUE (jam.exportMix (temp / "drums", 120.0, 4, 4));
    ASSERT_TRUE (jam.record());
    EXPECT_FALSE (jam.exportMix (temp / "recording", 120.0, 4, 4));

    // A refused export must not leave even an empty file behind.
    EXPECT_FALSE ((temp / "nothing.wav").exists());
    EXPECT_FALSE ((temp / "looper.wav").exists());
    EXPECT_TRUE ((temp / "drums.wav").existsAsFile());
    EXPECT_FALSE ((temp / "recording.wav").exists());
}
