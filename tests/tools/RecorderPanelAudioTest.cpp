// The recorder panel on the JACK server: a tone played into the input is
// recorded from the REC button after a one-bar count-in, filed and listed,
// renamed, heard again at the output when it plays back, and moved to the trash.

#include "audio/AudioEngine.h"
#include "audio/JackProbe.h"
#include "sources/Metronome.h"
#include "sources/SourcesTestAudio.h"
#include "support/BareDisplay.h"
#include "tools/RecorderTestSupport.h"
#include <gtest/gtest.h>
#include <algorithm>

using namespace testsupport;
using namespace recorderpanel;
using P = RecorderComponentInspector;

TEST (RecorderPanelAudio, ATakeRecordedAfterACountInIsSavedRenamedPlayedAndTrashed)
{
    prepareBareDisplay();
    MediaAndTrash folders;
    TempFolder profile;
    AudioEngine engine (profile.get());
    ASSERT_TRUE (openOnJack (engine)) << engine.getLastDeviceError();
    engine.setOutputMuted (false);

    Probe probe ("tonmarr-test-recorder-panel", 48000 * 2);
    ASSERT_TRUE (probe.isOpen());
    ASSERT_TRUE (probe.feed (appPort (true, 1)));
    ASSERT_TRUE (probe.listen (appPort (false, 1), 0));
    probe.playSine (0.4f, 1000.0);

    RecorderComponent panel (engine.getRecorder(), engine.getTransport(), engine.getMetronome());
    panel.currentSongName = [] { return juce::String ("Blue Moon"); };
    panel.setBounds (0, 0, 548, 210);
    panel.setExpanded (true);
    auto& recorder = engine.getRecorder();

    P::click (P::countInButton (panel));
    P::click (P::recButton (panel));
    EXPECT_EQ (recorder.getState(), AudioRecorder::countingIn);
    EXPECT_TRUE (engine.getMetronome().isPlaying());
    ASSERT_TRUE (pumpUntil ([&] { P::tick (panel); return recorder.getState() == AudioRecorder::recording; }, 20000));
    ASSERT_TRUE (pumpUntil ([&] { P::tick (panel); return recorder.getRecordSeconds() >= 1.0; }, 20000));

    // Stopped: filed in the song's folder, listed, and playing.
    P::click (P::recButton (panel));
    const auto file = folders.recordings ("Blue Moon/Blue Moon - Take 1.wav");
    ASSERT_TRUE (file.existsAsFile());
    EXPECT_FALSE (engine.getMetronome().isPlaying());
    EXPECT_EQ (panel.getTakeFiles(), juce::Array<juce::File> { file });
    panel.stop();

    P::rename (panel, file);
    auto* dialog = waitForAlert ("Rename take");
    ASSERT_NE (dialog, nullptr);
    dialog->getTextEditor ("name")->setText ("Solo");
    answer (*dialog, "Rename");
    const auto renamed = folders.recordings ("Blue Moon/Solo.wav");
    ASSERT_TRUE (renamed.existsAsFile());
    EXPECT_EQ (panel.getTakeFiles(), juce::Array<juce::File> { renamed });

    // With the input quiet, what the output carries is the take at its level.
    probe.playSine (0.0f, 1000.0);
    pump (200);
    P::click (P::playButton (panel));
    ASSERT_EQ (recorder.getState(), AudioRecorder::playing);
    pump (100);
    probe.record();
    ASSERT_TRUE (pumpUntil ([&] { return probe.hasRecorded (24000); }, 20000));
    const auto level = std::pow (10.0f, recorder.getLevelDb() / 20.0f);
    // The median over 10 ms windows: a cycle the busy server dropped does not count.
    std::vector<double> levels;
    for (int start = 0; start + 480 <= 24000; start += 480)
        levels.push_back (sourcestest::toneAmplitude (probe.samples (0).data(), start, 480, 1000.0, 48000.0));
    std::nth_element (levels.begin(), levels.begin() + (long) levels.size() / 2, levels.end());
    EXPECT_NEAR (levels[levels.size() / 2], 0.4 * level, 0.02);
    panel.stop();

    P::click (P::trashButton (panel));
    auto* confirm = waitForAlert ("Delete Take");
    ASSERT_NE (confirm, nullptr);
    answer (*confirm, "Delete");
    EXPECT_FALSE (renamed.exists());
    EXPECT_TRUE (folders.trashed ("Solo.wav").existsAsFile());
    EXPECT_FALSE (recorder.hasTake());
}
