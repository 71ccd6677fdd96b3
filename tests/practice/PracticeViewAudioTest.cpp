// The Practice view playing through the engine on the JACK server: a song at
// 70 % tempo and two semitones down, looped between A and B, is heard as the
// renderer's audio of that loop at the lower pitch, its section switches the
// scene each time round, and the time played is counted into the song and
// the journal.

#include "PracticeViewInspector.h"
#include "audio/AudioEngine.h"
#include "audio/JackProbe.h"
#include "sources/SourcesTestAudio.h"
#include "sources/TrackRenderer.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace testsupport;

namespace
{
    constexpr double rate = 48000.0;

    // Where the samples appear in what the probe recorded, from a frame on; -1 when nowhere.
    int findIn (const std::vector<float>& recorded, int from, int frames, const float* x, int length, float tolerance)
    {
        for (int o = from; o + length <= frames; ++o)
        {
            int i = 0;
            while (i < length && std::abs (recorded[(size_t) (o + i)] - x[i]) <= tolerance)
                ++i;

            if (i == length)
                return o;
        }

        return -1;
    }
}

TEST (PracticeViewAudio, ASongPlaysSlowerAndLowerInItsLoopSwitchesTheSceneAndCountsPracticeTime)
{
    TempFolder profile, temp;
    const auto source = sourcestest::sine (2, (int) (3.0 * rate), 440.0, rate, 0.4f);
    const auto trackFile = temp / "song.wav";
    ASSERT_TRUE (sourcestest::writeWav (trackFile, source, rate));

    AudioEngine engine (profile.get());
    ASSERT_TRUE (openOnJack (engine)) << engine.getLastDeviceError();
    engine.setOutputMuted (false);

    PracticeComponent view (engine.practicePlayer, profile / "practice.xml", profile / "journal.xml");
    PracticeViewInspector in (view);
    std::vector<int> scenes;
    view.getSceneNames = [] { return juce::StringArray { "Clean", "Crunch", "Lead", "" }; };
    view.onSceneChange = [&scenes] (int scene) { scenes.push_back (scene); };

    // The song the player chose last time, with a section bound to scene C.
    PracticeSong song;
    song.title = "Slow Blues";
    song.audio = trackFile.getFullPathName();
    song.sections = { { "Chorus", 1.05, 2 } };
    view.getLibrary().songs.push_back (song);
    view.getLibrary().selected = song.id;
    view.restoreSavedState();
    auto& player = engine.practicePlayer;
    auto* stored = view.getLibrary().findSong (song.id);
    ASSERT_NE (stored, nullptr);
    ASSERT_EQ (stored->sections.size(), 2u);   // the automatic Start marker before it
    ASSERT_TRUE (pumpUntil ([&] { return ! player.isLoading() && player.getDurationSeconds() > 0.0; }, 30000));

    // TEMPO and KEY as the player sets them: the track is rendered again once.
    in.tempoStepper().setValue (70.0, juce::sendNotificationSync);
    in.keyStepper().setValue (-2.0, juce::sendNotificationSync);
    ASSERT_TRUE (pumpUntil ([&] { return stored->key == -2 && ! player.isLoading() && player.getDurationSeconds() > 0.0; },
                            30000));
    EXPECT_DOUBLE_EQ (stored->speed, 0.7);

    // A and B at the waveform cursor, then the loop on.
    in.cursorSeconds() = 0.7;
    in.loopStartButton().triggerClick();
    pump (50);
    in.cursorSeconds() = 1.4;
    in.loopEndButton().triggerClick();
    pump (50);
    in.loopButton().triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return stored->looping; }, 5000));
    EXPECT_DOUBLE_EQ (stored->loopA, 0.7);
    EXPECT_DOUBLE_EQ (stored->loopB, 1.4);

    Probe probe ("tonmarr-test-practice", (int) (rate * 4));
    ASSERT_TRUE (probe.isOpen());
    ASSERT_TRUE (probe.listen (appPort (false, 1), 0));
    ASSERT_TRUE (probe.listen (appPort (false, 2), 1));
    pump (100);

    // Stop returns to A; Space plays.
    EXPECT_TRUE (view.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    pump (100);
    const int xruns = probe.getXruns();
    probe.record();
    EXPECT_TRUE (view.keyPressed (juce::KeyPress (juce::KeyPress::spaceKey)));
    ASSERT_TRUE (pumpUntil ([&] { return probe.hasRecorded ((int) (rate * 3.5)); }, 20000));
    view.stopPlayback();
    pump (100);

    // What the renderer makes of the track, heard at the level's -3 dB.
    auto expected = source;
    std::atomic<bool> cancel { false };
    ASSERT_TRUE (TrackRenderer::render (expected, rate, 0.7, -2, cancel));
    const float gain = (float) std::pow (10.0, -3.0 / 20.0);
    juce::AudioBuffer<float> heard (1, expected.getNumSamples());
    heard.copyFrom (0, 0, expected, 0, 0, expected.getNumSamples());
    heard.applyGain (gain);

    // A is rendered sample 48000 (0.7 s at 70 %); the loop is one second long.
    const int a = 48000, loopLength = 48000;
    const auto& out = probe.samples (0);
    const int frames = probe.recordedFrames();
    const int start = findIn (out, 0, frames, heard.getReadPointer (0, a), 256, 1.0e-4f);
    ASSERT_GE (start, 0) << "the loop's start was never heard";

    // The whole loop, in order: a cycle the busy server reported late may
    // have garbled what the probe heard of two blocks, and is forgiven that much.
    constexpr int block = 128;
    const int blocks = loopLength / block;
    const int forgiven = 2 * (probe.getXruns() - xruns);
    int found = 0;

    for (int b = 0, from = start; b < blocks; ++b)
    {
        const int at = findIn (out, from, frames, heard.getReadPointer (0, a + b * block), block, 1.0e-4f);

        if (at >= 0)
        {
            ++found;
            from = at + block;
        }
    }

    EXPECT_GE (found, juce::jmax (blocks / 2, blocks - forgiven)) << found << " of " << blocks << " blocks heard in order";

    // B joins A sample for sample: the loop is exactly as long as the part rendered for it.
    std::vector<float> seam;
    seam.insert (seam.end(), heard.getReadPointer (0, a + loopLength - 64), heard.getReadPointer (0, a + loopLength));
    seam.insert (seam.end(), heard.getReadPointer (0, a), heard.getReadPointer (0, a + 64));
    EXPECT_GT (findIn (out, start, frames, seam.data(), (int) seam.size(), 1.0e-4f), start) << "the loop never came round at B";

    // Two semitones below 440 Hz.
    EXPECT_GT (sourcestest::toneAmplitude (out.data(), start, 16384, 440.0 * std::pow (2.0, -2.0 / 12.0), rate), 0.15);
    EXPECT_LT (sourcestest::toneAmplitude (out.data(), start, 16384, 440.0, rate), 0.02);

    // The chorus switched to scene C on every pass; the Start marker follows the active scene.
    EXPECT_GE (std::count (scenes.begin(), scenes.end(), 2), 3);
    EXPECT_EQ (std::count_if (scenes.begin(), scenes.end(), [] (int s) { return s != 2; }), 0);

    // About three and a half seconds practised, in the song and in the journal.
    EXPECT_GT (stored->practicedSeconds, 2.5);
    EXPECT_LT (stored->practicedSeconds, 8.0);
    ASSERT_FALSE (view.getJournal().sessions.empty());
    const auto& line = view.getJournal().sessions.back();
    EXPECT_EQ (line.id, song.id);
    EXPECT_EQ (line.label, "Slow Blues");
    EXPECT_NEAR (line.seconds, stored->practicedSeconds, 0.2);
}
