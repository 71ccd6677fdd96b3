// JAM visited again and again in the assembled program on the JACK server,
// with a take in each. Switching between two presets (a new jam at each
// visit), every take reaches the jam library with its audio and the program
// keeps no memory for a visit once it is over. Staying with one jam, each
// cleared part and each take goes into the Jam view's undo history, which
// stops growing at its limit.

#include "MainViewHarness.h"
#include "audio/JackProbe.h"
#include "controls/ShortcutManager.h"
#include "sources/JamState.h"
#include "sources/RiffManager.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <unistd.h>

using namespace testsupport;

namespace
{
    // The process's resident memory in megabytes.
    double residentMegabytes()
    {
        const auto fields = juce::StringArray::fromTokens (juce::File ("/proc/self/statm").loadFileAsString(), false);
        return (double) (fields[1].getLargeIntValue() * (juce::int64) sysconf (_SC_PAGESIZE)) / (1024.0 * 1024.0);
    }

    juce::String describe (const std::vector<double>& megabytes)
    {
        juce::String text ("resident MB after each visit:");

        for (auto mb : megabytes)
            text << " " << juce::String (mb, 1);

        return text;
    }

    struct JamStage
    {
        JamStage()
        {
            started = openOnJack (engine) && probe.isOpen() && probe.feed (appPort (true, 1));
            probe.playSine (0.3f, 440.0);
            m.getActions().setOutputMuted (false);
        }

        int savePreset (const juce::String& name)
        {
            Preset preset;
            preset.name = name;
            return m.getPresetLibrary().savePreset (preset);
        }

        // Into JAM with the preset, a take of the bars at the tempo (R
        // pressed as the player does), and back to PLAY; the resident
        // memory afterwards.
        double visit (int preset, double bpm, int bars, bool clearFirst)
        {
            m.getPresets().loadPreset (preset);
            pump (200);
            m.getViewModes().setMode (MainViewModes::jam);
            pump (300);

            engine.getTransport().setBpm (bpm);
            jam.setPartBars (0, bars);
            jam.setPartBars (1, 1);
            engine.getMetronome().setCountInBars (0);

            if (clearFirst && jam.partHasLoop (0))
                m.getJamView().getActions().clearPart (0);

            EXPECT_FALSE (jam.partHasLoop (0));
            m.getJamView().keyPressed (ShortcutManager::getKey (ShortcutManager::record));
            EXPECT_TRUE (pumpUntil ([&] { return jam.partHasLoop (0) && jam.getState() == JamState::playing; }, 20000));
            pump (300);

            m.getViewModes().setMode (MainViewModes::play);
            pump (500);
            return residentMegabytes();
        }

        MainViewHarness harness { false };
        MainComponent& m { *harness.component };
        AudioEngine& engine { harness.engine };
        RiffRecorder& jam { engine.getRiffRecorder() };
        Probe probe { "tonmarr-test-visits" };
        bool started = false;
    };
}

TEST (JamVisitsAudio, TenVisitsWithATakeEachAreSavedAndKeepNoMemory)
{
    JamStage stage;
    ASSERT_TRUE (stage.started) << stage.engine.getLastDeviceError();

    // Entering JAM after another preset played starts a new jam.
    const std::array<int, 2> presets { stage.savePreset ("Verse rig"), stage.savePreset ("Solo rig") };
    ASSERT_GE (presets[0], 0);
    ASSERT_GE (presets[1], 0);

    const auto jamsBefore = RiffManager().getNumJams();
    std::vector<double> megabytes;

    // A bar at 60 BPM: four seconds, 1.5 MB of stereo take, so that eight
    // visits keeping their takes would leave more than twice the 5 MB.
    for (int visit = 0; visit < 10; ++visit)
    {
        SCOPED_TRACE ("visit " + juce::String (visit + 1));
        megabytes.push_back (stage.visit (presets[(size_t) (visit % 2)], 60.0, 1, false));
    }

    ::testing::Test::RecordProperty ("resident", describe (megabytes).toStdString());

    // Every take is in the library, with its audio.
    RiffManager saved;
    ASSERT_EQ (saved.getNumJams(), jamsBefore + 10);

    for (int i = jamsBefore; i < saved.getNumJams(); ++i)
    {
        const auto entry = saved.getJam (i);
        ASSERT_TRUE (entry.has_value());
        EXPECT_TRUE (entry->hasA) << entry->name;

        const auto folder = saved.resolveFolder (saved.jamsMediaRoot(), entry->name, entry->storageId, true, entry->legacyFolder);
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatReader> take (wav.createReaderFor (new juce::FileInputStream (folder.getChildFile ("A.wav")), true));
        ASSERT_TRUE (take != nullptr) << entry->name;
        EXPECT_NEAR ((double) take->lengthInSamples / take->sampleRate, 4.0, 0.01) << entry->name;
        juce::Range<float> levels[1];
        take->readMaxLevels (0, take->lengthInSamples, levels, 1);
        EXPECT_GT (levels[0].getEnd(), 0.1f) << entry->name;
    }

    EXPECT_LE (megabytes.back() - megabytes[1], 5.0) << describe (megabytes);
}

TEST (JamVisitsAudio, TakesInOneJamKeepABoundedUndoHistory)
{
    JamStage stage;
    ASSERT_TRUE (stage.started) << stage.engine.getLastDeviceError();
    const auto preset = stage.savePreset ("Verse rig");
    ASSERT_GE (preset, 0);

    // Each visit clears A and takes it again: two entries of the history,
    // the one holding the part's last take.
    const auto& history = stage.m.getJamView().getActions().getUndoHistory();
    std::vector<double> megabytes;
    int fullAt = -1;

    for (int visit = 0; visit < 12; ++visit)
    {
        SCOPED_TRACE ("visit " + juce::String (visit + 1));
        megabytes.push_back (stage.visit (preset, 160.0, 2, true));
        EXPECT_LE (history.size(), JamUndoHistory::maxEntries);
        EXPECT_LE (history.totalBytes(), JamUndoHistory::defaultMaxBytes);

        if (fullAt < 0 && history.size() == JamUndoHistory::maxEntries)
            fullAt = visit;
    }

    ASSERT_GE (fullAt, 0);
    ASSERT_LT (fullAt, 8);
    EXPECT_GT (history.totalBytes(), (size_t) 0);
    // Once full it takes no more room (a take adds 1.1 MB to it before).
    ::testing::Test::RecordProperty ("resident", describe (megabytes).toStdString());
    EXPECT_LE (megabytes.back() - megabytes[(size_t) fullAt], 4.0) << describe (megabytes);
    EXPECT_TRUE (history.hasSnapshotEntry());
}
