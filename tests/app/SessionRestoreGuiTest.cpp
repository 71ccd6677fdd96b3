// The last session brought back by the real program at its next start: the
// rig with its plug-in states, a plug-in that crashed the restore disabled,
// an empty rig after a restore that never finished, safe mode, and a session
// file that cannot be read. Each test has its own home folder; the program
// creates plug-ins only from the scanned list written into it.

#include "app/ProfileBackups.h"
#include "app/ProfileStore.h"
#include "audio/PluginChain.h"
#include "audio/PluginManager.h"
#include "rig/Preset.h"
#include "rig/PresetLibrary.h"
#include "support/TestSupport.h"
#include "AppProcess.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

using namespace testsupport;
using namespace apptest;

namespace
{
PluginKit& kit()
{
    static PluginKit k { "TonmarrTestGain", "TonmarrTestSynth", "TonmarrTestCreateFault" };
    return k;
}

PresetSlot slotOf (const char* plugin, float gain = -1.0f)
{
    PresetSlot slot;
    slot.description = kit().get (plugin);
    if (gain >= 0.0f)
        slot.state = gainFixtureState (kit(), gain);
    return slot;
}

juce::StringArray namesOf (const juce::Array<PresetSlot>& slots)
{
    juce::StringArray names;
    for (const auto& s : slots)
        names.add (s.description.name);
    return names;
}

int countLines (const juce::String& log, const juce::String& wildcard)
{
    int count = 0;
    for (const auto& line : juce::StringArray::fromLines (log))
        count += line.matchesWildcard (wildcard, false) ? 1 : 0;
    return count;
}

class SessionRestoreGui : public testing::Test
{
protected:
    void SetUp() override
    {
        display = openTestDisplay();
        ASSERT_NE (display, nullptr) << "no X display";
        ASSERT_TRUE (appExecutable().existsAsFile());

        // The scanned list the program creates plug-ins from, saved by the
        // plug-in manager itself.
        PluginManager manager (profile(), dataRoot());
        for (const auto& type : kit().known.getTypes())
            manager.getKnownPluginList().addType (type);
        ASSERT_EQ (manager.saveKnownPluginList(), "");
    }

    void TearDown() override
    {
        closeTestDisplay (display);
    }

    juce::File dataRoot() const     { return home / ".config/Tonmarr"; }
    juce::File profile() const      { return dataRoot().getChildFile ("Profiles/Default"); }
    juce::File sessionFile() const  { return PresetLibrary::getSessionFile (profile()); }
    juce::File restoreMarker() const { return dataRoot().getChildFile ("session_restore.pending"); }

    // Guitar: Gain 0.3, [extra], Gain 1.7; keys: the synth.
    static Preset guitarAndKeysRig (const char* extraGuitarPlugin = nullptr)
    {
        Preset rig;
        rig.guitarSlots.add (slotOf ("TonmarrTestGain", 0.3f));
        if (extraGuitarPlugin != nullptr)
            rig.guitarSlots.add (slotOf (extraGuitarPlugin));
        rig.guitarSlots.add (slotOf ("TonmarrTestGain", 1.7f));
        rig.guitarSlots.getReference (0).displayName = "Clean Boost";
        rig.keysSlots.add (slotOf ("TonmarrTestSynth"));
        rig.keysSlots.getReference (0).midiRouted = true;
        rig.keysEnabled = true;
        return rig;
    }

    void writeSession (const Preset& rig)
    {
        expectGainStatesKept (rig);
        ASSERT_TRUE (PresetLibrary::writeLastSession (profile(), rig, false, {}));
    }

    Preset readSession (bool& muted)
    {
        Preset rig;
        juce::String selected;
        EXPECT_TRUE (PresetLibrary::readLastSession (profile(), rig, muted, selected)) << sessionFile().loadFileAsString();
        return rig;
    }

    // The two Gain fixtures of guitarAndKeysRig came back with their own states.
    static void expectGainStatesKept (const Preset& rig)
    {
        juce::Array<float> gains;
        for (const auto& slot : rig.guitarSlots)
            if (slot.description.name == "TonmarrTestGain")
                gains.add (gainInFixtureState (slot.state));

        ASSERT_EQ (gains.size(), 2) << "slots: " << namesOf (rig.guitarSlots).joinIntoString (", ");
        EXPECT_NEAR (gains[0], 0.3f, 1.0e-3f);
        EXPECT_NEAR (gains[1], 1.7f, 1.0e-3f);
    }

    // Waits for the end of the start-up (the application is ready once its
    // daily backup check has run) and the window it shows.
    XWindow waitUntilReady (AppRun& run)
    {
        // Slow machines: each start gets a minute.
        auto isReady = [&] { const auto log = run.logText();
                             return log.contains ("Startup ready") && log.contains ("Daily backup checked in "); };
        const auto ready = pumpUntil ([&] { return isReady() || run.hasExited(); }, 60000) && ! run.hasExited();
        EXPECT_TRUE (ready) << run.logText();
        const auto window = ready ? run.waitForWindow (display, 30000) : XWindow (0);
        EXPECT_NE (window, 0u) << "the window titled Tonmarr did not appear";
        return window;
    }

    // A notice of the program, found by its title; slow machines get half a minute.
    bool waitForAlert (AppRun& run, const char* title)
    {
        return waitForNamedWindow (display, title, run.pid, 30000) != 0;
    }

    // Quits through the window's close button.
    void closeAndWait (AppRun& run, XWindow window)
    {
        ASSERT_TRUE (run.closeAndWaitForExit (display, window, 60000))
            << "the program did not quit after its window was closed\n" << run.logText();
        EXPECT_TRUE (run.exitedCleanly()) << "status " << run.rawStatus();
    }

    // A start that ends at once: ready, then closed.
    void startAndQuit (AppRun& run, const std::function<void()>& whileRunning = {})
    {
        const auto window = waitUntilReady (run);
        ASSERT_NE (window, 0u);
        if (whileRunning)
            whileRunning();
        closeAndWait (run, window);
    }

    TempFolder home;
    XDisplay* display = nullptr;
};
}

TEST_F (SessionRestoreGui, TheLastSessionComesBackWithItsPluginStates)
{
    writeSession (guitarAndKeysRig());
    if (HasFatalFailure())
        return;

    AppRun run (home.get(), {});
    startAndQuit (run);
    if (HasFatalFailure())
        return;

    const auto log = run.logText();
    EXPECT_TRUE (log.contains ("Restoring last session")) << log;
    EXPECT_EQ (countLines (log, "* Loaded Clean Boost in * ms"), 1) << log;
    EXPECT_EQ (countLines (log, "* Loaded TonmarrTestGain in * ms"), 1) << log;
    EXPECT_EQ (countLines (log, "* Loaded TonmarrTestSynth in * ms"), 1) << log;
    EXPECT_FALSE (log.contains ("(unavailable)")) << log;
    EXPECT_LT (log.indexOf ("Restoring last session"), log.indexOf ("Startup ready"));
    EXPECT_FALSE (restoreMarker().exists());

    // The quit wrote the session again, from the live rig.
    bool muted = true;
    const auto rig = readSession (muted);
    EXPECT_EQ (namesOf (rig.guitarSlots), juce::StringArray ({ "TonmarrTestGain", "TonmarrTestGain" }));
    EXPECT_EQ (namesOf (rig.keysSlots), juce::StringArray ({ "TonmarrTestSynth" }));
    ASSERT_EQ (rig.guitarSlots.size(), 2);
    EXPECT_EQ (rig.guitarSlots[0].displayName, "Clean Boost");
    EXPECT_TRUE (rig.keysEnabled);
    EXPECT_FALSE (muted);
    expectGainStatesKept (rig);
}

TEST_F (SessionRestoreGui, APluginThatCrashedTheRestoreIsDisabledAndTheRestRestored)
{
    writeSession (guitarAndKeysRig ("TonmarrTestCreateFault"));
    if (HasFatalFailure())
        return;

    const auto faulty = kit().get ("TonmarrTestCreateFault");
    {
        // A crash inside the plug-in's creation is caught: the slot stays a
        // greyed-out placeholder, the rest plays, and the output stays muted.
        AppRun guarded (home.get(), {}, { { "TONMARR_FIXTURE_CREATE_FAULT", "crash" } });
        startAndQuit (guarded, [&]
        {
            EXPECT_TRUE (waitForAlert (guarded, "Some plugins are unavailable"));
        });
        if (HasFatalFailure())
            return;

        const auto log = guarded.logText();
        EXPECT_EQ (countLines (log, "* Loaded TonmarrTestCreateFault in * ms (unavailable)"), 1) << log;
        EXPECT_EQ (countLines (log, "* Unavailable plugins: *The plugin failed while opening*"), 1) << log;

        // The session keeps the player's own mute, not the one the missing
        // plug-in caused: once it loads again, the next start plays.
        bool muted = true;
        const auto rig = readSession (muted);
        EXPECT_FALSE (muted);
        EXPECT_EQ (namesOf (rig.guitarSlots), juce::StringArray ({ "TonmarrTestGain", "TonmarrTestCreateFault", "TonmarrTestGain" }));
        expectGainStatesKept (rig);
    }
    {
        // Its own thread crashes while the plug-in is created, outside any
        // call the program guards: the process ends and leaves the marker.
        AppRun crashing (home.get(), {}, { { "TONMARR_FIXTURE_CREATE_FAULT", "crash-thread" } });
        ASSERT_TRUE (crashing.waitForExit (60000));
        EXPECT_TRUE (WIFSIGNALED (crashing.rawStatus()) && WTERMSIG (crashing.rawStatus()) == SIGSEGV)
            << "status " << crashing.rawStatus();
        EXPECT_FALSE (crashing.logText().contains ("Startup ready"));
    }

    const auto marker = dataRoot().getChildFile ("crash_report.txt").loadFileAsString();
    const auto module = marker.fromFirstOccurrenceOf ("module=", false, false).upToFirstOccurrenceOf ("\r\n", false, false);
    ASSERT_TRUE (juce::File (module).isAChildOf (juce::File (faulty.fileOrIdentifier))) << marker;
    ASSERT_TRUE (restoreMarker().existsAsFile());

    AppRun run (home.get(), {});
    startAndQuit (run, [&]
    {
        // The crash left its report too: the end-of-start-up notice offers it
        // after the restore's own notice (X gives a client's windows rising ids).
        const auto disabledNotice = waitForNamedWindow (display, "Plugin disabled after a crash", run.pid, 30000);
        const auto reportPrompt = waitForNamedWindow (display, "Crash Report", run.pid, 30000);
        EXPECT_NE (disabledNotice, 0u);
        EXPECT_NE (reportPrompt, 0u);
        EXPECT_LT (disabledNotice, reportPrompt);
    });
    if (HasFatalFailure())
        return;

    const auto log = run.logText();
    EXPECT_TRUE (log.contains ("Disabled after a crash: TonmarrTestCreateFault")) << log;
    EXPECT_TRUE (log.contains ("Restoring last session")) << log;
    EXPECT_EQ (countLines (log, "* Loaded TonmarrTestCreateFault *"), 0) << log;
    EXPECT_EQ (countLines (log, "* Loaded TonmarrTestSynth in * ms"), 1) << log;
    EXPECT_FALSE (dataRoot().getChildFile ("crash_report.txt").exists());
    EXPECT_TRUE (dataRoot().getChildFile ("last_crash.txt").existsAsFile());

    EXPECT_TRUE (profile().getChildFile ("plugin_prefs.xml").loadFileAsString().contains (faulty.createIdentifierString()));
    PluginManager manager (profile(), dataRoot());
    EXPECT_TRUE (manager.isDisabled (faulty));
    EXPECT_FALSE (manager.isDisabled (kit().get ("TonmarrTestGain")));

    // The disabled plug-in stays in the rig, greyed out, and comes back enabled later.
    bool muted = false;
    const auto rig = readSession (muted);
    EXPECT_EQ (namesOf (rig.guitarSlots), juce::StringArray ({ "TonmarrTestGain", "TonmarrTestCreateFault", "TonmarrTestGain" }));
    EXPECT_EQ (namesOf (rig.keysSlots), juce::StringArray ({ "TonmarrTestSynth" }));
    expectGainStatesKept (rig);
}

TEST_F (SessionRestoreGui, ARestoreThatNeverFinishedStartsEmptyAndMutedAndKeepsTheSession)
{
    writeSession (guitarAndKeysRig ("TonmarrTestCreateFault"));
    if (HasFatalFailure())
        return;

    const auto original = sessionFile().loadFileAsString();
    const auto kept = profile().getChildFile ("last_session_before_crash.xml");
    {
        // The second plug-in never finishes opening; the process is killed there.
        AppRun hanging (home.get(), {}, { { "TONMARR_FIXTURE_CREATE_FAULT", "hang" } });
        ASSERT_TRUE (pumpUntil ([&] { return restoreMarker().existsAsFile()
                                             && hanging.logText().contains ("Loaded Clean Boost in "); }, 60000))
            << hanging.logText();
        ::kill (hanging.pid, SIGKILL);
        ASSERT_TRUE (hanging.waitForExit());
        EXPECT_FALSE (hanging.logText().contains ("Startup ready"));
    }
    ASSERT_TRUE (restoreMarker().existsAsFile());

    AppRun run (home.get(), {});
    startAndQuit (run, [&]
    {
        // The copy exists, and nothing wrote over the session yet.
        EXPECT_EQ (kept.loadFileAsString(), original);
        EXPECT_EQ (sessionFile().loadFileAsString(), original);
        EXPECT_FALSE (restoreMarker().exists());
        EXPECT_TRUE (waitForAlert (run, "Started with an empty rig"));
    });
    if (HasFatalFailure())
        return;

    const auto log = run.logText();
    EXPECT_FALSE (log.contains ("Restoring last session")) << log;
    EXPECT_FALSE (log.contains ("Loaded ")) << log;

    // The empty rig was saved muted; the old session lives on in the copy.
    bool muted = false;
    const auto rig = readSession (muted);
    EXPECT_TRUE (rig.guitarSlots.isEmpty());
    EXPECT_TRUE (rig.keysSlots.isEmpty());
    EXPECT_TRUE (muted);
    EXPECT_FALSE (rig.guitarBypassed);
    EXPECT_EQ (kept.loadFileAsString(), original);

    // Without the copy, this start must not replace the only good session.
    ASSERT_TRUE (kept.deleteFile());
    ASSERT_TRUE (kept.getChildFile ("in the way").create().wasOk());
    ASSERT_TRUE (sessionFile().replaceWithText (original));
    restoreMarker().replaceWithText ("Last-session restore in progress.");

    AppRun blocked (home.get(), {});
    startAndQuit (blocked);
    EXPECT_TRUE (blocked.logText().contains ("Could not keep the last session as ")) << blocked.logText();
    EXPECT_EQ (sessionFile().loadFileAsString(), original);
}

TEST_F (SessionRestoreGui, SafeModeKeepsTheSessionAndLoadsNothing)
{
    writeSession (guitarAndKeysRig());
    if (HasFatalFailure())
        return;

    const auto original = sessionFile().loadFileAsString();

    AppRun run (home.get(), { "--safe-mode" });
    startAndQuit (run, [&]
    {
        EXPECT_TRUE (waitForAlert (run, "Safe Mode"));
    });
    if (HasFatalFailure())
        return;

    const auto log = run.logText();
    EXPECT_TRUE (log.contains ("Safe mode requested")) << log;
    EXPECT_FALSE (log.contains ("Loaded ")) << log;
    EXPECT_FALSE (log.contains ("Restoring last session")) << log;
    EXPECT_EQ (profile().getChildFile ("last_session_before_safe_mode.xml").loadFileAsString(), original);
    EXPECT_EQ (sessionFile().loadFileAsString(), original);
}

TEST_F (SessionRestoreGui, AnUnreadableSessionIsNamedAndLeftAsItIs)
{
    const juce::String unreadable ("<SESSION version=\"1\"><PRESET name=");
    ASSERT_TRUE (sessionFile().replaceWithText (unreadable));

    AppRun run (home.get(), {});
    startAndQuit (run, [&]
    {
        EXPECT_TRUE (waitForAlert (run, "Saved session could not be loaded"));
    });
    if (HasFatalFailure())
        return;

    EXPECT_FALSE (run.logText().contains ("Restoring last session"));
    EXPECT_EQ (sessionFile().loadFileAsString(), unreadable);
}

TEST_F (SessionRestoreGui, ADamagedLibraryLeavesTheDaysBackupAsItWas)
{
    // The morning's automatic backup holds the only good presets.xml.
    const auto presets = profile().getChildFile ("presets.xml");
    ASSERT_TRUE (presets.replaceWithText ("<PRESETS version=\"2\"/>"));
    const auto backup = home.get().getChildFile ("Documents/Tonmarr/Backups/Automatic")
                            .getChildFile ("Tonmarr-Default-" + juce::Time::getCurrentTime().formatted ("%Y-%m-%d") + ".zip");
    juce::String error;
    ASSERT_TRUE (ProfileBackups::writeBackupZip (profile(), backup, error)) << error;
    juce::MemoryBlock before, after;
    ASSERT_TRUE (backup.loadFileAsData (before));
    ASSERT_TRUE (presets.replaceWithText ({}));

    AppRun run (home.get(), {});
    startAndQuit (run, [&]
    {
        EXPECT_TRUE (waitForAlert (run, "Some saved data could not be read"));
    });
    if (HasFatalFailure())
        return;

    EXPECT_EQ (presets.getSize(), 0);
    ASSERT_TRUE (backup.loadFileAsData (after));
    EXPECT_TRUE (after == before);
    juce::ZipFile zip (backup);
    ASSERT_NE (zip.getEntry ("presets.xml"), nullptr);
    EXPECT_GT (zip.getEntry ("presets.xml")->uncompressedSize, 0);
    EXPECT_TRUE (dataRoot().getChildFile ("Logs/shutdown.log").loadFileAsString()
                     .contains ("presets.xml could not be read, so the earlier backups are kept"));
}
