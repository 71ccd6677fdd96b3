// A saved jam chosen in the Jam Manager loads into the application's engine
// on the JACK server the test command starts, and its loop is heard at the
// engine's outputs once the looper plays.

#include "JackProbe.h"
#include "jam/RiffEditorComponent.h"
#include "sources/RiffManager.h"
#include "sources/RiffRecorder.h"
#include "sources/SourcesTestAudio.h"
#include <gtest/gtest.h>

using namespace testsupport;

TEST (JamManagerAudio, ALoadedJamsLoopIsHeardAtTheOutputs)
{
    TempFolder temp;
    AudioEngine engine (temp / "profile");
    ASSERT_TRUE (openOnJack (engine)) << engine.getLastDeviceError();
    engine.setOutputMuted (false);
    auto& looper = engine.getRiffRecorder();

    // A one-loop jam of a 440 Hz tone, without drums.
    RiffManager library (temp / "library");
    // A fresh library gives its first jam index 0, the index that getJam, updateJam and
    // selectAndLoadJam use below.
    ASSERT_EQ (library.addJam ("Tone", ""), 0);
    const double rate = 48000.0;
    ASSERT_TRUE (library.jamFolder ("Tone").createDirectory());
    // 96000 frames at 48 kHz last 2 s, which is one bar of four beats at 120 BPM, matching bpm and
    // barsA below. They hold 880 whole cycles of 440 Hz, so the loop wraps without a step.
    ASSERT_TRUE (sourcestest::writeWav (library.jamAudioFile ("Tone", 0), sourcestest::sine (2, 96000, 440.0, rate, 0.5f), rate));
    // This is a copy: the edits reach the library only through updateJam, which has to come before
    // the panel loads the jam.
    auto jam = *library.getJam (0);
    jam.hasA = true;
    jam.hasSetup = true;
    jam.bpm = 120.0;
    jam.barsA = 1;
    jam.drums = jam.drumsB = false;
    jam.sectionB = false;
    jam.countIn = 0;
    ASSERT_TRUE (library.updateJam (0, jam));

    Probe probe ("tonmarr-jam-manager-probe", 48000);
    ASSERT_TRUE (probe.isOpen());
    ASSERT_TRUE (probe.listen (appPort (false, 1), 0));
    ASSERT_TRUE (probe.listen (appPort (false, 2), 1));

    RiffEditorComponent panel (library, looper);
    panel.selectAndLoadJam (0);
    EXPECT_EQ (panel.getStatusText(), "Loaded  Tone");
    EXPECT_EQ (panel.findLoadedJam(), 0);
    ASSERT_TRUE (looper.partHasLoop (0));
    EXPECT_FALSE (looper.anyDrumsOn());

    probe.record();
    ASSERT_TRUE (pumpUntil ([&] { return probe.hasRecorded (9600); }, 10000));
    EXPECT_EQ (peak (probe.samples (0), 0, 9600), 0.0f) << "nothing plays before the looper starts";

    ASSERT_TRUE (looper.play());
    ASSERT_TRUE (pumpUntil ([&] { return looper.isPlaying(); }, 10000));
    // Keeps the start of playback out of the measured recording.
    pump (200);
    probe.record();
    ASSERT_TRUE (pumpUntil ([&] { return probe.hasRecorded (24000); }, 10000));

    // The file's peak of 0.5 scaled by the loop level as a gain: at -6 dB the factor is about
    // 0.501, so about 0.25 is expected.
    const float expected = 0.5f * std::pow (10.0f, looper.getLoopLevelDb() / 20.0f);

    for (int ch = 0; ch < 2; ++ch)
    {
        EXPECT_NEAR (peak (probe.samples (ch), 0, 24000), expected, expected * 0.1f) << ch;
        // Half a second holds about 220 cycles; a loop played at the wrong rate would shift the
        // frequency though its peak still matched.
        EXPECT_NEAR (sourcestest::zeroCrossingFrequency (probe.samples (ch).data(), 0, 24000, rate), 440.0, 5.0) << ch;
    }
}
