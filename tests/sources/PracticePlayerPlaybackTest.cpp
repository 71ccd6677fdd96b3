// Playing a loaded backing track on the audio thread: sample-accurate reads,
// seeking, loops, the end of the track, channels, the tap and tempo.

#include "sources/PracticePlayer.h"
#include "SourcesTestAudio.h"
#include "support/TestSupport.h"
#include "support/ToneResidue.h"
#include <gtest/gtest.h>

using namespace testsupport;
using namespace sourcestest;

namespace
{
constexpr double rate = 48000.0;
constexpr int length = 96000;   // two seconds

// Left is a ramp exact in float, right its negative.
float rampAt (int i) { return (float) i / 131072.0f; }

class PracticePlayerPlayback : public ::testing::Test
{
protected:
    void SetUp() override
    {
        juce::AudioBuffer<float> audio (2, length);
        for (int i = 0; i < length; ++i)
        {
            audio.setSample (0, i, rampAt (i));
            audio.setSample (1, i, -rampAt (i));
        }
        ASSERT_TRUE (writeWav (temp / "ramp.wav", audio, rate));
        load (1.0);
        player.prepare (rate, 4096, 2);
        player.setGain (1.0f);
    }

    void load (double tempoRatio)
    {
        player.load (temp / "ramp.wav", tempoRatio, 0);
        ASSERT_TRUE (pumpUntil ([&] { player.pollLoad(); return ! player.isLoading(); }, 30000));
        ASSERT_EQ (player.getLastError(), juce::String());
    }

    juce::AudioBuffer<float> block (int numSamples, int channels = 2)
    {
        juce::AudioBuffer<float> out (channels, numSamples);
        out.clear();
        player.render (out.getArrayOfWritePointers(), channels, numSamples, nullptr);
        return out;
    }

    // Expects the block to hold the ramp from the given source sample on.
    static void expectRamp (const juce::AudioBuffer<float>& out, int from, int count)
    {
        for (int i = 0; i < count; ++i)
        {
            ASSERT_EQ (out.getSample (0, i), rampAt (from + i)) << "sample " << i;
            ASSERT_EQ (out.getSample (1, i), -rampAt (from + i)) << "sample " << i;
        }
    }

    TempFolder temp;
    PracticePlayer player;
};
}

TEST_F (PracticePlayerPlayback, PlaysFromTheStartAndSeeksSampleAccurately)
{
    // Paused: nothing is added, the position stays.
    EXPECT_EQ (block (256).getMagnitude (0, 256), 0.0f);

    player.setPlaying (true);
    expectRamp (block (256), 0, 256);
    expectRamp (block (256), 256, 256);
    EXPECT_DOUBLE_EQ (player.getPositionSeconds(), 512 / rate);

    player.seek (0.5);
    expectRamp (block (256), 24000, 256);
    player.seek (0.0);
    expectRamp (block (16), 0, 16);

    // The level scales what is added, and existing content is kept.
    player.setGain (0.5f);
    juce::AudioBuffer<float> out (2, 8);
    out.clear();
    out.setSample (0, 0, 1.0f);
    player.render (out.getArrayOfWritePointers(), 2, 8, nullptr);
    EXPECT_EQ (out.getSample (0, 0), 1.0f + 0.5f * rampAt (16));
    EXPECT_EQ (out.getSample (0, 1), 0.5f * rampAt (17));
}

TEST_F (PracticePlayerPlayback, LoopsWrapSampleAccurately)
{
    player.setPlaying (true);
    player.setLoop (1.0, 1.01, true);   // samples 48000 to 48480
    player.seek (1.0);

    const auto out = block (1200);
    for (int i = 0; i < 1200; ++i)
        ASSERT_EQ (out.getSample (0, i), rampAt (48000 + i % 480)) << i;

    // A seek before the loop start plays from the loop start.
    player.seek (0.2);
    expectRamp (block (100), 48000, 100);

    // A loop whose start is not before its end is ignored.
    player.setLoop (1.5, 1.0, true);
    player.seek (1.0);
    expectRamp (block (1000), 48000, 1000);

    // Switched off, playback runs through the old loop end.
    player.setLoop (1.0, 1.01, false);
    player.seek (1.005);
    expectRamp (block (1000), 48240, 1000);
}

TEST_F (PracticePlayerPlayback, TheEndOfTheTrackStopsPlayback)
{
    player.setPlaying (true);
    player.seek (1.99);   // 480 samples before the end
    const auto out = block (960);
    expectRamp (out, length - 480, 480);
    EXPECT_EQ (out.getMagnitude (480, 480), 0.0f);
    EXPECT_FALSE (player.isPlaying());
    EXPECT_DOUBLE_EQ (player.getPositionSeconds(), 2.0);

    // The position stays at the end; a seek past the end stops at once.
    EXPECT_EQ (block (64).getMagnitude (0, 64), 0.0f);
    player.seek (0.0);
    player.setPlaying (true);
    block (64);
    player.seek (5.0);
    EXPECT_EQ (block (64).getMagnitude (0, 64), 0.0f);
    EXPECT_FALSE (player.isPlaying());
    EXPECT_DOUBLE_EQ (player.getPositionSeconds(), 2.0);
}

TEST_F (PracticePlayerPlayback, ExtraOutputsGetTheRightChannel)
{
    player.setPlaying (true);
    const auto out = block (64, 4);
    for (int i = 0; i < 64; ++i)
    {
        ASSERT_EQ (out.getSample (0, i), rampAt (i));
        ASSERT_EQ (out.getSample (1, i), -rampAt (i));
        ASSERT_EQ (out.getSample (2, i), -rampAt (i));
        ASSERT_EQ (out.getSample (3, i), -rampAt (i));
    }
}

TEST_F (PracticePlayerPlayback, TheTapHoldsWhatTheLastBlockAdded)
{
    player.prepare (rate, 64, 2);
    player.setPlaying (true);

    // A block longer than prepared: only the first 64 samples reach the tap.
    const auto out = block (128);
    auto tap = player.getTap();
    ASSERT_TRUE (tap.filled);
    ASSERT_EQ (tap.numChannels, 2);
    ASSERT_EQ (tap.numSamples, 64);
    for (int i = 0; i < 64; ++i)
    {
        ASSERT_EQ (tap.channels[0][i], out.getSample (0, i));
        ASSERT_EQ (tap.channels[1][i], out.getSample (1, i));
    }

    player.setPlaying (false);
    block (128);
    tap = player.getTap();
    EXPECT_FALSE (tap.filled);
    for (int i = 0; i < 64; ++i)
        ASSERT_EQ (tap.channels[0][i], 0.0f);

    // One output channel gives a one-channel tap.
    player.prepare (rate, 64, 1);
    EXPECT_EQ (player.getTap().numChannels, 1);
}

TEST_F (PracticePlayerPlayback, AnotherDeviceRateIsReachedThroughTheBandLimitedResampler)
{
    // A 15 kHz tone at 44.1 kHz: linear interpolation to 48 kHz left a spur
    // 11 dB below it.
    const double fileRate = 44100.0;
    juce::AudioBuffer<float> audio (2, (int) fileRate * 2);
    for (int i = 0; i < audio.getNumSamples(); ++i)
    {
        audio.setSample (0, i, 0.5f * (float) std::sin (2.0 * M_PI * 15000.0 * i / fileRate));
        audio.setSample (1, i, -audio.getSample (0, i));
    }
    ASSERT_TRUE (writeWav (temp / "tone.wav", audio, fileRate));

    const auto expectClean = [&] (double deviceRate)
    {
        SCOPED_TRACE (deviceRate);
        const int blockLength = (int) deviceRate / 10;
        std::vector<float> left;
        for (int b = 0; b < 5; ++b)
        {
            const auto out = block (blockLength);
            for (int i = 0; i < blockLength; ++i)
            {
                ASSERT_EQ (out.getSample (1, i), -out.getSample (0, i));
                left.push_back (out.getSample (0, i));
            }
        }
        const auto r = toneResidue (left.data() + blockLength, (int) left.size() - blockLength, 15000.0, deviceRate);
        EXPECT_NEAR (r.toneRms * std::sqrt (2.0), 0.5, 0.001);
        EXPECT_LT (r.dBc(), -100.0);
    };

    player.prepare (48000.0, 4800, 2);
    player.load (temp / "tone.wav", 1.0, 0);
    ASSERT_TRUE (pumpUntil ([&] { player.pollLoad(); return ! player.isLoading(); }, 30000));
    player.setPlaying (true);
    expectClean (48000.0);

    // The device changes its rate while the track plays: the message thread's
    // next poll hands the audio thread a resampler for the new one.
    player.prepare (96000.0, 9600, 2);
    player.pollLoad();
    expectClean (96000.0);
    EXPECT_TRUE (player.isPlaying());
}

TEST_F (PracticePlayerPlayback, TimesAreSecondsOfTheSourceAtAnyTempo)
{
    load (0.5);
    EXPECT_DOUBLE_EQ (player.getDurationSeconds(), 2.0);
    player.setPlaying (true);

    // One second of the wall clock plays half a second of the song.
    for (int i = 0; i < 48000 / 480; ++i)
        block (480);
    EXPECT_NEAR (player.getPositionSeconds(), 0.5, 1.0e-9);

    player.seek (1.5);
    block (48);
    EXPECT_NEAR (player.getPositionSeconds(), 1.5 + 0.5 * 48 / rate, 1.0e-9);
}

TEST_F (PracticePlayerPlayback, ANewLoadStopsPlaybackAndSilencesTheOldTrack)
{
    player.setPlaying (true);
    block (64);

    player.load (temp / "ramp.wav", 1.2, 0);
    EXPECT_FALSE (player.isPlaying());
    player.setPlaying (true);
    EXPECT_EQ (block (64).getMagnitude (0, 64), 0.0f);

    ASSERT_TRUE (pumpUntil ([&] { player.pollLoad(); return ! player.isLoading(); }, 30000));
    const auto out = block (64);
    EXPECT_GT (out.getMagnitude (0, 64), 0.0f);
    EXPECT_EQ (out.getSample (0, 0), 0.0f);   // from the start

    player.unload();
    EXPECT_DOUBLE_EQ (player.getDurationSeconds(), 0.0);
    EXPECT_EQ (block (64).getMagnitude (0, 64), 0.0f);
}
