// The failed-launch counter, the safe-mode decision and the crash marker.

#include "AppTestHome.h"
#include "app/LaunchGuard.h"
#include "app/ProfileStore.h"
#include "platform/FaultGuard.h"

#include <gtest/gtest.h>
#include <limits>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
    // Checks how launches are counted, when safe mode is chosen and what a crash leaves behind,
    // largely by writing small marker files and reading them back after a call. The files lie in
    // the profile store's data root and are shared between tests, so a test that depends on a
    // file's earlier state deletes or overwrites it first. Two tests fork: the child raises a
    // signal, and the parent reads its wait status before it looks for the crash marker.
    juce::File marker (const char* name)   { return ProfileStore::getDataRoot().getChildFile (name); }
}

TEST (LaunchGuard, CountsLaunchesThatNeverCountedAsGood)
{
    // A null before means that the file is absent, which gives 0, while a file holding "0" gives
    // 1. So a first launch stores 0, and the count rises only when the next launch still finds the
    // file.
    struct Case { const char* before; int count; };
    const Case cases[] = {
        { nullptr, 0 },     // the last run was good
        { "0", 1 },
        { "1", 2 },
        { " 2 \r\n", 3 },
        { "-4", 1 },        // negative reads as 0
        { "seven", 1 },     // no number reads as 0
        { "12abc", 13 },    // the number it starts with
        { "+3", 4 },
        { "99999999999999", std::numeric_limits<int>::max() },   // saturates
    };

    for (const auto& c : cases)
    {
        const auto pending = marker ("launch.pending");
        pending.deleteFile();
        if (c.before != nullptr)
            pending.replaceWithText (c.before);

        EXPECT_EQ (LaunchGuard::beginLaunch(), c.count) << (c.before ? c.before : "(absent)");
        // The new count is stored at once, for the next launch to read: " 2 \r\n" returns 3 and
        // leaves "3".
        EXPECT_EQ (pending.loadFileAsString(), juce::String (c.count));
    }

    LaunchGuard::clearLaunchPending();
    EXPECT_FALSE (marker ("launch.pending").exists());
    // Back to 0, because clearing deleted the file instead of writing a number.
    EXPECT_EQ (LaunchGuard::beginLaunch(), 0);
    LaunchGuard::clearLaunchPending();
}

TEST (LaunchGuard, SafeModeDecision)
{
    // Two failed launches are the threshold: count 1 starts normally, count 2 does not. The
    // command line must be the switch alone, in lower case; surrounding blanks are ignored, but a
    // further argument makes it no request.
    struct Case { bool shift; const char* commandLine; int count; int reason; };
    const Case cases[] = {
        { false, "", 0, LaunchGuard::noSafeMode },
        { false, "", 1, LaunchGuard::noSafeMode },
        { false, "", 2, LaunchGuard::safeModeAfterFailedLaunches },
        { false, "", 3, LaunchGuard::safeModeAfterFailedLaunches },
        { false, "  --safe-mode \t", 0, LaunchGuard::safeModeRequested },
        { false, "--safe-mode --practice-file /x.tonmarr-practice", 0, LaunchGuard::noSafeMode },
        { false, "--SAFE-MODE", 0, LaunchGuard::noSafeMode },
        { true, "", 0, LaunchGuard::safeModeRequested },
        { true, "", 5, LaunchGuard::safeModeRequested },   // Shift wins over the count
        { false, "--safe-mode", 4, LaunchGuard::safeModeRequested },
    };

    for (const auto& c : cases)
        EXPECT_EQ (LaunchGuard::decideSafeMode (c.shift, c.commandLine, c.count), c.reason)
            << c.shift << " '" << c.commandLine << "' " << c.count;
}

TEST (LaunchGuard, SessionRestoreMarker)
{
    LaunchGuard::beginSessionRestore();
    EXPECT_TRUE (LaunchGuard::isSessionRestorePending());
    EXPECT_EQ (marker ("session_restore.pending").loadFileAsString(), "Last-session restore in progress.");
    LaunchGuard::endSessionRestore();
    EXPECT_FALSE (LaunchGuard::isSessionRestorePending());
}

TEST (LaunchGuard, TakesTheCrashMarkerOnce)
{
    // Older contents must be replaced, not added to.
    marker ("last_crash.txt").replaceWithText ("older");
    // The blanks around the path and the line ends are trimmed from the values returned, while
    // last_crash.txt keeps the text unchanged.
    const juce::String text = "module=  /home/p/.vst3/Amp.vst3/Contents/x86_64-linux/Amp.so \r\ncode=0xC0000005\r\n";
    marker ("crash_report.txt").replaceWithText (text);

    juce::String module = "x", code = "y";
    ASSERT_TRUE (LaunchGuard::takeCrashMarker (module, code));
    EXPECT_EQ (module, "/home/p/.vst3/Amp.vst3/Contents/x86_64-linux/Amp.so");
    EXPECT_EQ (code, "0xC0000005");
    EXPECT_FALSE (marker ("crash_report.txt").exists());
    EXPECT_EQ (marker ("last_crash.txt").loadFileAsString(), text);

    // Without a marker the call returns false and leaves its arguments alone.
    module = "kept";
    EXPECT_FALSE (LaunchGuard::takeCrashMarker (module, code));
    EXPECT_EQ (module, "kept");
}

TEST (LaunchGuard, BlamesACrashOnThePluginWhoseBundleHoldsTheModule)
{
    juce::PluginDescription amp;
    amp.fileOrIdentifier = "/home/p/.vst3/Amp.vst3";

    EXPECT_TRUE (LaunchGuard::isCrashInPlugin ("/home/p/.vst3/Amp.vst3/Contents/x86_64-linux/Amp.so", amp));
    EXPECT_TRUE (LaunchGuard::isCrashInPlugin ("/home/p/.vst3/Amp.vst3", amp));
    // Shares the bundle's path as leading text but is another folder, so a plain prefix match
    // would blame the wrong plugin.
    EXPECT_FALSE (LaunchGuard::isCrashInPlugin ("/home/p/.vst3/Amp.vst3x/Contents/x86_64-linux/Amp.so", amp));
    EXPECT_FALSE (LaunchGuard::isCrashInPlugin ("/usr/lib/libc.so.6", amp));
    EXPECT_FALSE (LaunchGuard::isCrashInPlugin ("", amp));
    EXPECT_FALSE (LaunchGuard::isCrashInPlugin ("Amp.vst3/Contents/x86_64-linux/Amp.so", amp));

    juce::PluginDescription relative;
    relative.fileOrIdentifier = "Amp.vst3";
    // The module lies below the identifier as text, but a relative identifier never counts as a
    // match.
    EXPECT_FALSE (LaunchGuard::isCrashInPlugin ("Amp.vst3/Contents/x86_64-linux/Amp.so", relative));
}

TEST (LaunchGuard, AFatalSignalLeavesTheCrashMarker)
{
    const auto crashMarker = marker ("crash_report.txt");
    // A marker found later can then only come from the child.
    crashMarker.deleteFile();

    const pid_t pid = fork();
    ASSERT_GE (pid, 0);

    if (pid == 0)
    {
        // Installed in the child alone, so the test process keeps its own signal handlers.
        LaunchGuard::installCrashMarker();
        ::raise (SIGBUS);
        ::_exit (0);
    }

    int status = 0;
    ASSERT_EQ (::waitpid (pid, &status, 0), pid);
    // The marker must not swallow the signal: the child still dies of SIGBUS. Had it survived,
    // _exit (0) would make this false.
    EXPECT_TRUE (WIFSIGNALED (status));
    EXPECT_EQ (WTERMSIG (status), SIGBUS);

    ASSERT_TRUE (crashMarker.existsAsFile());
    // Read before takeCrashMarker, which removes the file.
    const auto text = crashMarker.loadFileAsString();
    EXPECT_TRUE (text.endsWith ("\r\ncode=0xC0000006\r\n")) << text;

    // raise() faults inside the C library, so that is the module named.
    juce::String module, code;
    ASSERT_TRUE (LaunchGuard::takeCrashMarker (module, code));
    EXPECT_TRUE (module.startsWith ("/")) << module;
    EXPECT_TRUE (module.contains ("libc")) << module;
    EXPECT_EQ (code, "0xC0000006");
}

TEST (LaunchGuard, ExceptionCodesOfSignals)
{
    EXPECT_EQ (LaunchGuard::exceptionCodeForSignal (SIGSEGV, 0), 0xC0000005u);
    EXPECT_EQ (LaunchGuard::exceptionCodeForSignal (SIGBUS, 0), 0xC0000006u);
    EXPECT_EQ (LaunchGuard::exceptionCodeForSignal (SIGILL, 0), 0xC000001Du);
    EXPECT_EQ (LaunchGuard::exceptionCodeForSignal (SIGFPE, FPE_INTDIV), 0xC0000094u);
    // Only the integer division has a code of its own here; the floating-point one falls back to
    // the signal number.
    EXPECT_EQ (LaunchGuard::exceptionCodeForSignal (SIGFPE, FPE_FLTDIV), (uint32_t) SIGFPE);
}

TEST (LaunchGuard, AFaultInsideAGuardedCallIsNoCrash)
{
    const auto crashMarker = marker ("crash_report.txt");
    crashMarker.deleteFile();

    const pid_t pid = fork();
    ASSERT_GE (pid, 0);

    if (pid == 0)
    {
        FaultGuard::installHandlers();
        // Installed after FaultGuard's handlers, yet a fault inside FaultGuard::call must still
        // come back to its caller.
        LaunchGuard::installCrashMarker();
        const int signal = FaultGuard::call ([] { ::raise (SIGSEGV); });
        ::_exit (signal == SIGSEGV ? 0 : 1);
    }

    int status = 0;
    ASSERT_EQ (::waitpid (pid, &status, 0), pid);
    // Exit code 0 means that call returned SIGSEGV; a child killed by the signal would fail
    // WIFEXITED.
    EXPECT_TRUE (WIFEXITED (status) && WEXITSTATUS (status) == 0);
    EXPECT_FALSE (crashMarker.exists());
}
