// The recorder inside the engine on the JACK server: a tone played into the
// application's input is recorded after a count-in over a backing track,
// dubbed, undone and played back, and its files land in the Recordings folder.

#include "app/ProfileStore.h"
#include "audio/AudioEngine.h"
#include "audio/JackProbe.h"
#include "sources/RecorderDeck.h"
#include "sources/SourcesTestAudio.h"
#include "support/TestSupport.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <vector>

using namespace testsupport;
using recordertest::readWav;

namespace
{
    constexpr double rate = 48000.0;
    constexpr int samplesPerQuarter = 24000;   // at the transport's 120 BPM

    // Where the samples appear exactly in what the probe recorded, from a frame on; -1 when nowhere.
    int findIn (const std::vector<float>& recorded, int from, int frames, const float* x, int length)
    {
        for (int o = from; o + length <= frames; ++o)
        {
            int i = 0;
            while (i < length && std::abs (recorded[(size_t) (o + i)] - x[i]) <= 1.0e-6f)
                ++i;

            if (i == length)
                return o;
        }

        return -1;
    }

    // The audio was heard sample for sample, in order, block by block: a
    // cycle the busy server reported late may have garbled what the probe
    // heard of two blocks, and is forgiven that much.
    void expectHeardInStep (const Probe& probe, const juce::AudioBuffer<float>& audio, int xrunsBefore, const char* what)
    {
        constexpr int block = 128;
        const int blocks = audio.getNumSamples() / block;
        const int forgiven = 2 * (probe.getXruns() - xrunsBefore);

        for (int c = 0; c < 2; ++c)
        {
            int found = 0, from = 0;

            for (int b = 0; b < blocks; ++b)
            {
                const int at = findIn (probe.samples (c), from, probe.recordedFrames(), audio.getReadPointer (c) + b * block, block);

                if (at >= 0)
                {
                    ++found;
                    from = at + block;
                }
            }

            EXPECT_GE (found, juce::jmax (blocks / 2, blocks - forgiven)) << what << ", channel " << c
                << ": " << found << " of " << blocks << " blocks heard in step";
        }
    }

    float amplitudeOf (const float* x, int length, double hz)
    {
        return (float) sourcestest::toneAmplitude (x, 0, length, hz, rate);
    }

    // The level of a tone the probe fed in, as the median over 10 ms windows:
    // a cycle the busy server dropped from the probe's feed leaves a gap in
    // what was recorded, which must not count against the recorder.
    float fedAmplitudeOf (const float* x, int length, double hz)
    {
        constexpr int window = 480;   // whole periods of 1000 and 1500 Hz at 48 kHz
        std::vector<float> levels;

        for (int start = 0; start + window <= length; start += window)
            levels.push_back ((float) sourcestest::toneAmplitude (x, start, window, hz, rate));

        if (levels.empty())
            return 0.0f;

        std::nth_element (levels.begin(), levels.begin() + (long) levels.size() / 2, levels.end());
        return levels[levels.size() / 2];
    }
}

TEST (AudioRecorderAudio, ATakeIsRecordedAfterACountInDubbedUndoneAndPlayedBack)
{
    TempFolder profile, temp;

    // A backing track: its own tone, heard at the player's gain of 0.7.
    const auto backingFile = temp / "backing.wav";
    ASSERT_TRUE (sourcestest::writeWav (backingFile, sourcestest::sine (2, 30 * 48000, 220.0, rate, 0.3f), rate));

    AudioEngine engine (profile.get());
    auto& recorder = engine.getRecorder();
    auto& transport = engine.getTransport();
    engine.practicePlayer.load (backingFile, 1.0, 0);
    ASSERT_TRUE (pumpUntil ([&] { engine.practicePlayer.pollLoad(); return ! engine.practicePlayer.isLoading(); }, 30000));
    ASSERT_EQ (engine.practicePlayer.getLastError(), "");

    ASSERT_TRUE (openOnJack (engine)) << engine.getLastDeviceError();
    engine.setOutputMuted (false);

    Probe probe ("tonmarr-test-recorder", 48000 * 8);
    ASSERT_TRUE (probe.isOpen());
    ASSERT_TRUE (probe.feed (appPort (true, 1)));
    ASSERT_TRUE (probe.listen (appPort (false, 1), 0));
    ASSERT_TRUE (probe.listen (appPort (false, 2), 1));
    probe.playSine (0.4f, 1000.0);
    engine.practicePlayer.setPlaying (true);
    pump (200);

    //==============================================================================
    // A take after a count-in of four quarter notes, over the backing track.
    int xruns = probe.getXruns();
    probe.record();
    ASSERT_TRUE (recorder.startRecording (4, false, "Blue Moon"));
    EXPECT_EQ (recorder.getState(), AudioRecorder::countingIn);
    EXPECT_EQ (recorder.getTakeName(), "Blue Moon - Take 1");
    ASSERT_TRUE (pumpUntil ([&] { return recorder.getState() == AudioRecorder::recording; }, 10000));
    EXPECT_EQ (recorder.getCountInRemaining(), 0);

    // The take began on a quarter note of the transport: the sample where it
    // began is the transport's position less what was recorded (or, read
    // between the capture and the transport's advance, one block less).
    bool onQuarterNote = false, measured = false;
    for (int tries = 0; tries < 1000 && ! measured; ++tries)
    {
        const auto before = transport.getSamplePosition();
        const auto done = (juce::int64) std::llround (recorder.getRecordSeconds() * rate);
        measured = done > 0 && transport.getSamplePosition() == before;

        if (measured)
            onQuarterNote = (before - done) % samplesPerQuarter == 0 || (before - done + 128) % samplesPerQuarter == 0;
        else
            juce::Thread::sleep (1);
    }
    ASSERT_TRUE (measured);
    EXPECT_TRUE (onQuarterNote);

    ASSERT_TRUE (pumpUntil ([&] { return recorder.getRecordSeconds() >= 1.0; }, 10000));
    ASSERT_TRUE (recorder.stopRecording());
    pump (100);
    EXPECT_TRUE (recorder.hasTake());
    EXPECT_TRUE (recorder.hasPracticeMix());
    EXPECT_TRUE (recorder.hasUnsavedChanges());

    // Written as the panel names it, in the song's folder of Recordings.
    const auto takeFile = AudioRecorder::songRecordingsFolder ("Blue Moon").getChildFile (recorder.getTakeName() + ".wav");
    EXPECT_EQ (takeFile, ProfileStore::getMediaFolder().getChildFile ("Recordings/Blue Moon/Blue Moon - Take 1.wav"));
    ASSERT_TRUE (recorder.writeTakeWav (takeFile, AudioRecorder::takeWithLayer));
    EXPECT_FALSE (recorder.hasUnsavedChanges());
    const auto take = readWav (takeFile);
    EXPECT_EQ (take.sampleRate, rate);
    EXPECT_EQ (take.bitsPerSample, 32u);
    EXPECT_TRUE (take.floatingPoint);
    ASSERT_EQ (take.audio.getNumChannels(), 2);
    ASSERT_GE (take.audio.getNumSamples(), 48000);
    for (int c = 0; c < 2; ++c)
    {
        EXPECT_NEAR (fedAmplitudeOf (take.audio.getReadPointer (c), 48000, 1000.0), 0.4f, 0.005f) << c;
        EXPECT_LT (amplitudeOf (take.audio.getReadPointer (c), 48000, 220.0), 0.002f) << "the backing track is not in the take";
    }

    // With the backing track, the take is what the player heard, in step.
    const auto mixFile = temp / "Blue Moon - Take 1 - Practice Mix.wav";
    ASSERT_TRUE (recorder.writeTakeWav (mixFile, AudioRecorder::takeWithBackingTrack));
    const auto mix = readWav (mixFile);
    EXPECT_NEAR (amplitudeOf (mix.audio.getReadPointer (0), 48000, 220.0), 0.21f, 0.005f);
    expectHeardInStep (probe, mix.audio, xruns, "the take with its backing track");

    //==============================================================================
    // A dub of another tone; the take plays meanwhile.
    engine.practicePlayer.setPlaying (false);
    probe.playSine (0.2f, 1500.0);
    pump (200);
    xruns = probe.getXruns();
    probe.record();
    ASSERT_TRUE (recorder.startDub (0, false));
    ASSERT_TRUE (pumpUntil ([&] { return recorder.getState() == AudioRecorder::idle; }, 10000));
    EXPECT_EQ (recorder.getDubCount(), 1);
    EXPECT_TRUE (recorder.canUndoDub());
    EXPECT_TRUE (recorder.hasUnsavedChanges());

    const auto layerFile = temp / "layer.wav";
    ASSERT_TRUE (recorder.writeTakeWav (layerFile, AudioRecorder::dubLayerOnly));
    const auto layer = readWav (layerFile);
    ASSERT_EQ (layer.audio.getNumSamples(), take.audio.getNumSamples());
    EXPECT_NEAR (fedAmplitudeOf (layer.audio.getReadPointer (0) + 4800, 24000, 1500.0), 0.2f, 0.005f);
    EXPECT_LT (amplitudeOf (layer.audio.getReadPointer (0) + 4800, 24000, 1000.0), 0.002f);

    // The player heard the take under the layer, sample for sample in step.
    const float level = std::pow (10.0f, AudioRecorder::defaultLevelDb / 20.0f);
    auto heardDuringDub = layer.audio;
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < heardDuringDub.getNumSamples(); ++i)
            heardDuringDub.setSample (c, i, layer.audio.getSample (c, i) + take.audio.getSample (c, i) * level);
    expectHeardInStep (probe, heardDuringDub, xruns, "the take under the dub");

    const auto dubbedFile = temp / "dubbed.wav";
    ASSERT_TRUE (recorder.writeTakeWav (dubbedFile, AudioRecorder::takeWithLayer));
    const auto dubbed = readWav (dubbedFile);
    EXPECT_NEAR (fedAmplitudeOf (dubbed.audio.getReadPointer (1) + 4800, 24000, 1000.0), 0.4f, 0.005f);
    EXPECT_NEAR (fedAmplitudeOf (dubbed.audio.getReadPointer (1) + 4800, 24000, 1500.0), 0.2f, 0.005f);

    //==============================================================================
    // Undo: the take is as it was written before the dub.
    ASSERT_TRUE (recorder.undoDub());
    EXPECT_EQ (recorder.getDubCount(), 0);
    const auto undoneFile = temp / "undone.wav";
    ASSERT_TRUE (recorder.writeTakeWav (undoneFile, AudioRecorder::takeWithLayer));
    const auto undone = readWav (undoneFile);
    ASSERT_EQ (undone.audio.getNumSamples(), take.audio.getNumSamples());
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < undone.audio.getNumSamples(); ++i)
            ASSERT_EQ (undone.audio.getSample (c, i), take.audio.getSample (c, i)) << c << " " << i;

    //==============================================================================
    // Playback: the take at its level, once.
    probe.playSine (0.0f, 1000.0);
    pump (200);
    xruns = probe.getXruns();
    probe.record();
    ASSERT_TRUE (recorder.play());
    ASSERT_TRUE (pumpUntil ([&] { return recorder.getState() == AudioRecorder::idle; }, 10000));
    ASSERT_TRUE (pumpUntil ([&] { return probe.hasRecorded (take.audio.getNumSamples() + 4800); }, 10000));

    auto played = take.audio;
    played.applyGain (level);
    expectHeardInStep (probe, played, xruns, "the take's playback");
}
