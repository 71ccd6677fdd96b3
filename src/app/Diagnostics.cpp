/*
 * Gives the rest of the program plain functions that forward to the singletons behind them. What
 * it adds itself is order and the watchdog's lifetime: startIn opens the log first, derives the
 * reports folder from where the log really went, prepares the reporter and starts the watchdog
 * last. stop runs the other way, ending the watchdog before the log closes.
 */
#include "app/Diagnostics.h"
#include "app/AppLog.h"
#include "app/FailureReporter.h"
#include "app/ProfileStore.h"
#include "app/ReportContext.h"
#include "app/ReportFiles.h"
#include "app/Watchdog.h"

#include <juce_events/juce_events.h>
#include <atomic>

// The log, the report context, the failure reporter, the report files and the
// watchdog, set up together at start and reached through one interface.

namespace
{
    // Owns the watchdog; only stopWatchdog and startWatchdog touch it.
    std::unique_ptr<Watchdog> watchdog;
    // The same object as a bare pointer for heartbeat, null while no watchdog runs.
    std::atomic<Watchdog*> liveWatchdog { nullptr };

    // The pointer is cleared before the object is destroyed, so a heartbeat that loads it
    // afterwards finds null. Calling this with no watchdog does nothing.
    void stopWatchdog()
    {
        liveWatchdog.store (nullptr);
        watchdog.reset();
    }

    // Stopping first lets a repeated start replace the old watchdog. Without a message manager
    // none is created, and the pointer is published only once the object is fully built.
    void startWatchdog()
    {
        stopWatchdog();

        if (juce::MessageManager::getInstanceWithoutCreating() == nullptr)
            return;

        watchdog = std::make_unique<Watchdog>();
        liveWatchdog.store (watchdog.get());
    }

    // Reports sit beside the Logs folder, wherever that ended up: ".local/state/Tonmarr/Logs"
    // gives ".local/state/Tonmarr/Crash Reports".
    juce::File reportsFolderFor (const juce::File& logsFolder)
    {
        return logsFolder.getSiblingFile ("Crash Reports");
    }
}

namespace Diagnostics
{
void startIn (const juce::File& preferredLogsFolder, const juce::File& homeFolder,
              const juce::String& appName, const juce::String& version)
{
    auto& appLog = AppLog::instance();
    const auto logsProblem = appLog.open (preferredLogsFolder, homeFolder, appName, version);
    // Asked for again after open, since the log may have gone to a fallback instead of
    // preferredLogsFolder; the reports must follow it.
    const auto logsFolder = appLog.getLogsFolder();

    const auto reportsFolder = reportsFolderFor (logsFolder);
    reportsFolder.createDirectory();
    ReportContext::instance().thawAll();

    // Before anything can write a new pending name.
    ReportFiles::instance().noteStart (reportsFolder);
    FailureReporter::instance().prepare (reportsFolder);
    pruneReports();

    setContext (systemSection, ReportContext::describeSystem (appName, version));
    log ("Started " + appName + " " + version);

    // Logged only now that a file is open, so the explanation lands in the log that is actually in
    // use. The problem text is empty when the preferred folder could be written.
    if (logsProblem.isNotEmpty())
        log ("The log cannot be written in " + preferredLogsFolder.getFullPathName() + " (" + logsProblem
             + "); it is written in " + logsFolder.getFullPathName() + " instead");

    // Comes last, so the folders, the reporter and the SYSTEM section are in place before its
    // thread can ask for a hang report.
    startWatchdog();
}

void start (const juce::String& appName, const juce::String& version)
{
    startIn (ProfileStore::getDataRoot().getChildFile ("Logs"),
             juce::File::getSpecialLocation (juce::File::userHomeDirectory),
             appName, version);
}

void stop()
{
    // Ended first, so missing beats during shutdown are not taken for a hang.
    stopWatchdog();
    // Has to precede close, after which lines reach only the ring.
    log ("Closed normally");
    AppLog::instance().close();
}

void log (const juce::String& text)                  { AppLog::instance().log (text); }
juce::String hideUserProfilePath (const juce::String& text) { return AppLog::instance().hideUserProfilePath (text); }
juce::StringArray getLastLines()                     { return AppLog::instance().getLastLines(); }
juce::String readLogTail (const juce::File& file)    { return AppLog::instance().readLogTail (file); }

// Before the log has been opened this is the data root's Logs folder; afterwards it is the folder
// open chose.
juce::File getLogsFolder()        { return AppLog::instance().getLogsFolder(); }
// This name and the next must match the ones AppLog::open uses when it rotates the files.
juce::File getLogFile()           { return getLogsFolder().getChildFile ("tonmarr.log"); }
juce::File getPreviousLogFile()   { return getLogsFolder().getChildFile ("tonmarr-previous.log"); }

void setActivity (const juce::String& text)          { ReportContext::instance().setActivity (text); }
// Clears the note by setting an empty activity.
void clearCrashBreadcrumb()                          { setActivity ({}); }
juce::String getActivity()                           { return ReportContext::instance().getActivity(); }
void setContext (int index, const juce::String& text) { ReportContext::instance().setContext (index, text); }
juce::String getContextText()                        { return ReportContext::instance().getContextText(); }

// Does nothing before start, after stop, or when no message manager existed at start.
void heartbeat()
{
    if (auto* w = liveWatchdog.load())
        w->beat();
}

void writeFailureReport (const Fault* fault, const char* message) { FailureReporter::instance().writeReport (fault, message); }
void captureMessageThreadStack()                     { FailureReporter::instance().captureMessageThreadStack(); }
void setHangFacts (bool hung, int secondsWithoutBeat) { FailureReporter::instance().setHangFacts (hung, secondsWithoutBeat); }
void refreshTimeOffset()                             { FailureReporter::instance().refreshTimeOffset(); }
void forgetPendingReport()                           { FailureReporter::instance().forgetPendingReport(); }

const char* findModulePath (uintptr_t address, bool rereadMap) noexcept
{
    return FailureReporter::instance().findModulePath (address, rereadMap);
}

// Uses the same derivation as startIn, so lookups and the prepared folder agree; change the rule
// in reportsFolderFor, not here.
juce::File getReportsFolder()                        { return reportsFolderFor (getLogsFolder()); }
juce::File takePendingCrashReport()                  { return ReportFiles::instance().takePendingCrashReport(); }
juce::File writeDiagnosticReport()                   { return ReportFiles::instance().writeDiagnosticReport(); }
void pruneReports()                                  { ReportFiles::instance().pruneReports(); }
bool isReportName (const juce::String& name)         { return ReportFiles::isReportName (name); }
juce::String makeReportSummary (const juce::File& report) { return ReportFiles::makeReportSummary (report); }
juce::String makeMailLink (const juce::File& report) { return ReportFiles::makeMailLink (report); }
juce::String escapeMailParameter (const juce::String& text) { return ReportFiles::escapeMailParameter (text); }
juce::String emailReport (const juce::File& report, std::function<void (const juce::String&)> mailEnded)
{
    return ReportFiles::emailReport (report, std::move (mailEnded));
}
}
