// Crash, hang and diagnostic reports: the crash report of a process that
// faults outside any guard, the hang report, the pending report of the next
// start, pruning, the mail about a report and the watchdog's timing.

#include "AppTestHome.h"
#include "app/Diagnostics.h"
#include "app/LaunchGuard.h"
#include "app/Watchdog.h"
#include "platform/FaultGuard.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <poll.h>
#include <sys/syscall.h>
#include <ucontext.h>
#include <unistd.h>

using namespace testsupport;

namespace
{
    juce::File logsIn (const TempFolder& root)       { return root / "Logs"; }
    juce::File reportsIn (const TempFolder& root)    { return root / "Crash Reports"; }

    void startIn (const TempFolder& root)
    {
        Diagnostics::startIn (logsIn (root), apptest::home(), "Tonmarr", "test");
    }

    juce::Array<juce::File> reportsMatching (const juce::File& folder, const juce::String& pattern)
    {
        return folder.findChildFiles (juce::File::findFiles, false, pattern);
    }

    juce::StringArray linesOf (const juce::File& file)
    {
        juce::StringArray lines;
        lines.addLines (file.loadFileAsString());
        return lines;
    }

    // The lines of a report between a heading and the next empty line.
    juce::StringArray sectionOf (const juce::StringArray& lines, const juce::String& heading)
    {
        juce::StringArray section;
        const int at = lines.indexOf (heading);
        for (int i = at + 1; at >= 0 && i < lines.size() && lines[i].isNotEmpty(); ++i)
            section.add (lines[i]);
        return section;
    }

    [[gnu::noinline]] void readFromAddress0x10()
    {
        volatile int* address = reinterpret_cast<volatile int*> (0x10);
        [[maybe_unused]] volatile int value = *address;
    }

    [[gnu::noinline]] void keepMessageThreadBusy (int milliseconds, bool callHeartbeat)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds (milliseconds);
        while (std::chrono::steady_clock::now() < end)
        {
            std::this_thread::sleep_for (std::chrono::milliseconds (100));
            if (callHeartbeat)
                Diagnostics::heartbeat();
        }
    }
}

// The CrashChild tests run only as child processes of the Reports tests
// (runCrashChild): each sets up the diagnostics and the crash handling as the
// application does and then fails in its own way.
class CrashChild : public testing::Test
{
protected:
    void SetUp() override
    {
        if (std::getenv ("TONMARR_CRASH_CHILD") == nullptr)
            GTEST_SKIP() << "runs as a child process of a Reports test";

        LaunchGuard::installCrashMarker();
        Diagnostics::start ("Tonmarr", "test");
        FaultGuard::installHandlers();
    }
};

// A fault inside a guard stays the guard's; then one outside any guard.
TEST_F (CrashChild, FaultsOutsideAnyGuard)
{
    if (FaultGuard::call ([] { readFromAddress0x10(); }) != SIGSEGV)
        ::_exit (3);

    for (int i = 1; i <= 45; ++i)
        Diagnostics::log ("child line " + juce::String (i));

    Diagnostics::setActivity ("Loading plugin Crashy");
    readFromAddress0x10();
    ::_exit (4);
}

// The same for an exception nobody catches.
TEST_F (CrashChild, ThrowsWhereNobodyCatches)
{
    Diagnostics::log ("about to throw");

    std::thread ([] { throw std::runtime_error ("nobody catches this"); }).join();
    ::_exit (4);
}

namespace
{
    [[gnu::noinline]] int recurseWithoutEnd (volatile int depth)
    {
        volatile char frame[512];
        frame[0] = (char) depth;
        return recurseWithoutEnd (depth + 1) + frame[0];
    }
}

// The same for a stack overflow on the message thread.
TEST_F (CrashChild, OverflowsTheStack)
{
    ::_exit (recurseWithoutEnd (0) == 0 ? 4 : 5);
}

// What the compiler's code calls for a pure virtual call.
extern "C" void __cxa_pure_virtual();

// The same for a pure virtual call.
TEST_F (CrashChild, CallsAPureVirtualFunction)
{
    Diagnostics::log ("about to throw");

    __cxa_pure_virtual();
    ::_exit (4);
}

namespace
{
    // Runs one of the CrashChild tests in a child process whose home is home.
    void runCrashChild (const TempFolder& home, const char* test)
    {
        ScopedEnv childHome ("TONMARR_TEST_HOME", home.get().getFullPathName());
        ScopedEnv childMarker ("TONMARR_CRASH_CHILD", "1");
        juce::ChildProcess child;
        ASSERT_TRUE (child.start (juce::StringArray { juce::File ("/proc/self/exe").getLinkedTarget().getFullPathName(),
                                                      juce::String ("--gtest_filter=CrashChild.") + test }, 0));
        ASSERT_TRUE (child.waitForProcessToFinish (60000));
    }
}

TEST (Reports, AnUncaughtExceptionLeavesAFailureReport)
{
    struct Case { const char* child; const char* happened; bool onUiThread; };
    const Case cases[] = {
        { "ThrowsWhereNobodyCatches", "What happened: std::terminate (unhandled C++ exception)", false },
        { "CallsAPureVirtualFunction", "What happened: Pure virtual function call", true },
    };

    for (const auto& c : cases)
    {
        TempFolder home;
        runCrashChild (home, c.child);

        // A runtime failure is no fault: no crash marker, one report (the abort
        // that follows writes no second one).
        const auto dataRoot = home / ".config/Tonmarr";
        EXPECT_FALSE (dataRoot.getChildFile ("crash_report.txt").exists());

        const auto reports = reportsMatching (dataRoot.getChildFile ("Crash Reports"), "Tonmarr-*.txt");
        ASSERT_EQ (reports.size(), 1) << c.child;
        const auto lines = linesOf (reports[0]);
        EXPECT_EQ (lines[2], c.happened);
        EXPECT_EQ (lines[3].endsWith ("(UI thread)"), c.onUiThread) << lines[3];
        EXPECT_TRUE (sectionOf (lines, "== LAST ACTIONS ==").joinIntoString ("\n").contains ("about to throw"));
    }
}

TEST (Reports, CrashOutsideAGuardLeavesMarkerReportAndDump)
{
    TempFolder home;
    runCrashChild (home, "FaultsOutsideAnyGuard");

    const auto dataRoot = home / ".config/Tonmarr";
    auto marker = linesOf (dataRoot.getChildFile ("crash_report.txt"));
    marker.removeEmptyStrings();
    ASSERT_EQ (marker.size(), 2) << marker.joinIntoString ("|");
    EXPECT_TRUE (marker[0].startsWith ("module=/")) << marker[0];
    EXPECT_TRUE (marker[0].endsWith ("tonmarr_app_tests")) << marker[0];
    EXPECT_EQ (marker[1], "code=0xC0000005");

    const auto reports = dataRoot.getChildFile ("Crash Reports");
    const auto name = reports.getChildFile ("pending.txt").loadFileAsString();
    ASSERT_TRUE (Diagnostics::isReportName (name)) << name;
    EXPECT_TRUE (name.startsWith ("Tonmarr-crash-"));

    const auto report = reports.getChildFile (name + ".txt");
    const auto lines = linesOf (report);
    ASSERT_GE (lines.size(), 10) << report.getFullPathName();
    EXPECT_EQ (lines[0], "TONMARR CRASH REPORT");
    EXPECT_TRUE (lines[1].matchesWildcard ("Time: ????-??-?? ??:??:??", false)) << lines[1];
    EXPECT_EQ (lines[2], "What happened: Access violation (0xC0000005)");
    EXPECT_TRUE (lines[3].startsWith ("Where: tonmarr_app_tests+0x")) << lines[3];
    EXPECT_EQ (lines[4], "Reading 0x0000000000000010");
    EXPECT_TRUE (lines[5].endsWith (" (UI thread)")) << lines[5];
    EXPECT_EQ (lines[6], "Doing: Loading plugin Crashy");
    EXPECT_TRUE (report.loadFileAsString().contains ("\r\n")) << "lines end in CR LF";

    const auto stack = sectionOf (lines, "== STACK (module+offset; resolve with the build's debug symbols) ==");
    ASSERT_GE (stack.size(), 3);
    EXPECT_TRUE (stack[0].startsWith ("00  tonmarr_app_tests+0x")) << stack[0];
    EXPECT_TRUE (stack[0].contains ("readFromAddress0x10")) << stack[0];
    EXPECT_TRUE (stack.joinIntoString ("\n").contains ("FaultsOutsideAnyGuard"));

    EXPECT_TRUE (lines.contains ("== SYSTEM =="));
    const auto actions = sectionOf (lines, "== LAST ACTIONS ==");
    ASSERT_EQ (actions.size(), 40);
    EXPECT_TRUE (actions[39].endsWith (" child line 45")) << actions[39];

    const auto dump = reports.getChildFile (name + ".dmp").loadFileAsString();
    EXPECT_TRUE (dump.startsWith ("TONMARR CRASH DUMP")) << dump.substring (0, 200);
    EXPECT_TRUE (dump.contains ("== REGISTERS ==\r\nR8 0x"));
    EXPECT_TRUE (dump.contains ("readFromAddress0x10"));
    EXPECT_TRUE (dump.contains ("== MODULES (/proc/self/maps) ==")) ;
    EXPECT_TRUE (dump.contains ("[stack]"));

    // The next start offers the report once, completed with the crashed run's log.
    Diagnostics::startIn (dataRoot.getChildFile ("Logs"), apptest::home(), "Tonmarr", "test");
    const auto offered = Diagnostics::takePendingCrashReport();
    EXPECT_EQ (offered, report);
    const auto completed = offered.loadFileAsString();
    EXPECT_TRUE (completed.contains ("\r\n== LOG (session that crashed, last lines) ==\r\n"));
    EXPECT_TRUE (completed.contains (" child line 45\r\n"));
    EXPECT_FALSE (reports.getChildFile ("pending.txt").exists());
    EXPECT_EQ (Diagnostics::takePendingCrashReport(), juce::File());
}

TEST (Reports, HangReportIsOfferedOnlyAfterARestart)
{
    TempFolder root;
    startIn (root);
    Diagnostics::setActivity ({});

    Diagnostics::captureMessageThreadStack();
    Diagnostics::setHangFacts (true, 10);
    Diagnostics::writeFailureReport (nullptr, nullptr);
    Diagnostics::setHangFacts (false, 0);

    const auto hangs = reportsMatching (reportsIn (root), "Tonmarr-hang-*.txt");
    ASSERT_EQ (hangs.size(), 1);
    EXPECT_TRUE (hangs[0].withFileExtension ("dmp").existsAsFile());

    const auto lines = linesOf (hangs[0]);
    EXPECT_EQ (lines[0], "TONMARR HANG REPORT");
    EXPECT_EQ (lines[2], "What happened: the app stopped responding (UI thread busy for 10 seconds)");
    EXPECT_TRUE (lines[3].startsWith ("Thread: ") && lines[3].endsWith (" (UI thread)")) << lines[3];
    EXPECT_EQ (lines[4], "Doing: idle");
    EXPECT_TRUE (sectionOf (lines, "== STACK (module+offset; resolve with the build's debug symbols) ==")
                   .joinIntoString ("\n").contains ("HangReportIsOfferedOnlyAfterARestart"));

    // Written by this run: not offered, and the folder stays as it is.
    EXPECT_EQ (Diagnostics::takePendingCrashReport(), juce::File());
    EXPECT_TRUE (reportsIn (root).getChildFile ("pending.txt").existsAsFile());

    // A hang leaves the reporter ready for the next one.
    Diagnostics::writeFailureReport (nullptr, "second");
    EXPECT_EQ (reportsMatching (reportsIn (root), "Tonmarr-crash-*.txt").size(), 1);

    startIn (root);
    const auto offered = Diagnostics::takePendingCrashReport();
    EXPECT_TRUE (offered.getFileName().startsWith ("Tonmarr-crash-"));
    EXPECT_TRUE (offered.loadFileAsString().contains ("What happened: second\r\n"));
    EXPECT_TRUE (offered.loadFileAsString().contains ("== LOG (session that crashed, last lines) =="));
}

TEST (Reports, PendingNameMustBeAReportNameOfOurs)
{
    struct Case { const char* name; bool accepted; };
    const Case cases[] = {
        { "Tonmarr-crash-2024-05-01-120000", true },
        { "Tonmarr-hang-2024-05-01-235959", true },
        { "Tonmarr-diagnostic-2024-05-01-120000", false },
        { "Tonmarr-crash-2024-05-01-12000", false },
        { "Tonmarr-crash-2024-05-01-1200000", false },
        { "Tonmarr-crash-2024-05-01-12000a", false },
        { "Tonmarr-crash-2024/05-01-120000", false },
        { "../../victim", false },
        { "Tonmarr-crash-2024-05-01-120000/../../x", false },
        { "", false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (Diagnostics::isReportName (c.name), c.accepted) << c.name;

    // A name leading out of the folder is dropped, and nothing is appended there.
    TempFolder root;
    reportsIn (root).createDirectory();
    const auto victim = root / "victim.txt";
    victim.replaceWithText ("untouched");
    reportsIn (root).getChildFile ("pending.txt").replaceWithText ("../victim");

    startIn (root);
    EXPECT_EQ (Diagnostics::takePendingCrashReport(), juce::File());
    EXPECT_EQ (victim.loadFileAsString(), "untouched");
    EXPECT_FALSE (reportsIn (root).getChildFile ("pending.txt").exists());

    // A pending report that is missing: nothing offered, pending.txt deleted.
    reportsIn (root).getChildFile ("pending.txt").replaceWithText ("Tonmarr-crash-2024-05-01-120000");
    startIn (root);
    EXPECT_EQ (Diagnostics::takePendingCrashReport(), juce::File());
    EXPECT_FALSE (reportsIn (root).getChildFile ("pending.txt").exists());
}

TEST (Reports, StartKeepsTheTenNewestReportsAndThePendingOne)
{
    TempFolder root;
    const auto folder = reportsIn (root);
    folder.createDirectory();
    const auto now = juce::Time::getCurrentTime();

    auto make = [&] (const juce::String& name, int hoursAgo)
    {
        const auto file = folder.getChildFile (name);
        file.replaceWithText ("x");
        file.setLastModificationTime (now - juce::RelativeTime::hours (hoursAgo));
        return file;
    };

    juce::Array<juce::File> reports;
    for (int i = 0; i < 12; ++i)
    {
        const auto base = "Tonmarr-crash-2024-05-" + juce::String (10 + i) + "-120000";
        reports.add (make (base + ".txt", 100 - i));
        make (base + ".dmp", 100 - i);
    }

    // The oldest report is the pending one: it stays, the next oldest goes.
    folder.getChildFile ("pending.txt").replaceWithText (reports[0].getFileNameWithoutExtension());
    const auto oldOrphan = make ("Tonmarr-hang-2024-01-01-120000.dmp", 500);
    const auto newOrphan = make ("Tonmarr-hang-2024-06-01-120000.dmp", 1);
    const auto diagnostic = make ("Tonmarr-diagnostic-2024-06-01-120000.txt", 0);

    startIn (root);

    EXPECT_TRUE (reports[0].existsAsFile());
    EXPECT_TRUE (reports[0].withFileExtension ("dmp").existsAsFile());
    EXPECT_FALSE (reports[1].exists());
    EXPECT_FALSE (reports[1].withFileExtension ("dmp").exists());
    EXPECT_FALSE (reports[2].exists());
    EXPECT_FALSE (reports[2].withFileExtension ("dmp").exists());
    for (int i = 3; i < 12; ++i)
        EXPECT_TRUE (reports[i].existsAsFile() && reports[i].withFileExtension ("dmp").existsAsFile()) << i;

    EXPECT_TRUE (diagnostic.existsAsFile());
    EXPECT_FALSE (oldOrphan.exists());
    EXPECT_TRUE (newOrphan.existsAsFile());
    EXPECT_EQ (reportsMatching (folder, "Tonmarr-*.txt").size(), Diagnostics::maxReportsKept + 1);
}

TEST (Reports, DiagnosticReportAndMailLink)
{
    TempFolder root;
    startIn (root);
    Diagnostics::setActivity ("Testing");
    Diagnostics::log ("diagnostic line");

    const auto report = Diagnostics::writeDiagnosticReport();
    EXPECT_TRUE (report.getFileName().matchesWildcard ("Tonmarr-diagnostic-????-??-??-??????.txt", false)) << report.getFileName();
    const auto text = report.loadFileAsString();
    EXPECT_TRUE (text.startsWith ("TONMARR DIAGNOSTIC REPORT\r\nTime: "));
    EXPECT_TRUE (text.contains ("\r\nDoing: Testing\r\n\r\n== SYSTEM ==\r\n"));
    EXPECT_TRUE (text.contains (" diagnostic line\r\n\r\n== LOG (this session, last lines) ==\r\n"));
    EXPECT_TRUE (Diagnostics::getLastLines().strings.getLast().endsWith ("Diagnostic report saved as " + report.getFileName()));
    EXPECT_NE (Diagnostics::writeDiagnosticReport(), report) << "a second report in the same second gets its own name";

    // The summary stops before the stack; the body names the dump only when there is one.
    const auto crash = reportsIn (root).getChildFile ("Tonmarr-crash-2024-05-01-120000.txt");
    crash.replaceWithText ("TONMARR CRASH REPORT\r\nWhat happened: a & b\r\n\r\n== STACK (x) ==\r\n00  a+0x1\r\n");
    EXPECT_EQ (Diagnostics::makeReportSummary (crash), "TONMARR CRASH REPORT\nWhat happened: a & b\n\n");

    auto link = Diagnostics::makeMailLink (crash);
    EXPECT_TRUE (link.startsWith (juce::String ("mailto:") + Diagnostics::supportAddress
                                  + "?subject=Tonmarr%20report%20Tonmarr-crash-2024-05-01-120000&body=What%20I%20was")) << link;
    EXPECT_TRUE (link.contains ("folder%20that%20opened%3A%20Tonmarr-crash-2024-05-01-120000.txt%0A%0A----%20Summary")) << link;
    EXPECT_TRUE (link.contains ("a%20%26%20b%0A"));

    crash.withFileExtension ("dmp").replaceWithText ("dump");
    link = Diagnostics::makeMailLink (crash);
    EXPECT_TRUE (link.contains ("Tonmarr-crash-2024-05-01-120000.txt%20and%20Tonmarr-crash-2024-05-01-120000.dmp")) << link;
}

TEST (Reports, AStackOverflowIsReported)
{
    TempFolder home;
    runCrashChild (home, "OverflowsTheStack");

    const auto dataRoot = home / ".config/Tonmarr";
    EXPECT_TRUE (dataRoot.getChildFile ("crash_report.txt").loadFileAsString().contains ("\r\ncode=0xC00000FD\r\n"));

    const auto reports = reportsMatching (dataRoot.getChildFile ("Crash Reports"), "Tonmarr-crash-*.txt");
    ASSERT_EQ (reports.size(), 1);
    const auto lines = linesOf (reports[0]);
    EXPECT_EQ (lines[2], "What happened: Stack overflow (0xC00000FD)");
    const auto stack = sectionOf (lines, "== STACK (module+offset; resolve with the build's debug symbols) ==");
    EXPECT_EQ (stack.size(), 48);
    EXPECT_TRUE (stack[stack.size() - 1].contains ("recurseWithoutEnd")) << stack[stack.size() - 1];
}

TEST (Reports, AFaultJustBelowTheStackPointerIsAStackOverflow)
{
    ucontext_t context {};
    siginfo_t info {};
    info.si_code = SEGV_MAPERR;
    context.uc_mcontext.gregs[REG_RSP] = 0x7fff00100000;

    info.si_addr = reinterpret_cast<void*> (0x7fff000ffff8);
    EXPECT_EQ (LaunchGuard::exceptionCodeForFault (SIGSEGV, &info, &context), 0xC00000FDu);

    info.si_addr = reinterpret_cast<void*> (0x10);
    EXPECT_EQ (LaunchGuard::exceptionCodeForFault (SIGSEGV, &info, &context), 0xC0000005u);
    EXPECT_EQ (LaunchGuard::exceptionCodeForFault (SIGBUS, &info, &context), 0xC0000006u);
}

TEST (Watchdog, TimingOfStallHangAndRecovery)
{
    // Passes a second apart (now, heartbeat); the heartbeat stops at 1000 and
    // comes back at 14500.
    struct Step { juce::uint32 now, heartbeat; bool wakeUp; int recovered; bool hang; int hangSeconds; };
    const Step steps[] = {
        { 2000,  1000,  false, -1, false, 0 },    // 1 s old
        { 2999,  1000,  false, -1, false, 0 },
        { 3000,  1000,  true,  -1, false, 0 },    // 2 s: a stall, wake the queue
        { 4000,  1000,  true,  -1, false, 0 },
        { 5000,  1000,  true,  -1, false, 0 },
        { 6000,  1000,  true,  -1, false, 0 },
        { 7000,  1000,  true,  -1, false, 0 },
        { 8000,  1000,  true,  -1, false, 0 },
        { 9000,  1000,  true,  -1, false, 0 },
        { 10999, 1000,  true,  -1, false, 0 },
        { 11000, 1000,  true,  -1, true,  10 },   // 10 s: one hang report
        { 12000, 1000,  false, -1, false, 0 },    // no wake-ups, no second report
        { 13000, 1000,  false, -1, false, 0 },
        { 14000, 1000,  false, -1, false, 0 },
        { 15000, 14500, false, 14, false, 0 },    // beating again: recovered
        { 16000, 15500, false, -1, false, 0 },
        { 17000, 15500, false, -1, false, 0 },
        { 18000, 15500, true,  -1, false, 0 },    // a new stall counts again
    };

    Watchdog::LoopState state;
    for (const auto& step : steps)
    {
        auto heartbeat = step.heartbeat;
        const auto pass = Watchdog::decide (state, step.now, heartbeat, false);
        EXPECT_EQ (pass.postWakeUp, step.wakeUp) << step.now;
        EXPECT_EQ (pass.recoveredAfterSeconds, step.recovered) << step.now;
        EXPECT_EQ (pass.reportHang, step.hang) << step.now;
        if (step.hang)
            EXPECT_EQ (pass.hangSeconds, step.hangSeconds);
        EXPECT_FALSE (pass.heartbeatReset) << step.now;
    }

    // The machine slept: more than 5 s between passes resets the heartbeat.
    Watchdog::LoopState asleep;
    juce::uint32 heartbeat = 1000;
    Watchdog::decide (asleep, 1500, heartbeat, false);
    const auto afterSleep = Watchdog::decide (asleep, 3600000, heartbeat, false);
    EXPECT_TRUE (afterSleep.heartbeatReset);
    EXPECT_EQ (heartbeat, 3600000u);
    EXPECT_FALSE (afterSleep.reportHang || afterSleep.postWakeUp);

    // Under a debugger a hang is nudged but not reported.
    Watchdog::LoopState debugged;
    heartbeat = 1000;
    const auto underDebugger = Watchdog::decide (debugged, 20000, heartbeat, true);
    EXPECT_TRUE (underDebugger.postWakeUp);
    EXPECT_FALSE (underDebugger.reportHang);

    // A queue that stood still while the thread waited for events gets one
    // notice when it runs again; a busy thread (not waiting) gets none.
    for (const bool waiting : { true, false })
    {
        Watchdog::LoopState stalled;
        struct Beat { juce::uint32 now, heartbeat; };
        const Beat beats[] = { { 2000, 1000 }, { 3000, 1000 }, { 4000, 1000 }, { 5000, 1000 }, { 5600, 5500 }, { 6600, 5500 } };
        int notices = 0;

        for (const auto& b : beats)
        {
            auto beat = b.heartbeat;
            const auto pass = Watchdog::decide (stalled, b.now, beat, false, waiting);

            if (pass.stallEndedAfterSeconds >= 0)
            {
                ++notices;
                EXPECT_EQ (b.now, 5600u);
                EXPECT_EQ (pass.stallEndedAfterSeconds, 4);
                EXPECT_EQ (pass.stallWakeUps, 3);
            }
        }

        EXPECT_EQ (notices, waiting ? 1 : 0);
    }

    EXPECT_EQ (Watchdog::heartbeatPeriodMs, 500);
    EXPECT_EQ (Watchdog::stallMs, 2000u);
    EXPECT_EQ (Watchdog::hangMs, 10000u);
}

// Slow: each blocks the message thread for over 10 s.
TEST (WatchdogSlow, ABlockedMessageThreadLeavesOneHangReportAndRecovers)
{
    TempFolder root;
    startIn (root);
    pump (1200);

    keepMessageThreadBusy (12500, false);

    const auto hangs = reportsMatching (reportsIn (root), "Tonmarr-hang-*.txt");
    ASSERT_EQ (hangs.size(), 1);
    const auto lines = linesOf (hangs[0]);
    EXPECT_TRUE (lines[2].startsWith ("What happened: the app stopped responding (UI thread busy for 1")) << lines[2];
    const auto stack = sectionOf (lines, "== STACK (module+offset; resolve with the build's debug symbols) ==")
                           .joinIntoString ("\n");
    EXPECT_TRUE (stack.contains ("keepMessageThreadBusy")) << stack;

    EXPECT_TRUE (pumpUntil ([] { return Diagnostics::getLastLines().strings.getLast()
                                          .contains ("s, then recovered (hang report saved)"); }, 10000));
    EXPECT_TRUE (Diagnostics::getLastLines().strings.getLast().contains ("Stopped responding for about 1"));
    EXPECT_FALSE (reportsIn (root).getChildFile ("pending.txt").exists());
    EXPECT_EQ (reportsMatching (reportsIn (root), "Tonmarr-hang-*.txt").size(), 1);
}

TEST (WatchdogSlow, AQueueThatStoodStillWhileTheThreadWaitedIsLogged)
{
    TempFolder root;
    startIn (root);
    pump (1200);

    // The message thread waits in poll() as its event loop would, but runs no message.
    EXPECT_FALSE (Watchdog::isWaitingForEvents ((int) ::syscall (SYS_gettid)));
    ::poll (nullptr, 0, 4500);

    auto notice = [] { for (const auto& line : Diagnostics::getLastLines())
                           if (line.contains ("Message queue stalled for about "))
                               return line;
                       return juce::String(); };
    ASSERT_TRUE (pumpUntil ([&] { return notice().isNotEmpty(); }, 10000));
    EXPECT_TRUE (notice().matchesWildcard ("* Message queue stalled for about * s while the UI was idle; "
                                           "the watchdog woke it (* wake-up(s))", false)) << notice();
    EXPECT_TRUE (reportsMatching (reportsIn (root), "Tonmarr-hang-*").isEmpty());
}

TEST (WatchdogSlow, ABusyMessageThreadThatCallsHeartbeatLeavesNoReport)
{
    TempFolder root;
    startIn (root);
    pump (1200);

    keepMessageThreadBusy (12500, true);
    pump (1500);

    EXPECT_TRUE (reportsMatching (reportsIn (root), "Tonmarr-*").isEmpty());
}
