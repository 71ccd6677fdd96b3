// Rig changes heard on the JACK server, with the gain fixture in the guitar
// chain: at 0.5 it halves the sine played into the application, bypassed it
// passes it whole. A scene switch that changes only bypass (with and without
// smooth scene changes), entering PRACTICE with a song that links another
// preset, and the tuner's mute on and off never step the recorded output by
// more than the sine itself steps at the loudest level heard; scene
// switches that load another state into the plug-in, and the jam looper's
// stops and starts, by no more than three times that.

#include "MainViewHarness.h"
#include "audio/JackProbe.h"
#include "controls/ShortcutManager.h"
#include "sources/JamState.h"
#include "practice/PracticeLibrary.h"
#include "ui/main/SceneCommands.h"
#include "rig/SceneEngine.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>

using namespace testsupport;

namespace
{
    constexpr double rate = 48000.0;
    constexpr float amplitude = 0.4f;
    constexpr double sineHz = 997.0;   // not a divisor of the rate: every phase is sampled

    struct Steps
    {
        float largest = 0.0f;
        int at = -1;
        float loudest = 0.0f;

        // What a sine as loud as the loudest stretch steps at most from one
        // sample to the next, with a margin for the ramps' own slope.
        float allowed() const
        {
            return loudest * 2.0f * (float) std::sin (juce::MathConstants<double>::pi * sineHz / rate) * 1.02f + 1.0e-4f;
        }

        juce::String describe() const
        {
            return "largest step " + juce::String (largest, 4) + " at frame " + juce::String (at)
                 + ", the sine's own at most " + juce::String (allowed(), 4) + " (loudest " + juce::String (loudest, 3) + ")";
        }
    };

    Steps measure (const std::vector<float>& x, int frames)
    {
        Steps s;

        for (int i = 1; i < frames; ++i)
        {
            const auto step = std::abs (x[(size_t) i] - x[(size_t) i - 1]);

            if (step > s.largest)
                s = { step, i, s.loudest };
        }

        s.loudest = peak (x, 0, frames);
        return s;
    }

    // A main component on the JACK server with the gain fixture scanned, a
    // probe that plays the sine into its input and records its first output.
    struct Stage
    {
        explicit Stage (const std::function<void()>& beforeStart = {})
            : harness (false, beforeStart)
        {
            for (const auto& d : kit.known.getTypes())
                harness.plugins.getKnownPluginList().addType (d);
        }

        MainComponent& main()   { return *harness.component; }
        AudioEngine& engine()   { return harness.engine; }

        bool start()
        {
            if (! openOnJack (engine()) || ! probe.isOpen()
                || ! probe.feed (appPort (true, 1)) || ! probe.listen (appPort (false, 1), 0))
                return false;

            probe.playSine (amplitude, sineHz);
            main().getActions().setOutputMuted (false);
            pump (200);
            return ! engine().isOutputMuted();
        }

        // Records frames while act runs, up to eight times, until a recording
        // shows no step beyond the sine's own. On a loaded machine the server
        // now and then runs a cycle so late that a block of what the probe
        // heard is garbled (at a block edge, somewhere else every time); a
        // click the application makes is there every time. The steps of the
        // last recording, and what each attempt found in attempts.
        Steps record (int frames, const std::function<void()>& act)
        {
            Steps steps;

            for (int attempt = 0; attempt < 8; ++attempt)
            {
                const auto xruns = probe.getXruns();
                probe.record();
                act();

                if (! pumpUntil ([&] { return probe.hasRecorded (frames); }, 30000))
                {
                    attempts << "nothing recorded\n";
                    return { 1.0e9f, -1, 0.0f };
                }

                steps = measure (probe.samples (0), frames);
                attempts << "attempt " << (attempt + 1) << ": " << steps.describe() << ", "
                         << (probe.getXruns() - xruns) << " late cycles\n";

                if (steps.largest <= steps.allowed())
                    break;
            }

            return steps;
        }

        // The same for many changes, each judged on its own: change (i) runs
        // every gapMs while the probe records, and what counts for each is
        // the largest step from its start until 50 ms after it returned (the
        // fades, the silence and the latency). A change counts at its worst
        // over the attempts in which the server ran no cycle late from the
        // change before it to the one two after; one that had a late cycle
        // near it in every attempt counts at its best, so that a block a
        // late cycle garbled does not count. Attempts go on until every
        // change was heard without a late cycle near it, or one clicked so.
        // The worst change, with the loudest level of all recordings.
        Steps recordChanges (int frames, int changes, int gapMs, float tolerance, const std::function<void (int)>& change)
        {
            std::vector<float> best ((size_t) changes, 1.0e9f), clean ((size_t) changes, -1.0f);
            Steps worst;

            for (int attempt = 0; attempt < 8; ++attempt)
            {
                const auto xruns = probe.getXruns();
                std::vector<std::pair<int, int>> windows;
                std::vector<int> lateCycles;
                probe.record();

                for (int i = 0; i < changes; ++i)
                {
                    pump (gapMs);
                    lateCycles.push_back (probe.getXruns());
                    const auto from = probe.recordedFrames();
                    change (i);
                    windows.emplace_back (from, probe.recordedFrames() + (int) (rate * 0.05));
                }

                if (! pumpUntil ([&] { return probe.hasRecorded (frames); }, 30000))
                {
                    attempts << "nothing recorded\n";
                    return { 1.0e9f, -1, 0.0f };
                }

                lateCycles.push_back (probe.getXruns());
                const auto& heard = probe.samples (0);
                worst.loudest = juce::jmax (worst.loudest, peak (heard, 0, frames));
                worst.largest = 0.0f;
                bool allClean = true;

                for (size_t i = 0; i < windows.size(); ++i)
                {
                    const auto to = juce::jmin (windows[i].second, frames);
                    const auto from = juce::jmin (windows[i].first, to);
                    const auto at = measure (std::vector<float> (heard.begin() + from, heard.begin() + to), to - from);
                    best[i] = juce::jmin (best[i], at.largest);

                    if (lateCycles[juce::jmin (i + 2, windows.size())] == lateCycles[i > 0 ? i - 1 : 0])
                        clean[i] = juce::jmax (clean[i], at.largest);

                    allClean = allClean && clean[i] >= 0.0f;
                    const auto counted = clean[i] >= 0.0f ? clean[i] : best[i];

                    if (counted > worst.largest)
                        worst = { counted, from + at.at, worst.loudest };
                }

                attempts << "attempt " << (attempt + 1) << ": " << worst.describe() << ", "
                         << (probe.getXruns() - xruns) << " late cycles\n";

                // A click heard without a late cycle near it stays.
                const bool cleanClick = worst.largest > worst.allowed() * tolerance
                                     && worst.largest == *std::max_element (clean.begin(), clean.end());

                if (allClean || cleanClick)
                    break;
            }

            return worst;
        }

        // The preset "name" of one gain fixture at the gain, switched off in the scenes given.
        int savePreset (const juce::String& name, float gain, std::array<bool, 4> bypassed = {})
        {
            return savePreset (name, { gain, gain, gain, gain }, bypassed);
        }

        // The same with a gain for each scene.
        int savePreset (const juce::String& name, std::array<float, 4> gains, std::array<bool, 4> bypassed = {})
        {
            Preset preset;
            preset.name = name;
            PresetSlot slot;
            slot.description = kit.get ("TonmarrTestGain");
            slot.state = gainFixtureState (kit, gains[0]);

            for (size_t s = 0; s < 4; ++s)
            {
                slot.sceneStates[s] = gainFixtureState (kit, gains[s]);
                slot.sceneBypassed[s] = bypassed[s];
            }

            slot.scenesEnabled = true;
            preset.guitarSlots.add (slot);
            preset.sceneNames = { "A", "B", "", "" };
            return main().getPresetLibrary().savePreset (preset);
        }

        // Loads the saved preset, with smooth scene changes for the fixture
        // or not, and waits until its scenes can switch.
        bool playScenes (int index, bool smooth)
        {
            if (index < 0)
                return false;

            main().getPresets().loadPreset (index);
            harness.plugins.setSmoothSceneChanges (kit.get ("TonmarrTestGain"), smooth);

            if (engine().getGuitarChain().getNumLoadedSlots() != 1
                || ! pumpUntil ([&] { return main().getSceneEngine().pauseTicks <= 0; }, 5000))
                return false;

            pump (300);
            return true;
        }

        PluginKit kit { "TonmarrTestGain" };
        juce::String attempts;
        MainViewHarness harness;
        Probe probe { "tonmarr-test-clicks", (int) rate * 5 };
    };
}

TEST (RigClicksAudio, ASceneThatOnlySwitchesBypassNeverClicks)
{
    for (const bool smooth : { false, true })
    {
        Stage stage;
        auto& m = stage.main();
        ASSERT_TRUE (stage.start()) << stage.engine().getLastDeviceError();
        ASSERT_TRUE (stage.playScenes (stage.savePreset ("Toggle", 0.5f, { false, true, false, false }), smooth));

        const auto steps = stage.record ((int) rate * 2, [&]
        {
            for (int i = 0; i < 6; ++i)
            {
                pump (150);
                m.getSceneCommands().switchScene (i % 2 == 0 ? 1 : 0);
            }
        });

        EXPECT_NEAR (steps.loudest, amplitude, 0.01f) << smooth;   // scene B was heard, bypassed
        EXPECT_LE (steps.largest, steps.allowed()) << (smooth ? "smooth\n" : "\n") << stage.attempts;
        EXPECT_EQ (m.getActiveScene(), 0);
    }
}

TEST (RigClicksAudio, ASceneThatLoadsAnotherPluginStateNeverClicks)
{
    // Scene B plays the gain fixture 12 dB louder than A; no bypass changes.
    for (const bool smooth : { false, true })
    {
        Stage stage;
        auto& m = stage.main();
        ASSERT_TRUE (stage.start()) << stage.engine().getLastDeviceError();
        ASSERT_TRUE (stage.playScenes (stage.savePreset ("Louder", { 0.25f, 1.0f, 0.25f, 0.25f }), smooth));

        int switched = 0;
        const auto steps = stage.recordChanges ((int) rate * 5, 50, 45, 3.0f, [&] (int i)
        {
            switched = i == 0 ? 0 : switched;
            const auto before = m.getActiveScene();
            m.getSceneCommands().switchScene (i % 2 == 0 ? 1 : 0);
            switched += m.getActiveScene() != before ? 1 : 0;
        });

        EXPECT_EQ (switched, 50) << smooth;
        EXPECT_NEAR (steps.loudest, amplitude, 0.01f) << smooth;   // scene B was heard
        EXPECT_LE (steps.largest, steps.allowed() * 3.0f) << (smooth ? "smooth\n" : "\n") << stage.attempts;
        EXPECT_EQ (m.getActiveScene(), 0);
    }
}

TEST (RigClicksAudio, TheJamLoopersStopAndStartNeverClick)
{
    Stage stage;
    auto& m = stage.main();
    ASSERT_TRUE (stage.start()) << stage.engine().getLastDeviceError();
    m.getViewModes().setMode (MainViewModes::jam);
    pump (300);

    // A one-bar take of a sine whose period divides the bar, without drums:
    // the loop plays the sine seamlessly.
    auto& jam = stage.engine().getRiffRecorder();
    stage.engine().getTransport().setBpm (120.0);
    ASSERT_TRUE (jam.setTwoParts (false));
    jam.setPartDrums (0, false);
    jam.setPartBars (0, 1);
    jam.setCountInBars (0);
    stage.probe.playSine (amplitude, 1000.0);

    // A cycle the loaded server runs late makes the probe's sine jump in
    // phase, and a take holding such a jump clicks at it on every pass.
    const auto takeIsSeamless = [&]
    {
        const auto* take = jam.getPartSamples (0, 0);
        const int length = jam.getPartLoopLength (0);
        const auto ownStep = amplitude * 2.0f * (float) std::sin (juce::MathConstants<double>::pi * 1000.0 / rate) * 1.02f;

        for (int i = 0; i < length; ++i)
            if (std::abs (take[(i + 1) % length] - take[i]) > ownStep)
                return false;

        return true;
    };

    bool seamless = false;

    for (int attempt = 0; attempt < 5 && ! seamless; ++attempt)
    {
        if (jam.partHasLoop (0))
            ASSERT_TRUE (jam.stop() && jam.clearPart (0));

        ASSERT_TRUE (jam.record());
        ASSERT_TRUE (pumpUntil ([&] { return jam.partHasLoop (0) && jam.getState() == JamState::playing; }, 10000));
        seamless = takeIsSeamless();
    }

    ASSERT_TRUE (seamless) << "every take held a late cycle of the server";
    stage.probe.playSine (0.0f, 1000.0);   // the guitar rests: only the loop is heard
    pump (300);

    // Escape stops, Space plays, pauses and resumes, as the player presses them.
    auto& view = m.getJamView();
    const auto stopKey = ShortcutManager::getKey (ShortcutManager::stop);
    const auto playKey = ShortcutManager::getKey (ShortcutManager::play);
    int stops = 0, starts = 0;

    const auto steps = stage.recordChanges ((int) rate * 5, 52, 45, 3.0f, [&] (int i)
    {
        if (i == 0)
            stops = starts = 0;

        const bool wasPlaying = jam.getState() == JamState::playing;
        view.keyPressed (i % 4 == 0 ? stopKey : playKey);
        const bool playing = jam.getState() == JamState::playing;
        stops += wasPlaying && ! playing ? 1 : 0;
        starts += ! wasPlaying && playing ? 1 : 0;
    });

    EXPECT_EQ (stops, 26);
    EXPECT_EQ (starts, 26);
    EXPECT_EQ (jam.getState(), JamState::playing);
    EXPECT_GT (steps.loudest, amplitude * 0.3f);   // the loop was heard
    EXPECT_LE (steps.largest, steps.allowed() * 3.0f) << stage.attempts;
}

TEST (RigClicksAudio, EnteringPracticeCrossfadesIntoTheSongsPreset)
{
    // The song PRACTICE opens with links "Whole", the gain fixture at 1.5.
    PracticeSong song;
    song.title = "Linked";
    song.preset = "Whole";
    Stage stage ([&]
    {
        PracticeLibrary practice (PracticeLibrary::getActiveFile());
        practice.songs.push_back (song);
        practice.selected = song.id;
        ASSERT_TRUE (practice.save());
    });

    auto& m = stage.main();
    ASSERT_TRUE (stage.start()) << stage.engine().getLastDeviceError();
    const auto half = stage.savePreset ("Half", 0.5f);
    ASSERT_GE (stage.savePreset ("Whole", 1.5f), 0);
    m.getPresets().loadPreset (half);
    ASSERT_EQ (m.getPresets().getSelectedPresetName(), "Half");
    pump (300);

    bool loading = false;
    const auto steps = stage.record ((int) rate * 2, [&]
    {
        if (m.getPresets().getSelectedPresetName() == "Whole")
            m.getPresets().loadPreset (half);   // a second attempt starts from Half again

        pump (200);
        m.setMode (MainViewModes::practice);
        ASSERT_TRUE (pumpUntil ([&] { loading = loading || m.getRigSession().areChainsLoading();
                                      return m.getPresets().getSelectedPresetName() == "Whole"
                                          && ! m.getRigSession().areChainsLoading(); }, 10000));
        m.setMode (MainViewModes::play);
    });

    EXPECT_TRUE (loading) << "the song's preset loaded in the background, plug-in by plug-in";
    const auto& heard = stage.probe.samples (0);
    const auto frames = (int) rate * 2;
    EXPECT_NEAR (steps.loudest, amplitude * 1.5f, 0.01f);   // the new rig was heard
    EXPECT_LE (steps.largest, steps.allowed()) << stage.attempts;

    // No dropout: the sine never stops for as long as a block.
    int silentRun = 0, longestSilence = 0;
    for (int i = 0; i < frames; ++i)
    {
        silentRun = std::abs (heard[(size_t) i]) < 1.0e-3f ? silentRun + 1 : 0;
        longestSilence = juce::jmax (longestSilence, silentRun);
    }
    EXPECT_LT (longestSilence, 128);
}

TEST (RigClicksAudio, TheTunersMuteRampsInAndOut)
{
    Stage stage;
    auto& m = stage.main();
    ASSERT_TRUE (stage.start()) << stage.engine().getLastDeviceError();
    const auto index = stage.savePreset ("Half", 0.5f);
    m.getPresets().loadPreset (index);
    pump (300);

    bool mutedMeanwhile = false;
    const auto steps = stage.record ((int) rate * 2, [&]
    {
        for (int i = 0; i < 4; ++i)
        {
            pump (200);
            m.getActions().perform (ShortcutManager::toggleTuner);
            mutedMeanwhile = mutedMeanwhile || stage.engine().isTunerMuted();
        }
    });

    EXPECT_TRUE (mutedMeanwhile);
    EXPECT_FALSE (stage.engine().isTunerMuted());
    const auto& heard = stage.probe.samples (0);
    EXPECT_NEAR (steps.loudest, amplitude * 0.5f, 0.01f);
    EXPECT_LE (steps.largest, steps.allowed()) << stage.attempts;

    // And the rig was silent between.
    int silentRun = 0, longestSilence = 0;
    for (int i = 0; i < (int) rate * 2; ++i)
    {
        silentRun = heard[(size_t) i] == 0.0f ? silentRun + 1 : 0;
        longestSilence = juce::jmax (longestSilence, silentRun);
    }
    EXPECT_GT (longestSilence, (int) (rate * 0.1));
}
