#pragma once

#include "app/AppLog.h"
#include <juce_core/juce_core.h>
#include <csignal>
#include <functional>

// The application log, the ring of the last lines, the activity note and the
// context sections that crash and hang reports show, the reports themselves
// and the watchdog: set up together by start and reached through here
// (AppLog, ReportContext, FailureReporter and ReportFiles hold the parts).
//
// Diagnostics::log may be called from any thread except the audio callback:
// it takes a lock and writes the file for every line.
namespace Diagnostics
{
    // Opens the log in the data root's Logs folder (the previous run's log is
    // kept as tonmarr-previous.log), installs the forwarding JUCE logger,
    // builds the SYSTEM section and logs "Started <name> <version>".
    void start (const juce::String& appName, const juce::String& version);

    // Logs "Closed normally" and closes the log file; later lines reach only the ring.
    void stop();

    // The same start with an explicit Logs folder and home folder.
    void startIn (const juce::File& logsFolder, const juce::File& homeFolder,
                  const juce::String& appName, const juce::String& version);

    void log (const juce::String& text);

    // The text with the user's home folder replaced by "%USERPROFILE%".
    juce::String hideUserProfilePath (const juce::String& text);

    // The note shown after "Doing: " in reports; lock-free, any thread.
    void setActivity (const juce::String& text);
    void clearCrashBreadcrumb();
    juce::String getActivity();

    enum ContextSection { systemSection = 0, sessionSection, audioSection, pluginsSection };
    void setContext (int index, const juce::String& text);
    juce::String getContextText();

    // Keeps the watchdog from taking long work on the message thread for a hang.
    void heartbeat();

    // The last lines logged, oldest first (at most 40), as "%H:%M:%S text".
    juce::StringArray getLastLines();

    // The last 300 lines of a log file, joined with CR LF and redacted.
    juce::String readLogTail (const juce::File& file);

    juce::File getLogsFolder();
    juce::File getLogFile();
    juce::File getPreviousLogFile();

    //==============================================================================
    // Crash, hang and diagnostic reports in the data root's "Crash Reports" folder.

    // The fault a crash report is about: the signal with its details as the
    // signal handler received them.
    struct Fault
    {
        int signalNumber = 0;
        const siginfo_t* info = nullptr;
        void* context = nullptr;    // the handler's ucontext_t
    };

    // Writes a crash report (with a fault), a runtime-failure report (with a
    // message) or, called by the watchdog with neither, a hang report, plus
    // its dump file, and names it in pending.txt. Async-signal-safe: static
    // buffers and raw system calls only. One crash report per process; while
    // any report is being written further calls return at once.
    void writeFailureReport (const Fault* fault, const char* message);

    // The previous run's crash or hang report, completed with the end of that
    // run's log, or an empty file. Has effect at most once per run.
    juce::File takePendingCrashReport();

    // Writes "Tonmarr-diagnostic-<time>.txt" and returns it.
    juce::File writeDiagnosticReport();

    // Shows the report in the file manager and opens a mail about it to the
    // support address. Returns an error text when the mail could not be opened;
    // mailEnded, when given, later tells how the mail program's opener ended
    // (as Launcher's completions do).
    juce::String emailReport (const juce::File& report, std::function<void (const juce::String& error)> mailEnded = {});

    // Keeps the 10 newest reports (and never the pending one).
    void pruneReports();

    juce::File getReportsFolder();

    // True for the base name of one of our crash or hang reports
    // ("Tonmarr-crash-2024-05-01-120000"): nothing else is taken from pending.txt.
    bool isReportName (const juce::String& name);

    // The summary and the mail body emailReport sends.
    juce::String makeReportSummary (const juce::File& report);
    juce::String makeMailLink (const juce::File& report);

    // Text as a mail link's parameter: letters, digits and "_-.~()" stay,
    // every other UTF-8 byte becomes %XX.
    juce::String escapeMailParameter (const juce::String& text);

    // Where reports of a mail go.
    constexpr const char* supportAddress = "support@tonmarr.app";

    constexpr int maxReportsKept = 10;

    // The path of the shared object or executable mapped at the address, or
    // "" for none. Async-signal-safe; the text lives until the next call.
    const char* findModulePath (uintptr_t address, bool rereadMap) noexcept;

    //==============================================================================
    // The watchdog's part (called on its thread).

    // Interrupts the message thread and takes its stack for the next hang report.
    void captureMessageThreadStack();

    // The facts a hang report states; cleared again after the report.
    void setHangFacts (bool hung, int secondsWithoutBeat);

    // The watchdog refreshes the local time offset the failure path uses.
    void refreshTimeOffset();

    // Deletes pending.txt (a recovered hang is not offered at the next start).
    void forgetPendingReport();

    constexpr int ringSize = AppLog::ringSize;
    constexpr int ringSlotBytes = AppLog::ringSlotBytes;
}
