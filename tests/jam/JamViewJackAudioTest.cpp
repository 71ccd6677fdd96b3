// The Jam view over the application's engine on the JACK server the test
// command starts (dummy driver): SONG REC counts in with the click, takes A
// over the drums and plays it; what leaves the engine follows pause, play,
// stop and undo from the view's buttons.

#include "JamViewRig.h"
#include "audio/AudioEngine.h"
#include "sources/JamState.h"
#include <gtest/gtest.h>

using namespace testsupport;

namespace
{
    float outputOver (AudioEngine& engine, int ms)
    {
        float peak = 0.0f;
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) ms;

        while (juce::Time::getMillisecondCounter() < end)
        {
            peak = juce::jmax (peak, engine.getOutputLevel (0), engine.getOutputLevel (1));
            pump (5);
        }

        return peak;
    }
}

TEST (JamViewJackAudio, ATakeOverDrumsPlaysPausesStopsAndUndoes)
{
    TempFolder profile;
    StrumhallLookAndFeel lookAndFeel;
    juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);
    UiSettings::setJamSectionBEnabled (false);
    UiSettings::setJamDrumsA (true);

    {
        AudioEngine engine (profile.get());
        engine.start();
        ASSERT_TRUE (pumpUntil ([&] { return engine.isRunning(); }, 10000));
        ASSERT_EQ (engine.getDeviceManager().getCurrentAudioDeviceType(), "JACK");
        engine.setOutputMuted (false);

        auto& jam = engine.getRiffRecorder();
        RiffRecorderComponent view (jam, engine.getTransport(), engine.getMetronome());
        auto& t = view.getTransportBar();
        engine.getTransport().setBpm (240.0);
        view.getPart (0).bars.setSelectedId (1, juce::sendNotificationSync);
        engine.getMetronome().setCountInBars (1);
        EXPECT_EQ (outputOver (engine, 300), 0.0f);

        // The count-in clicks, then A is taken over the drums and plays.
        t.songRec.triggerClick();
        ASSERT_TRUE (pumpUntil ([&] { return jam.getState() == JamState::countingIn; }, 10000));
        EXPECT_TRUE (engine.getMetronome().isPlaying());
        ASSERT_TRUE (pumpUntil ([&] { return jam.getState() == JamState::recording; }, 10000));
        EXPECT_GT (outputOver (engine, 300), 0.01f) << "the drums play under the take";
        ASSERT_TRUE (pumpUntil ([&] { return jam.partHasLoop (0) && jam.getState() == JamState::playing; }, 10000));
        EXPECT_FALSE (engine.getMetronome().isPlaying());

        // Pause silences it, play brings it back, stop ends it.
        view.refreshControls();
        t.play.triggerClick();
        ASSERT_TRUE (pumpUntil ([&] { return jam.isPaused(); }, 10000));
        EXPECT_EQ (outputOver (engine, 300), 0.0f);
        view.refreshControls();
        t.play.triggerClick();
        ASSERT_TRUE (pumpUntil ([&] { return jam.getState() == JamState::playing; }, 10000));
        EXPECT_GT (outputOver (engine, 300), 0.01f);
        t.stop.triggerClick();
        ASSERT_TRUE (pumpUntil ([&] { return jam.getState() == JamState::idle; }, 10000));
        EXPECT_EQ (outputOver (engine, 300), 0.0f);

        // Undo takes the take back.
        view.refreshControls();
        ASSERT_TRUE (t.undo.isEnabled());
        t.undo.triggerClick();
        ASSERT_TRUE (pumpUntil ([&] { return ! jam.partHasLoop (0); }, 10000));
    }

    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
}
