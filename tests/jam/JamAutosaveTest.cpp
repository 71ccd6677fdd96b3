// The Jam view's automatic save: the quiet period after a change, the retry
// after a failure, forced saves with their rescue copy, entering and leaving
// JAM, New jam's refusals and the write-backs into the saved jam.

#include "jam/JamAutosave.h"
#include "sources/JamRecorderExchange.h"
#include "sources/JamTestFiles.h"
#include "sources/RiffRecorder.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace jamtest;

namespace
{
    // Drives the automatic save with made-up millisecond times, so the half-second and five-second
    // waits pass without sleeping. The callbacks set in SetUp() feed it: captureJam combines the
    // looper's state with the fixture's tempo, and saves, newJams and statuses record what it
    // reports back. A typical test gives the looper audio, calls autosave() or leaveJam() with
    // chosen times, and then reads the library folder through a second RiffManager, so that it
    // checks the files and not the first manager's memory.
    struct JamAutosaveTest : public ::testing::Test
    {
        // Declaration order matters: root needs temp, library needs root, and autosave is built
        // from library and looper. Destruction runs the other way, so autosave goes before the
        // objects it was given.
        testsupport::TempFolder temp;
        juce::File root = temp / "library";
        RiffManager library { root };
        RiffRecorder looper;
        JamAutosave autosave { library, looper };
        // Read afresh by captureJam on each call, so assigning it in a test counts as a change of
        // the jam's setup.
        double bpm = 120.0;
        juce::StringArray statuses;
        int saves = 0, newJams = 0;

        void SetUp() override
        {
            looper.prepare (8000.0, 128, 2);
            autosave.getTakeSave().isMediaFolderMissing = [] { return false; };
            autosave.captureJam = [this]
            {
                auto jam = captureJamFromRecorder (looper);
                jam.hasSetup = true;
                jam.bpm = bpm;
                return jam;
            };
            autosave.currentPresetName = [] { return juce::String ("Clean"); };
            autosave.showStatus = [this] (const juce::String& text, bool) { statuses.add (text); };
            autosave.onSaved = [this] { ++saves; };
            autosave.onNewJam = [this] { ++newJams; };
        }

        // One bar at 120 BPM in 4/4 at 8000 Hz.
        void giveLoop (int part, float level = 0.25f)
        {
            juce::AudioBuffer<float> audio (2, 16000);

            // A sawtooth of 40 samples, the same in both channels: i % 40 runs from 0 to 39, so at
            // level 0.25 the values climb from -0.25 to 0.2375.
            for (int i = 0; i < audio.getNumSamples(); ++i)
                for (int ch = 0; ch < 2; ++ch)
                    audio.setSample (ch, i, level * (float) ((i % 40) - 20) / 20.0f);

            // 4 beats of 0.5 s at 8000 Hz give the 16000 samples, passed as 1 bar. A failed
            // ASSERT_TRUE leaves just this helper: the calling test records the failure but runs
            // on.
            ASSERT_TRUE (looper.replacePartAudio (part, audio.getReadPointer (0), audio.getReadPointer (1), 16000, 1));
        }

        int jamsOnDisk() const   { return RiffManager (root).getNumJams(); }
    };
}

TEST_F (JamAutosaveTest, AJamSavesItselfHalfASecondAfterTheLastChange)
{
    // A New jam without audio is never written.
    for (juce::uint32 t = 1000; t < 3000; t += 100)
        EXPECT_TRUE (autosave.autosave (t, false));
    EXPECT_FALSE (library.jamsFile().exists());

    giveLoop (0);
    EXPECT_TRUE (autosave.autosave (3000, false));
    // The change was noticed by the call at 3000, so the save is due at 3000 + 500.
    EXPECT_EQ (autosave.getDueTime(), 3500u);
    EXPECT_TRUE (autosave.autosave (3400, false));
    EXPECT_EQ (jamsOnDisk(), 0);

    // Another change restarts the quiet period.
    bpm = 100.0;
    // Still before the old due time of 3500, so nothing is saved; the new tempo is noticed here
    // and moves the due time to 3950.
    EXPECT_TRUE (autosave.autosave (3450, false));
    EXPECT_TRUE (autosave.autosave (3900, false));
    EXPECT_EQ (jamsOnDisk(), 0);
    EXPECT_TRUE (autosave.autosave (3950, false));

    ASSERT_EQ (jamsOnDisk(), 1);
    // Copied out within the one statement, because the temporary manager is gone at its end.
    const auto jam = *RiffManager (root).getJam (0);
    EXPECT_EQ (jam.name, "Jam 1");
    EXPECT_EQ (jam.preset, "Clean");
    EXPECT_DOUBLE_EQ (jam.bpm, 100.0);
    EXPECT_TRUE (library.jamAudioFile ("Jam 1", 0).existsAsFile());
    EXPECT_EQ (saves, 1);
    EXPECT_EQ (autosave.getDueTime(), 0u);

    // Nothing changed: nothing more is written.
    const auto written = library.jamsFile().getLastModificationTime();
    EXPECT_TRUE (autosave.autosave (9000, false));
    EXPECT_EQ (saves, 1);
    EXPECT_EQ (library.jamsFile().getLastModificationTime(), written);

    // New audio in the saved jam goes into its files, not into a new jam.
    giveLoop (1);
    EXPECT_TRUE (autosave.autosave (10000, false));
    EXPECT_TRUE (autosave.autosave (10500, false));
    EXPECT_EQ (jamsOnDisk(), 1);
    EXPECT_TRUE (RiffManager (root).getJam (0)->hasB);
}

TEST_F (JamAutosaveTest, AFailedSaveIsShownAndTriedAgainFiveSecondsLater)
{
    giveLoop (0);
    autosave.autosave (1000, false);

    {
        // Writes fail until the end of this block; the retry below has a working disk again.
        ScopedWritesFail failing;
        EXPECT_FALSE (autosave.autosave (1500, false));
    }

    EXPECT_TRUE (autosave.hasFailed());
    EXPECT_EQ (statuses.joinIntoString ("|"), JamTakeSave::noNameText);
    // The failed attempt at 1500 plus 5000 ms.
    EXPECT_EQ (autosave.getDueTime(), 6500u);
    // The disk works again, but no attempt is made before the due time. The call still returns
    // true, so true does not prove that the jam was saved.
    EXPECT_TRUE (autosave.autosave (6000, false));
    EXPECT_EQ (jamsOnDisk(), 0);
    EXPECT_TRUE (autosave.autosave (6500, false));
    EXPECT_EQ (jamsOnDisk(), 1);
    EXPECT_FALSE (autosave.hasFailed());
}

TEST_F (JamAutosaveTest, LeavingJamForcesTheSaveAndAFailureKeepsTheAudioInARescueCopy)
{
    autosave.enterJam ("Clean", 100);
    giveLoop (0);

    // juce::Time counts months from 0, so month 11 is December and appears as 12 in a folder name.
    const auto when = juce::Time (2026, 11, 28, 3, 4, 5);
    juce::String report;
    {
        ScopedWritesFail failing;
        // No autosave() call has seen the loop yet, so no quiet period is running: leaving
        // attempts the save straight away.
        report = autosave.leaveJam ("Clean", 200, when);
    }

    // The disk took nothing, not even the rescue copy: the report says so.
    EXPECT_EQ (jamsOnDisk(), 0);
    EXPECT_EQ (report, juce::String ("The jam could not be saved, nor its audio kept elsewhere. ") + JamTakeSave::noNameText);
    EXPECT_EQ (statuses[statuses.size() - 1], report);
    EXPECT_TRUE (looper.hasUnsavedAudio());

    // ...and with the disk back, leaving saves it for real.
    statuses.clear();
    autosave.enterJam ("Clean", 300);
    EXPECT_EQ (newJams, 1) << "the same preset keeps the jam";
    EXPECT_TRUE (autosave.leaveJam ("Clean", 400, when).isEmpty());
    EXPECT_EQ (jamsOnDisk(), 1);
}

TEST_F (JamAutosaveTest, ARescueCopyHoldsTheTakeThatCouldNotBeSaved)
{
    giveLoop (0);

    // The library cannot be written (unreadable at load), the media folder can.
    root.getChildFile ("Jams").createDirectory();
    writeFile (root.getChildFile ("Jams").getChildFile ("jams.xml"), "not xml");
    // Built after the bad file is in place, because the file is read at load; the fixture's
    // library was built before it existed.
    RiffManager broken (root);
    RiffRecorder take;
    take.prepare (8000.0, 128, 2);
    JamAutosave rescuing (broken, looper);
    rescuing.getTakeSave().isMediaFolderMissing = [] { return false; };

    const auto report = rescuing.saveOrRescue (500, juce::Time (2026, 11, 28, 3, 4, 5));
    const auto folder = broken.jamsMediaRoot().getSiblingFile ("Recovered Jams").getChildFile ("2026-12-28 03-04-05");
    EXPECT_EQ (report, "The jam could not be saved; its audio was kept in " + folder.getFullPathName() + ". "
                       + JamTakeSave::noNameText);
    ASSERT_TRUE (take.loadJamAudio (folder.getChildFile ("A.wav"), {}, true, false, 0, 0, 4));
    EXPECT_EQ (take.getPartLoopLength (0), 16000);
    // The unreadable file must stay as it was: overwriting it would lose whatever jams it held.
    EXPECT_EQ (contents (root.getChildFile ("Jams").getChildFile ("jams.xml")), "not xml");
}

TEST_F (JamAutosaveTest, EnteringJamStartsANewJamOnTheFirstEntryAndWhenThePresetChanged)
{
    RiffRecorder lazy;
    lazy.setAllocateOnDemand (true);
    lazy.prepare (8000.0, 128, 2);
    JamAutosave lazySave (library, lazy);
    EXPECT_TRUE (lazy.isDormant());
    lazySave.enterJam ("Clean", 100);
    EXPECT_FALSE (lazy.isDormant()) << "entering JAM makes the looper ready";

    autosave.enterJam ("Clean", 100);
    EXPECT_EQ (newJams, 1);
    // A second entry without leaving in between does not count as an entry.
    autosave.enterJam ("Clean", 150);
    EXPECT_EQ (newJams, 1) << "already in";

    giveLoop (0);
    EXPECT_TRUE (autosave.leaveJam ("Clean", 200, juce::Time::getCurrentTime()).isEmpty());
    EXPECT_EQ (jamsOnDisk(), 1) << "leaving saved the take";

    autosave.enterJam ("Clean", 300);
    EXPECT_EQ (newJams, 1);
    EXPECT_TRUE (looper.partHasLoop (0));
    autosave.leaveJam ("Clean", 400, juce::Time::getCurrentTime());

    // The preset differs from the one at leaving, so a new jam starts: the looper is emptied and
    // the links to the saved jam are dropped, while the jam on disk stays.
    autosave.enterJam ("Lead", 500);
    EXPECT_EQ (newJams, 2);
    EXPECT_FALSE (looper.partHasLoop (0));
    EXPECT_EQ (autosave.getTakeSave().findLoadedJam(), -1);
    EXPECT_EQ (library.getSelectedJam(), -1);
    EXPECT_EQ (jamsOnDisk(), 1);
}

TEST_F (JamAutosaveTest, NewJamSaysWhyItRefuses)
{
    giveLoop (0);
    {
        ScopedWritesFail failing;
        EXPECT_EQ (autosave.newJam (100), juce::String ("No new jam: this one could not be saved. ") + JamTakeSave::noNameText);
    }
    EXPECT_TRUE (looper.partHasLoop (0)) << "the take stays";

    bool capturingNow = true;
    autosave.isCapturing = [&] { return capturingNow; };
    EXPECT_EQ (autosave.newJam (200), "Stop recording first: a new jam starts when nothing is being recorded.");
    EXPECT_EQ (statuses[statuses.size() - 1], "Stop recording first: a new jam starts when nothing is being recorded.");

    capturingNow = false;
    EXPECT_TRUE (autosave.newJam (300).isEmpty());
    EXPECT_EQ (jamsOnDisk(), 1) << "the take was saved before the New jam";
    EXPECT_FALSE (looper.partHasLoop (0));
    EXPECT_EQ (newJams, 1);
}

TEST_F (JamAutosaveTest, TempoAndBarsAreWrittenBackIntoTheSavedJam)
{
    EXPECT_FALSE (autosave.writeTempoToSavedJam()) << "a New jam has nothing to write into";

    ASSERT_EQ (library.addJam ("Sunday", "Blues"), 0);
    // Ties the looper to jam 0; until then the write-back has no target and returns false, as
    // above.
    autosave.getTakeSave().rememberLoadedJam (0);
    EXPECT_FALSE (library.getJam (0)->hasSetup);

    bpm = 96.5;
    EXPECT_TRUE (autosave.writeTempoToSavedJam());
    auto jam = *RiffManager (root).getJam (0);
    EXPECT_TRUE (jam.hasSetup);
    EXPECT_DOUBLE_EQ (jam.bpm, 96.5);
    EXPECT_EQ (jam.group, "Blues");
    EXPECT_FALSE (autosave.writeTempoToSavedJam()) << "unchanged";

    EXPECT_FALSE (autosave.writeBarsToSavedJam());
    ASSERT_TRUE (looper.setPartBars (1, 6));
    EXPECT_TRUE (autosave.writeBarsToSavedJam());
    EXPECT_EQ (RiffManager (root).getJam (0)->barsB, 6);
    // One save for the tempo and one for the bars; the calls that returned false added none.
    EXPECT_EQ (saves, 2);
}

TEST_F (JamAutosaveTest, TheSetupTextChangesWithEveryField)
{
    const RiffManager::Jam base;
    const auto text = JamAutosave::setupText (base);
    EXPECT_TRUE (text.contains ("<JAM_SETUP ")) << text;
    EXPECT_TRUE (text.contains ("setupVersion=\"1\"")) << "the setup is always there";

    // Each edit must set a value that differs from the default in a fresh Jam, otherwise the text
    // stays equal and the test fails. A new field of the setup needs its own entry here to be
    // covered.
    const std::function<void (RiffManager::Jam&)> edits[] = {
        [] (RiffManager::Jam& j) { j.bpm = 121; },          [] (RiffManager::Jam& j) { j.numerator = 3; },
        [] (RiffManager::Jam& j) { j.loopFree = true; },    [] (RiffManager::Jam& j) { j.partNames[1] = "Bridge"; },
        [] (RiffManager::Jam& j) { j.barsB = 8; },          [] (RiffManager::Jam& j) { j.styleA = 7; },
        [] (RiffManager::Jam& j) { j.hasB = true; },        [] (RiffManager::Jam& j) { j.playMode = 2; },
        [] (RiffManager::Jam& j) { j.active = 1; },         [] (RiffManager::Jam& j) { j.drumsB = false; },
        [] (RiffManager::Jam& j) { j.drumKit = 3; },        [] (RiffManager::Jam& j) { j.sectionB = false; },
        [] (RiffManager::Jam& j) { j.looping = false; },    [] (RiffManager::Jam& j) { j.loopDb = -3.5f; },
        [] (RiffManager::Jam& j) { j.drumDb = -1.0f; },     [] (RiffManager::Jam& j) { j.armB = true; },
        [] (RiffManager::Jam& j) { j.countIn = 2; },        [] (RiffManager::Jam& j) { j.beatA = "{}"; },
        [] (RiffManager::Jam& j) { j.sceneB = 2; },         [] (RiffManager::Jam& j) { j.leadIn = false; },
    };

    for (size_t i = 0; i < std::size (edits); ++i)
    {
        // Starts from the defaults each time, so an edit cannot pass thanks to an earlier one. The
        // index in the message counts from 0: edit 3 is the renamed part.
        auto jam = base;
        edits[i] (jam);
        EXPECT_NE (JamAutosave::setupText (jam), text) << "edit " << i;
    }
}
