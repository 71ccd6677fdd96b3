// The session files, the session writer's queue and thread, and the
// background preset write.

#include "rig/PresetWriteTask.h"
#include "support/TestSupport.h"
#include <gtest/gtest.h>
#include <tuple>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

using testsupport::ScopedEnv;
using testsupport::TempFolder;

namespace
{
// Checks that a session written to disk comes back whole, and that the queue in front of those
// writes keeps, merges or drops them as intended. The tests build rigs with a recognisable plugin
// state, pass them through PresetLibrary's file functions or a SessionWriter, then read the result
// back into a fresh Preset. The fixture supplies a temporary profile folder and a way to block the
// writer's thread, so that queue contents can be inspected while nothing moves. The last tests
// cover a process killed during a write and a preset saved from a cloned library.
Preset rigWithState (const juce::String& name, int stateBytes, int seed)
{
    Preset p;
    p.name = name;
    p.outputGainDb = -3.0f;
    p.sceneNames = { "VER", "CHO", "SOL", "" };

    PresetSlot s;
    s.description.name = "Amp";
    s.description.pluginFormatName = "VST3";
    s.description.fileOrIdentifier = "/usr/lib/vst3/Amp.vst3";
    s.state.setSize ((size_t) stateBytes);

    // Byte i is (i + seed) * 7 cut to a char: seed 1 starts 7, 14, 21 and seed 2 starts 14, 21,
    // 28. A comparison of states therefore tells which write a rig came from. Seeds a multiple of
    // 256 apart give the same bytes. The name plays no part, so an expected state can be built
    // with an empty one.
    for (int i = 0; i < stateBytes; ++i)
        static_cast<char*> (s.state.getData())[i] = (char) ((i + seed) * 7);

    p.guitarSlots.add (s);
    return p;
}

struct SessionTest : ::testing::Test
{
    // Must stay ahead of config and folder, which are both initialised from it in declaration
    // order.
    TempFolder root;
    ScopedEnv config { "XDG_CONFIG_HOME", root.get().getFullPathName() };
    juce::File folder = root / "profile";

    // Writes that record their ids as they run, behind a preset write held
    // until release is signalled.
    juce::WaitableEvent release;
    // Appended to on the writer's thread, so a test takes ranLock to read it while its writer is
    // alive. Once the writer has been destroyed, a plain read will do.
    juce::Array<int> ran;
    juce::CriticalSection ranLock;

    std::function<void()> body (int id)   { return [this, id] { const juce::ScopedLock sl (ranLock); ran.add (id); }; }

    // Occupies the writer with a preset write that blocks on release, and returns true once that
    // write is running. From then on whatever is posted stays queued until the test signals. The
    // write sets busy before it waits, so a true result means it has already left the queue and
    // does not show in getQueuedKinds. A test that calls this must signal release, or the writer
    // cannot finish.
    bool holdBusy (SessionWriter& writer)
    {
        std::atomic<bool> busy { false };
        writer.postPresetWrite ([this, &busy] { busy = true; release.wait (-1); });
        return testsupport::pumpUntil ([&] { return busy.load(); }, 10000);
    }
};
}

TEST_F (SessionTest, SessionAndSceneRoundTrip)
{
    ASSERT_TRUE (PresetLibrary::writeLastSession (folder, rigWithState ("Live", 500, 1), true, "Deluxe"));
    ASSERT_TRUE (PresetLibrary::writeSceneSelection (folder, 2));
    // The rig has four scenes, numbered from 0, so 3 is the last index accepted and 4 is refused.
    // The read below still finds scene 2, which shows that the refused call left the stored choice
    // alone.
    EXPECT_FALSE (PresetLibrary::writeSceneSelection (folder, 4));

    Preset rig;
    bool muted = false;
    juce::String selected;
    ASSERT_TRUE (PresetLibrary::readLastSession (folder, rig, muted, selected));
    EXPECT_TRUE (muted);
    EXPECT_EQ (selected, "Deluxe");
    EXPECT_EQ (rig.activeScene, 2);
    EXPECT_EQ (rig.guitarSlots[0].state, rigWithState ("Live", 500, 1).guitarSlots[0].state);

    // A new session replaces the file and only then drops the scene choice.
    ASSERT_TRUE (PresetLibrary::writeLastSession (folder, rigWithState ("Live", 400, 2), false, {}));
    EXPECT_FALSE (PresetLibrary::getSceneFile (folder).exists());
    ASSERT_TRUE (PresetLibrary::readLastSession (folder, rig, muted, selected));
    EXPECT_EQ (rig.activeScene, 0);

    // A scene file that no longer matches the session is ignored, as is one
    // of the wrong size.
    ASSERT_TRUE (PresetLibrary::writeSceneSelection (folder, 1));
    // The pause gives the append a later time than the writes before it. The added blank changes
    // the session file's size by one character but leaves the XML readable, so the session itself
    // must still load and only the scene choice falls back to 0.
    juce::Thread::sleep (5);
    PresetLibrary::getSessionFile (folder).appendText (" ");
    ASSERT_TRUE (PresetLibrary::readLastSession (folder, rig, muted, selected));
    EXPECT_EQ (rig.activeScene, 0);

    ASSERT_TRUE (PresetLibrary::writeSceneSelection (folder, 1));
    // The scene choice was written again after the session file changed, so it matches once more.
    // The 2100 extra blanks are the one thing that can make the reader ignore it.
    PresetLibrary::getSceneFile (folder).appendText (juce::String::repeatedString (" ", 2100));
    ASSERT_TRUE (PresetLibrary::readLastSession (folder, rig, muted, selected));
    EXPECT_EQ (rig.activeScene, 0);
}

TEST_F (SessionTest, TheTunerCalibrationTravelsWithTheSession)
{
    Preset rig;
    bool muted = false;
    juce::String selected;
    PresetLibrary::TunerCalibration tuner;

    ASSERT_TRUE (PresetLibrary::writeLastSession (folder, rigWithState ("Live", 100, 0), false, {}, { 432.0f, -3.0f }));
    // The calibration comes back through an optional last argument; the other tests leave it out
    // and still read the session.
    ASSERT_TRUE (PresetLibrary::readLastSession (folder, rig, muted, selected, &tuner));
    EXPECT_FLOAT_EQ (tuner.referenceHz, 432.0f);
    EXPECT_FLOAT_EQ (tuner.centOffset, -3.0f);

    // Older sessions, and values the tuner cannot take, read as standard pitch.
    const auto file = PresetLibrary::getSessionFile (folder);
    const auto written = juce::parseXML (file);
    ASSERT_NE (written, nullptr);

    // Each row gives the two attributes as text. Empty text leaves both out, as in an older
    // session. In the 9000 row the offset of 2 does not survive either: a reference that cannot be
    // used puts both values back to 440 Hz and 0 cents.
    for (auto [hz, cents, what] : { std::tuple { "", "", "no calibration" }, std::tuple { "9000", "2", "out of range" },
                                    std::tuple { "nan", "0", "not a number" } })
    {
        // Each case edits its own copy of the parsed file, so one row's attributes cannot leak
        // into the next.
        juce::XmlElement edited (*written);
        edited.removeAttribute ("tunerReferenceHz");
        edited.removeAttribute ("tunerCentOffset");

        if (juce::String (hz).isNotEmpty())
        {
            edited.setAttribute ("tunerReferenceHz", hz);
            edited.setAttribute ("tunerCentOffset", cents);
        }

        ASSERT_TRUE (edited.writeTo (file));
        // Values that differ from the defaults, so the read has to set both fields itself for the
        // checks to pass.
        tuner = { 1.0f, 1.0f };
        ASSERT_TRUE (PresetLibrary::readLastSession (folder, rig, muted, selected, &tuner)) << what;
        EXPECT_FLOAT_EQ (tuner.referenceHz, 440.0f) << what;
        EXPECT_FLOAT_EQ (tuner.centOffset, 0.0f) << what;
    }
}

TEST_F (SessionTest, FailedSessionWritesKeepTheOldFilesAndTheSceneChoice)
{
    ASSERT_TRUE (PresetLibrary::writeLastSession (folder, rigWithState ("Old", 100, 1), false, "Old"));
    ASSERT_TRUE (PresetLibrary::writeSceneSelection (folder, 3));
    const auto before = PresetLibrary::getSessionFile (folder).loadFileAsString();

    auto bad = rigWithState ("Bad", 100, 2);
    // The gain of 50 dB is what gets this rig refused; the rest of it is built like the rigs that
    // are accepted.
    bad.guitarGainDb = 50.0f;
    EXPECT_FALSE (PresetLibrary::writeLastSession (folder, bad, false, {}));
    EXPECT_EQ (PresetLibrary::getSessionFile (folder).loadFileAsString(), before);

    Preset rig;
    bool muted = true;
    juce::String selected;
    ASSERT_TRUE (PresetLibrary::readLastSession (folder, rig, muted, selected));
    // The scene choice may be dropped only once a new session is in place. If a failed write
    // removed it first, the old session would come back on scene 0 instead of 3.
    EXPECT_EQ (rig.activeScene, 3);
    EXPECT_EQ (selected, "Old");
}

TEST_F (SessionTest, QueueCoalescesSupersededWritesAndNeverDropsPresetWrites)
{
    {
        SessionWriter writer;
        ASSERT_TRUE (holdBusy (writer));

        writer.postSessionWrite (body (1));
        writer.postSessionWrite (body (2));
        writer.postSessionWrite (body (3));
        // Kind 0 is a session write, 1 a scene write and 2 a preset write. Three session writes
        // leave one entry, the newest.
        EXPECT_EQ (writer.getQueuedKinds(), juce::Array<int> ({ 0 }));

        writer.postSceneWrite (body (4));
        writer.postPresetWrite (body (5));
        writer.postSceneWrite (body (6));
        // Scene write 6 replaces 4 and joins at the end instead of taking over the old place, so
        // it now stands behind preset write 5.
        EXPECT_EQ (writer.getQueuedKinds(), juce::Array<int> ({ 0, 2, 1 }));

        writer.postSessionWrite (body (7));
        // A session write supersedes a queued scene write as well as a queued session write: 3 and
        // 6 both go, and 7 queues behind preset write 5.
        EXPECT_EQ (writer.getQueuedKinds(), juce::Array<int> ({ 2, 0 }));

        // Takes the place of 7 and throws when it runs. The writer's thread has to survive that,
        // or preset write 8 behind it would be lost.
        writer.postSessionWrite ([] { throw std::runtime_error ("boom"); });
        writer.postPresetWrite (body (8));
        release.signal();
        // The destructor waits for the queue to drain.
    }

    EXPECT_EQ (ran, juce::Array<int> ({ 5, 8 })); // 7 was superseded by the throwing one
}

TEST_F (SessionTest, ANewGenerationDropsTheSessionWritesQueuedBeforeIt)
{
    SessionWriter writer;
    ASSERT_TRUE (holdBusy (writer));

    // Queued before the profile is replaced: gone; a preset write stays.
    writer.postSessionWrite (body (1));
    writer.postSceneWrite (body (2));
    writer.postPresetWrite (body (3));
    // The held write is still running, so the flush gives up after 50 ms and reports false. The
    // queue is left as it was.
    EXPECT_FALSE (writer.flush (50));
    writer.startNewGeneration (0);   // the running write is not waited for here
    EXPECT_EQ (writer.getQueuedKinds(), juce::Array<int> ({ SessionWriter::presetWrite }));
    release.signal();
    writer.postSessionWrite (body (4));
    // True here has to mean that write 4 has run, because the writer is still alive when ran is
    // read below.
    EXPECT_TRUE (writer.flush (5000));

    const juce::ScopedLock sl (ranLock);
    EXPECT_EQ (ran, juce::Array<int> ({ 3, 4 }));
}

TEST_F (SessionTest, DestructorFinishesEveryQueuedWrite)
{
    {
        SessionWriter writer;
        // Posted as preset writes although they store sessions: queued session writes would
        // replace one another, while these all have to run, in order. The fifth, R4, is then the
        // one left in the file.
        for (int i = 0; i < 5; ++i)
        {
            const auto rig = rigWithState ("R" + juce::String (i), 200000, i);
            // The rig is captured by value because the write may run after this pass of the loop
            // has ended.
            writer.postPresetWrite ([this, rig] { PresetLibrary::writeLastSession (folder, rig, false, rig.name); });
        }
    }

    Preset rig;
    bool muted = false;
    juce::String selected;
    ASSERT_TRUE (PresetLibrary::readLastSession (folder, rig, muted, selected));
    EXPECT_EQ (selected, "R4");

    // A writer built with true runs the write inside the post call, so the flag can be checked on
    // the next line without a flush. This local flag hides the fixture's array of the same name.
    SessionWriter sync (true);
    bool ran = false;
    sync.postSessionWrite ([&] { ran = true; });
    EXPECT_TRUE (ran);
}

TEST_F (SessionTest, KilledWriterLeavesTheLastSessionIntact)
{
    ASSERT_TRUE (PresetLibrary::writeLastSession (folder, rigWithState ("First", 1000, 0), false, "First"));
    const auto sessionFile = PresetLibrary::getSessionFile (folder);

    // The writer's temporary file beside the session: it exists only while a
    // write runs, so finding it left behind shows the kill landed in one.
    auto temporaries = [&] { return folder.findChildFiles (juce::File::findFiles, false, "." + sessionFile.getFileName() + ".tmp-*"); };

    bool killedInAWrite = false;

    // A kill can also land between two writes, when no temporary file exists. Such an attempt
    // proves nothing and is repeated, up to 50 times.
    for (int attempt = 0; attempt < 50 && ! killedInAWrite; ++attempt)
    {
        // The parent takes a temporary file as a sign of this attempt's child, so none may be
        // lying there before the fork.
        for (const auto& leftover : temporaries())
            leftover.deleteFile();

        const auto child = ::fork();
        ASSERT_GE (child, 0);

        if (child == 0)
        {
            // The loop has no exit: the child must not return into the test runner, and ends only
            // by the signal. The 3,000,000 state bytes make each write long enough to be caught,
            // and the name carries the seed, so "Loop 17" holds the state for seed 17.
            for (int i = 1;; ++i)
                PresetLibrary::writeLastSession (folder, rigWithState ("Loop", 3000000, i), false, "Loop " + juce::String (i));
        }

        // Kill it as soon as a write has begun to fill its file.
        const auto start = juce::Time::getMillisecondCounter();
        // If no write is seen within 10 seconds the child is killed all the same, and the attempt
        // counts only if a temporary file is left.
        while (juce::Time::getMillisecondCounter() - start < 10000)
        {
            const auto found = temporaries();
            if (! found.isEmpty() && found[0].getSize() > 0)
                break;
        }

        ::kill (child, SIGKILL);
        // The child is reaped before the folder is examined, so it can no longer rename or remove
        // its temporary file. The status confirms that it died by a signal and did not exit by
        // itself.
        int status = 0;
        ::waitpid (child, &status, 0);
        ASSERT_TRUE (WIFSIGNALED (status));
        killedInAWrite = ! temporaries().isEmpty();
    }

    ASSERT_TRUE (killedInAWrite) << "no kill landed during a write";

    // The session is the last one written whole: the first, or one of the
    // child's, byte for byte.
    Preset rig;
    bool muted = true;
    juce::String selected;
    ASSERT_TRUE (PresetLibrary::readLastSession (folder, rig, muted, selected));
    ASSERT_EQ (rig.guitarSlots.size(), 1);

    if (selected == "First")
    {
        EXPECT_EQ (rig.guitarSlots[0].state, rigWithState ("First", 1000, 0).guitarSlots[0].state);
    }
    else
    {
        ASSERT_TRUE (selected.startsWith ("Loop ")) << selected;
        // Takes the number after the blank, 17 from "Loop 17", to rebuild the state the child
        // wrote under that name.
        const auto seed = selected.fromFirstOccurrenceOf (" ", false, false).getIntValue();
        EXPECT_EQ (rig.guitarSlots[0].state, rigWithState ("Loop", 3000000, seed).guitarSlots[0].state) << selected;
    }
}

TEST_F (SessionTest, BackgroundPresetWriteAdoptsTheCloneOrSavesAgain)
{
    PresetLibrary live (folder);
    ASSERT_EQ (live.savePreset (rigWithState ("Song", 100, 1)), 0);
    ASSERT_EQ (live.savePreset (rigWithState ("Other", 100, 2)), 1);
    SessionWriter writer;

    // Runs one background preset write and returns the index from finishInto, or -2 if the
    // callback did not run. The revision is read before the clone is made, so a change to the live
    // library made by during() can be noticed when the task finishes.
    auto runWrite = [&] (const Preset& rig, std::function<void()> during)
    {
        const auto revision = live.getRevision();
        bool finished = false;
        int index = -2;
        juce::WaitableEvent hold;
        std::atomic<bool> held { false };
        // Blocks the writer first, so the task's own write has to queue behind it. That places
        // during() after the clone was taken and before the write can run.
        writer.postPresetWrite ([&] { held = true; hold.wait (-1); });
        EXPECT_TRUE (testsupport::pumpUntil ([&] { return held.load(); }, 10000));

        PresetWriteTask task (rig, live.clone(), writer, [&] (PresetWriteTask& t)
        {
            index = t.finishInto (live, revision);
            finished = true;
        });
        task.start();
        during();
        hold.signal();
        // The callback and the held write refer to locals of this lambda, so it waits for the task
        // to finish before it returns.
        EXPECT_TRUE (testsupport::pumpUntil ([&] { return finished; }, 20000));
        return index;
    };

    // Unchanged library: the clone's content is taken over.
    EXPECT_EQ (runWrite (rigWithState ("Song", 100, 5), [] {}), 0);
    EXPECT_EQ (live.getPreset (0)->guitarSlots[0].state, rigWithState ("", 100, 5).guitarSlots[0].state);

    // A favourite toggled meanwhile survives: the rig is stored again.
    EXPECT_EQ (runWrite (rigWithState ("Song", 100, 6), [&] { ASSERT_TRUE (live.toggleFavourite (1)); }), 0);
    EXPECT_TRUE (live.isFavourite (1));
    EXPECT_EQ (live.getPreset (0)->guitarSlots[0].state, rigWithState ("", 100, 6).guitarSlots[0].state);

    // A second library opened on the same folder shows what reached the disk, not just what live
    // holds in memory.
    PresetLibrary check (folder);
    EXPECT_TRUE (check.isFavourite (1));
    EXPECT_EQ (check.getPreset (0)->guitarSlots[0].state, rigWithState ("", 100, 6).guitarSlots[0].state);
}
