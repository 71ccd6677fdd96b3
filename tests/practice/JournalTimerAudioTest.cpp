// The exercise timer in the Practice view, heard through the engine on the
// JACK server: a routine of three exercises clicks at its first one's tempo,
// plays the second one's song, and ends with the chime; its time reaches
// journal.xml.

#include "PracticeViewInspector.h"
#include "audio/AudioEngine.h"
#include "audio/JackProbe.h"
#include "sources/SourcesTestAudio.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace testsupport;

TEST (JournalTimerAudio, ARoutineClicksPlaysItsSongAndChimesAtTheEnd)
{
    TempFolder profile, temp;
    const auto trackFile = temp / "song.wav";
    ASSERT_TRUE (sourcestest::writeWav (trackFile, sourcestest::sine (2, 48000 * 4, 330.0, 48000.0, 0.4f), 48000.0));

    AudioEngine engine (profile.get());
    ASSERT_TRUE (openOnJack (engine)) << engine.getLastDeviceError();
    engine.setOutputMuted (false);

    Probe probe ("tonmarr-timer-probe", 48000 * 4);
    ASSERT_TRUE (probe.isOpen());
    ASSERT_TRUE (probe.listen (appPort (false, 1), 0));

    auto view = std::make_unique<PracticeComponent> (engine.practicePlayer, profile / "practice.xml", profile / "journal.xml");
    PracticeViewInspector in (*view);

    // The hooks as the main window sets them.
    view->onTimerFinished = [&engine] { engine.timerChime.requestChime(); };
    view->setMetronomeRunning = [&engine] (bool on)
    {
        auto& metronome = engine.getMetronome();
        if (metronome.isPlaying() == on)
            return false;
        metronome.setPlaying (on, true);
        return true;
    };
    view->setTempoAndMeter = [&engine] (int bpm, int numerator, int denominator)
    {
        engine.getTransport().setBpm (bpm);
        engine.getTransport().setTimeSignature (numerator, denominator);
    };

    PracticeSong song;
    song.title = "Drone";
    song.audio = trackFile.getFullPathName();
    view->getLibrary().songs.push_back (song);
    view->restoreSavedState();

    auto& panel = in.timerPanel();
    double offset = 0.0;
    panel.monotonicClock = [&offset] { return juce::Time::getMillisecondCounterHiRes() / 1000.0 + offset; };

    const auto id = panel.createRoutine ("Warm-up");
    auto* routine = view->getJournal().findRoutine (id);
    ASSERT_NE (routine, nullptr);
    JournalRoutine::Step click, withSong, rest;
    click.name = "Clicks";
    click.seconds = 30;
    click.metronome = true;
    click.bpm = 150;
    click.meterNumerator = 3;
    withSong.name = "Play along";
    withSong.seconds = 30;
    withSong.songId = song.id;
    rest.name = "Rest";
    rest.seconds = 30;
    routine->steps = { click, withSong, rest };

    const auto recordedPeak = [&probe] (int frames)
    {
        probe.record();
        EXPECT_TRUE (pumpUntil ([&] { return probe.hasRecorded (frames); }, 10000));
        return peak (probe.samples (0), 0, frames);
    };

    // The first exercise sets the tempo and clicks.
    panel.runRoutine (id);
    EXPECT_DOUBLE_EQ (engine.getTransport().getBpm(), 150.0);
    EXPECT_TRUE (engine.getMetronome().isPlaying());
    EXPECT_GT (recordedPeak (48000), 0.05f);

    // Its end chimes and opens the song, whose track plays while it counts.
    offset += panel.getRemainingSeconds() + 0.05;
    ASSERT_TRUE (pumpUntil ([&] { return panel.getRunningStepIndex() == 1; }, 5000));
    EXPECT_FALSE (engine.getMetronome().isPlaying());
    EXPECT_EQ (view->getLibrary().selected, song.id);
    ASSERT_TRUE (pumpUntil ([&] { in.tick(); return engine.practicePlayer.isPlaying(); }, 30000));
    pump (1500);   // past the chime
    EXPECT_GT (recordedPeak (9600), 0.1f);

    // The plain exercise stops the track; the last end is the chime alone.
    offset += panel.getRemainingSeconds() + 0.05;
    ASSERT_TRUE (pumpUntil ([&] { return panel.getRunningStepIndex() == 2; }, 5000));
    EXPECT_FALSE (engine.practicePlayer.isPlaying());
    pump (1500);
    EXPECT_LT (recordedPeak (9600), 0.001f);

    probe.record();
    offset += panel.getRemainingSeconds() + 0.05;
    ASSERT_TRUE (pumpUntil ([&] { return panel.getRunningRoutineId().isEmpty(); }, 5000));
    ASSERT_TRUE (pumpUntil ([&] { return probe.hasRecorded (48000 * 2); }, 10000));
    EXPECT_GT (peak (probe.samples (0), 0, 48000 * 2), 0.05f);

    // The routine's 90 s are one line of the saved log.
    view->saveChanges();
    PracticeJournal saved (profile / "journal.xml");
    ASSERT_EQ (saved.sessions.size(), 1u);
    EXPECT_EQ (saved.sessions[0].kind, JournalSession::routine);
    EXPECT_EQ (saved.sessions[0].label, "Warm-up");
    EXPECT_NEAR (saved.sessions[0].seconds, 90.0, 1.5);
    view.reset();
}
