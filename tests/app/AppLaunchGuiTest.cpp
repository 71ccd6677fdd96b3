// The application as a player starts it: its window appears, closing the
// window quits the program in its fixed order, and safe mode is chosen from
// the command line or after failed launches. Each run has its own home.

#include "AppProcess.h"
#include "practice/PracticeLibrary.h"
#include "support/TestSupport.h"
#include "support/WebLoopSamples.h"
#include "support/Xdotool.h"
#include <gtest/gtest.h>
#include <signal.h>

using namespace testsupport;
using namespace apptest;

namespace
{
class AppLaunchGui : public testing::Test
{
protected:
    void SetUp() override
    {
        display = openTestDisplay();
        ASSERT_NE (display, nullptr) << "no X display";
        ASSERT_TRUE (appExecutable().existsAsFile());
    }

    void TearDown() override
    {
        closeTestDisplay (display);
    }

    // Starts the program, waits for its window and closes it again.
    void runUntilClosed (AppRun& run)
    {
        const auto window = run.waitForWindow (display);
        ASSERT_NE (window, 0u) << "the window titled Tonmarr did not appear";

        // The window is shown before the application is ready; wait for that too.
        ASSERT_TRUE (pumpUntil ([&] { return run.logText().contains ("Daily backup checked in "); }, 20000));

        ASSERT_TRUE (run.closeAndWaitForExit (display, window)) << "the program did not quit after its window was closed";
        EXPECT_TRUE (run.exitedCleanly()) << "status " << run.rawStatus();
    }

    // Starts the program twice in home: the first start logs text (and then
    // passes firstStartChecks), the second does not.
    void expectLoggedAtTheFirstStartOnly (const juce::File& home, const juce::String& text,
                                          std::function<void (AppRun&)> firstStartChecks = {})
    {
        for (int run = 0; run < 2; ++run)
        {
            AppRun app (home, {});
            ASSERT_NE (app.waitForWindow (display), 0u);
            ASSERT_TRUE (pumpUntil ([&] { return app.logText().contains ("Daily backup checked in "); }, 20000));

            if (run == 0)
            {
                ASSERT_TRUE (pumpUntil ([&] { return app.logText().contains (text); }, 10000)) << app.logText();
                if (firstStartChecks)
                    firstStartChecks (app);
            }
            else
            {
                pump (1000);
                EXPECT_FALSE (app.logText().contains (text));
            }
        }
    }

    // The program's window of that title, waited for up to 10 s; 0 when it never came.
    XWindow waitForNamedWindow (const char* title, pid_t pid)
    {
        return apptest::waitForNamedWindow (display, title, pid);
    }

    // Answers the program's dialog of that title with Return, which its
    // first button takes (it holds the keyboard focus): pressed again until
    // the dialog is gone, as the key may come before the focus. True once
    // the dialog came and went.
    bool answerDialog (const char* title, pid_t pid)
    {
        const auto dialog = apptest::waitForNamedWindow (display, title, pid, 30000);
        if (dialog == 0)
            return false;

        for (int tries = 0; tries < 20; ++tries)
        {
            xdotool::run ({ "key", "--window", juce::String ((juce::int64) dialog), "Return" });
            if (pumpUntil ([&] { return findWindow (display, title, pid) == 0; }, 3000))
                return true;
        }
        return false;
    }

    XDisplay* display = nullptr;
};

// Runs alone: it answers the program's dialogs by keys sent on the shared
// display, where other tests' windows come and go.
class AppLaunchScreen : public AppLaunchGui {};
}

TEST_F (AppLaunchGui, WindowOpensAndClosingItQuitsInOrder)
{
    TempFolder home;
    {
        AppRun run (home.get(), {});
        runUntilClosed (run);
        if (HasFatalFailure())
            return;

        const auto log = run.logText();
        for (auto* expected : { "Started Tonmarr 1.1.2", "Startup ready", "Main window shown",
                                "Shutdown: closing the main window", "Closed normally" })
            EXPECT_TRUE (log.contains (expected)) << expected << "\n" << log;
        EXPECT_LT (log.indexOf ("Started Tonmarr"), log.indexOf ("Main window shown"));
        EXPECT_FALSE (log.contains ("Safe mode"));

        // A normal quit counts the launch as good.
        EXPECT_FALSE (run.dataRoot().getChildFile ("launch.pending").exists());
        EXPECT_EQ (run.dataRoot().getChildFile ("app_location.txt").loadFileAsString(),
                   appExecutable().getLinkedTarget().getFullPathName());
        EXPECT_TRUE (run.dataRoot().getChildFile ("Profiles/Default").isDirectory());

        // The first start installs the starter profile and makes the day's backup of it.
        EXPECT_TRUE (log.contains ("Installed the starter profile")) << log;
        for (auto* starter : { "presets.xml", "setlists.xml", "jams.xml" })
            EXPECT_TRUE (run.dataRoot().getChildFile ("Profiles/Default").getChildFile (starter).existsAsFile()) << starter;
        const auto automatic = home.get().getChildFile ("Documents/Tonmarr/Backups/Automatic")
                                   .getChildFile ("Tonmarr-Default-" + juce::Time::getCurrentTime().formatted ("%Y-%m-%d") + ".zip");
        EXPECT_TRUE (automatic.existsAsFile());
        EXPECT_GE (juce::ZipFile (automatic).getNumEntries(), 3);

        juce::StringArray lines;
        run.dataRoot().getChildFile ("Logs/shutdown.log").readLines (lines);
        lines.removeEmptyStrings();

        const char* const steps[] = {
            "shutdown started",
            "main window closed (audio device and plugins released)",
            "app log closed",
            "shutdown finished; JUCE closes the message loop next",
            "application object destroyed",
            "exit handlers ran; static teardown and shared library unload next",
        };

        ASSERT_EQ (lines.size(), 7) << lines.joinIntoString ("\n");
        EXPECT_TRUE (lines[0].matchesWildcard ("Tonmarr quit at *-*-* *:*:*", false)) << lines[0];

        for (int i = 0; i < 6; ++i)
        {
            const auto& line = lines[i + 1];
            EXPECT_TRUE (line.endsWith (juce::String (" ms  ") + steps[i])) << line;
            EXPECT_EQ (line.indexOf (" ms  "), 9) << line;   // "%9.1f ms  "
        }
    }

    // The second run rotates the first run's log.
    AppRun second (home.get(), {});
    runUntilClosed (second);
    const auto previous = second.dataRoot().getChildFile ("Logs/tonmarr-previous.log").loadFileAsString();
    EXPECT_TRUE (previous.contains ("Closed normally"));
    EXPECT_EQ (second.logText().indexOf ("Started Tonmarr"), second.logText().lastIndexOf ("Started Tonmarr"));
    EXPECT_FALSE (second.logText().contains ("Installed the starter profile"));
}

// A logout or shutdown sends SIGTERM: the program quits as its close button
// makes it quit, saving on the way, and counts the launch as good.
TEST_F (AppLaunchGui, TheSystemsTerminationSignalQuitsAsTheCloseButtonDoes)
{
    TempFolder home;
    AppRun run (home.get(), {});
    ASSERT_NE (run.waitForWindow (display), 0u);
    ASSERT_TRUE (pumpUntil ([&] { return run.logText().contains ("Daily backup checked in "); }, 20000));

    ASSERT_EQ (::kill (run.pid, SIGTERM), 0);
    ASSERT_TRUE (run.waitForExit()) << "the program did not quit after SIGTERM";
    EXPECT_TRUE (run.exitedCleanly()) << "status " << run.rawStatus();

    const auto log = run.logText();
    for (auto* expected : { "Asked to quit by the system (SIGTERM)", "Shutdown: closing the main window", "Closed normally" })
        EXPECT_TRUE (log.contains (expected)) << expected << "\n" << log;

    EXPECT_FALSE (run.dataRoot().getChildFile ("launch.pending").exists());
    EXPECT_TRUE (run.dataRoot().getChildFile ("Logs/shutdown.log").loadFileAsString().contains ("application object destroyed"));
}

TEST_F (AppLaunchGui, SafeModeOnRequestAndAfterFailedLaunches)
{
    {
        TempFolder home;
        AppRun run (home.get(), { "--safe-mode" });
        runUntilClosed (run);
        EXPECT_TRUE (run.logText().contains ("Safe mode requested"));
    }
    {
        // Two launches before this one never counted as good.
        TempFolder home;
        (home / ".config/Tonmarr/launch.pending").create();
        (home / ".config/Tonmarr/launch.pending").replaceWithText ("1");
        AppRun run (home.get(), {});
        runUntilClosed (run);
        EXPECT_TRUE (run.logText().contains ("Safe mode after 2 failed launches"));
        EXPECT_FALSE (run.dataRoot().getChildFile ("launch.pending").exists());
    }
    {
        // One failed launch is not enough.
        TempFolder home;
        (home / ".config/Tonmarr/launch.pending").create();
        (home / ".config/Tonmarr/launch.pending").replaceWithText ("0");
        AppRun run (home.get(), { "--safe-mode", "--other" });
        runUntilClosed (run);
        EXPECT_FALSE (run.logText().contains ("Safe mode"));
    }
}

TEST_F (AppLaunchGui, AKilledLaunchStaysCounted)
{
    TempFolder home;
    AppRun run (home.get(), {});
    ASSERT_NE (run.waitForWindow (display), 0u);
    ::kill (run.pid, SIGKILL);
    run.waitForExit();
    EXPECT_EQ ((home / ".config/Tonmarr/launch.pending").loadFileAsString(), "0");
}

TEST_F (AppLaunchGui, AScanChildWithoutItsParentEndsWithAnError)
{
    TempFolder home;
    AppRun run (home.get(), { "--TonmarrPluginScanner:tonmarr-test-pipe" });
    ASSERT_TRUE (run.waitForExit());
    EXPECT_EQ (run.exitCode(), 1);
    EXPECT_FALSE ((home / ".config/Tonmarr/Logs").exists());
    EXPECT_FALSE ((home / ".config/Tonmarr/launch.pending").exists());
}

TEST_F (AppLaunchScreen, ASecondStartHandsItsCommandLineToTheFirst)
{
    TempFolder home;
    AppRun first (home.get(), {});
    const auto window = first.waitForWindow (display);
    ASSERT_NE (window, 0u);
    ASSERT_TRUE (pumpUntil ([&] { return first.logText().contains ("Daily backup checked in "); }, 20000));

    const auto practiceFile = first.profile().getChildFile ("practice.xml");
    const auto loopNames = [&practiceFile]
    {
        juce::StringArray names;
        for (const auto& song : PracticeLibrary (practiceFile).songs)
            for (const auto& loop : song.webLoops)
                names.add (song.title + ": " + loop.loopName);
        return names;
    };

    // A web-loop link from the browser opens the running program's import
    // dialog; saved there, the loop lands in its library.
    auto riff = sampleLoop();
    {
        AppRun second (home.get(), { "--practice-url", linkFor (riff).toStdString() });
        ASSERT_TRUE (second.waitForExit());
        EXPECT_TRUE (second.exitedCleanly());
    }
    ASSERT_NE (apptest::waitForNamedWindow (display, "Import YouTube Loop", first.pid, 30000), 0u) << first.logText();
    EXPECT_TRUE (loopNames().isEmpty()) << "filed before the player answered";
    ASSERT_TRUE (answerDialog ("Import YouTube Loop", first.pid));
    ASSERT_TRUE (pumpUntil ([&] { return loopNames().size() == 1; }, 20000)) << first.logText();
    EXPECT_EQ (loopNames()[0], "Black Dog: Main riff");

    // Refused lines change nothing; a broken link is named in the log.
    {
        AppRun invalid (home.get(), { "--practice-file", "relative.tonmarr-practice" });
        ASSERT_TRUE (invalid.waitForExit());
        EXPECT_TRUE (invalid.exitedCleanly());
    }
    {
        const auto missing = home.get().getChildFile ("My Songs/missing.tonmarr-practice").getFullPathName();
        AppRun unreadable (home.get(), { missing.toStdString() });
        ASSERT_TRUE (unreadable.waitForExit());
    }
    EXPECT_TRUE (pumpUntil ([&] { return first.logText().contains ("Web loop not imported: Choose a .tonmarr-practice"); }, 20000))
        << first.logText();
    EXPECT_FALSE (first.logText().contains ("relative.tonmarr-practice"));

    // A practice file opened through the installed desktop entry reaches it too.
    const auto gio = juce::File ("/usr/bin/gio");
    if (gio.existsAsFile())
    {
        // The launched program runs in the first one's home.
        const auto share = home.get().getChildFile (".local/share");
        ScopedEnv homeEnv ("HOME", home.get().getFullPathName());
        ScopedEnv configEnv ("XDG_CONFIG_HOME", home.get().getChildFile (".config").getFullPathName());
        ScopedEnv runtimeEnv ("XDG_RUNTIME_DIR", home.get().getFullPathName());
        ScopedEnv dataEnv ("XDG_DATA_HOME", share.getFullPathName());

        juce::ChildProcess install;
        ASSERT_TRUE (install.start (juce::StringArray { juce::File (TONMARR_SOURCE_DIR).getChildFile ("tools/install-desktop.sh").getFullPathName(),
                                                        appExecutable().getFullPathName() }));
        install.readAllProcessOutput();
        ASSERT_TRUE (install.waitForProcessToFinish (60000));

        auto lesson = sampleLoop();
        lesson.loopName = "Solo";
        const auto file = home.get().getChildFile ("My Songs/Black Dog solo.tonmarr-practice");
        ASSERT_TRUE (file.getParentDirectory().createDirectory().wasOk());
        ASSERT_TRUE (file.replaceWithText (webLoopToJsonText (lesson, true)));

        juce::ChildProcess launch;
        ASSERT_TRUE (launch.start (juce::StringArray { gio.getFullPathName(), "launch",
                                                       share.getChildFile ("applications/tonmarr.desktop").getFullPathName(),
                                                       file.getFullPathName() }));
        const auto output = launch.readAllProcessOutput();
        ASSERT_TRUE (launch.waitForProcessToFinish (60000));
        EXPECT_EQ (launch.getExitCode(), 0u) << output;
        EXPECT_TRUE (answerDialog ("Import YouTube Loop", first.pid));
        EXPECT_TRUE (pumpUntil ([&] { return loopNames().size() == 2; }, 20000)) << first.logText();
        EXPECT_TRUE (loopNames().contains ("Black Dog: Solo")) << loopNames().joinIntoString (", ");
    }
    else
    {
        ADD_FAILURE() << "gio (libglib2.0-bin) is missing: the desktop entry was not tried";
    }

    EXPECT_FALSE (first.hasExited());

    // Only the first run started and quits: one "Started" line, one shutdown.
    EXPECT_EQ (first.logText().indexOf ("Started Tonmarr"), first.logText().lastIndexOf ("Started Tonmarr"));
    EXPECT_FALSE (first.dataRoot().getChildFile ("Logs/shutdown.log").exists());

    ASSERT_TRUE (first.closeAndWaitForExit (display, window));
    EXPECT_TRUE (first.exitedCleanly());
    EXPECT_TRUE (first.dataRoot().getChildFile ("Logs/shutdown.log").existsAsFile());
}

TEST_F (AppLaunchGui, TheNextStartOffersThePendingCrashReportOnce)
{
    TempFolder home;
    const auto reports = home / ".config/Tonmarr/Crash Reports";
    reports.createDirectory();
    const juce::String name ("Tonmarr-crash-2024-05-01-120000");
    reports.getChildFile (name + ".txt").replaceWithText ("TONMARR CRASH REPORT\r\n");
    reports.getChildFile ("pending.txt").replaceWithText (name);

    const juce::String offered ("The previous session crashed; report saved as " + name + ".txt");

    expectLoggedAtTheFirstStartOnly (home.get(), offered, [&] (AppRun&)
    {
        EXPECT_FALSE (reports.getChildFile ("pending.txt").exists());
        EXPECT_TRUE (reports.getChildFile (name + ".txt").loadFileAsString()
                         .contains ("== LOG (session that crashed, last lines) =="));
    });
}

TEST_F (AppLaunchGui, AFailedProfileSwitchIsShownAndSkipsTheDailyBackupCheck)
{
    TempFolder home;
    (home / ".config/Tonmarr/Profiles/Stage").createDirectory();
    (home / ".config/Tonmarr/active_profile.txt").replaceWithText ("Stage");

    // A file where the Backups folder belongs: the safety archive cannot be made.
    (home / "Documents/Tonmarr").createDirectory();
    (home / "Documents/Tonmarr/Backups").replaceWithText ("in the way");

    AppRun run (home.get(), {});
    const auto window = run.waitForWindow (display);
    ASSERT_NE (window, 0u);

    EXPECT_NE (waitForNamedWindow ("Could not switch to Default", run.pid), 0u);

    ASSERT_TRUE (pumpUntil ([&] { return run.logText().contains ("Main window shown"); }, 20000));
    pump (500);
    EXPECT_FALSE (run.logText().contains ("Daily backup checked"));
}

TEST_F (AppLaunchGui, APluginThatCrashedTheScanIsNamedOnceAtTheNextStartBeforeAnyCrashReport)
{
    TempFolder home;
    const auto dataRoot = home / ".config/Tonmarr";
    dataRoot.getChildFile ("Crash Reports").createDirectory();
    dataRoot.getChildFile ("plugin_scan_crash.tmp").replaceWithText ("/opt/vst3/Bad Amp.vst3\n");
    const juce::String name ("Tonmarr-crash-2024-05-01-120000");
    dataRoot.getChildFile ("Crash Reports/" + name + ".txt").replaceWithText ("TONMARR CRASH REPORT\r\n");
    dataRoot.getChildFile ("Crash Reports/pending.txt").replaceWithText (name);

    expectLoggedAtTheFirstStartOnly (home.get(), "Plugin scan stopped by a crash; now skipped: Bad Amp", [&] (AppRun& app)
    {
        EXPECT_NE (waitForNamedWindow ("Plugin Scan", app.pid), 0u);
        EXPECT_EQ (findWindow (display, "Crash Report", app.pid), 0u);
    });
}
