#pragma once

#include <juce_core/juce_core.h>
#include <functional>

// The report files in the "Crash Reports" folder beside the Logs folder:
// the previous run's crash or hang report named in pending.txt, the
// diagnostic report, the mail about a report and the pruning of old ones.
class ReportFiles
{
public:
    static ReportFiles& instance();

    // Notes which report pending.txt names at the start of this run; called
    // before anything of this run can write a new name.
    void noteStart (const juce::File& reportsFolder);

    // See the functions of the same names in Diagnostics.
    juce::File takePendingCrashReport();
    juce::File writeDiagnosticReport();
    void pruneReports();

    static bool isReportName (const juce::String& name);
    static juce::String makeReportSummary (const juce::File& report);
    static juce::String makeMailLink (const juce::File& report);
    static juce::String escapeMailParameter (const juce::String& text);
    static juce::String emailReport (const juce::File& report, std::function<void (const juce::String&)> mailEnded = {});

private:
    ReportFiles() = default;

    juce::String pendingNameAtStart;

    JUCE_DECLARE_NON_COPYABLE (ReportFiles)
};
