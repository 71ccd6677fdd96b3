/*
 * Manages report files from the start of a run to their removal. noteStart remembers the name in
 * pending.txt, and takePendingCrashReport later compares it with the file to tell the previous
 * run's report from one written since. A report is a .txt file, with an optional .dmp of the same
 * base name that is mailed and pruned with it. Diagnostic reports are put together here from
 * ReportContext and the log.
 */
#include "app/ReportFiles.h"
#include "app/AppLog.h"
#include "app/Diagnostics.h"
#include "app/LockFreeText.h"
#include "app/ReportContext.h"
#include "platform/Launcher.h"

#include <algorithm>
#include <cstring>

ReportFiles& ReportFiles::instance()
{
    static ReportFiles files;
    return files;
}

// Must run before takePendingCrashReport: without the remembered name, a waiting report would look
// like one of this run and stay untouched.
void ReportFiles::noteStart (const juce::File& reportsFolder)
{
    const auto pending = reportsFolder.getChildFile ("pending.txt");
    pendingNameAtStart = pending.existsAsFile() ? pending.loadFileAsString().trim() : juce::String();
}

// Takes the name without its extension. Only the shape is checked, so a month of 99 passes, while
// a diagnostic report's name does not.
bool ReportFiles::isReportName (const juce::String& name)
{
    for (const char* kind : { "Tonmarr-crash-", "Tonmarr-hang-" })
    {
        if (! name.startsWith (kind))
            continue;

        // "YYYY-MM-DD-HHMMSS"
        const auto stamp = name.substring ((int) std::strlen (kind));
        if (stamp.length() != 17)
            return false;

        for (int i = 0; i < 17; ++i)
        {
            const auto c = stamp[i];
            const bool dash = i == 4 || i == 7 || i == 10;
            if (dash ? c != '-' : ! juce::CharacterFunctions::isDigit (c))
                return false;
        }
        return true;
    }

    return false;
}

juce::File ReportFiles::takePendingCrashReport()
{
    const auto folder = Diagnostics::getReportsFolder();
    const auto pending = folder.getChildFile ("pending.txt");

    if (! pending.existsAsFile())
        return {};

    const auto name = pending.loadFileAsString().trim();

    // Written by this run: a hang still going on or just reported.
    if (name != pendingNameAtStart)
        return {};

    // Cleared and deleted before the name is checked, so an unusable name or a missing report is
    // dropped once and not met again at every start.
    pendingNameAtStart = {};
    pending.deleteFile();

    // Only a name of ours, so the text can never lead outside the folder.
    if (! isReportName (name))
        return {};

    const auto report = folder.getChildFile (name + ".txt");
    if (! report.existsAsFile())
        return {};

    // Appending also renews the modification time, which makes this report count as recent in
    // pruneReports.
    report.appendText ("== LOG (session that crashed, last lines) ==\r\n"
                       + AppLog::instance().readLogTail (Diagnostics::getPreviousLogFile()) + "\r\n",
                       false, false, "\r\n");

    AppLog::instance().log ("The previous session crashed; report saved as " + report.getFileName());
    return report;
}

juce::File ReportFiles::writeDiagnosticReport()
{
    using Text = LockFreeText<ReportContext::contextBytes>;
    auto& context = ReportContext::instance();
    auto& log = AppLog::instance();

    // Both texts are read under one freeze so that they belong together, and thawed before the
    // slower log and file work.
    context.freeze (Text::reportFrozen);
    const auto activity = context.getActivity();
    const auto contextText = context.getContextText();
    context.thaw (Text::reportFrozen);

    const auto now = juce::Time::getCurrentTime();
    juce::String text;
    text << "TONMARR DIAGNOSTIC REPORT\r\nTime: " << now.formatted ("%Y-%m-%d %H:%M:%S") << "\r\n"
         << "Doing: " << (activity.isNotEmpty() ? activity : juce::String ("idle")) << "\r\n\r\n"
         << contextText
         << "== LAST ACTIONS ==\r\n";

    for (const auto& line : log.getLastLines())
        text << line << "\r\n";

    text << "\r\n== LOG (this session, last lines) ==\r\n" << log.readLogTail (Diagnostics::getLogFile()) << "\r\n";

    const auto folder = Diagnostics::getReportsFolder();
    folder.createDirectory();
    // Two reports within the same second get different names, because a free name is searched for.
    const auto file = folder.getNonexistentChildFile ("Tonmarr-diagnostic-"
                                                          + juce::Time::getCurrentTime().formatted ("%Y-%m-%d-%H%M%S"),
                                                      ".txt", false);
    file.replaceWithText (text, false, false, "\r\n");

    log.log ("Diagnostic report saved as " + file.getFileName());
    return file;
}

juce::String ReportFiles::makeReportSummary (const juce::File& report)
{
    juce::StringArray lines;
    report.readLines (lines);

    juce::String summary;
    for (const auto& line : lines)
    {
        // The length is tested before a line is added, so the last line may pass the limit: at 890
        // characters a line of 50 still goes in, and the next one ends the summary.
        if (line.startsWith ("== STACK") || summary.length() > 900)
            break;
        summary << line << "\n";
    }

    return summary;
}

// Works on UTF-8 bytes, so "é" becomes %C3%A9. A raw "&" would end the mail parameter early, hence
// %26; the padding makes a line feed %0A instead of %A.
juce::String ReportFiles::escapeMailParameter (const juce::String& text)
{
    juce::String escaped;
    for (const char* p = text.toRawUTF8(); *p != 0; ++p)
    {
        const auto c = (unsigned char) *p;
        if (juce::CharacterFunctions::isLetterOrDigit ((char) c) && c < 0x80)
            escaped << (char) c;
        else if (std::strchr ("_-.~()", (int) c) != nullptr)
            escaped << (char) c;
        else
            escaped << "%" << juce::String::toHexString ((int) c).paddedLeft ('0', 2).toUpperCase();
    }
    return escaped;
}

juce::String ReportFiles::makeMailLink (const juce::File& report)
{
    // The files are only named in the body, for the user to attach by hand; the dump is mentioned
    // only when it exists.
    const auto dump = report.withFileExtension ("dmp");
    const auto attachments = dump.existsAsFile() ? report.getFileName() + " and " + dump.getFileName()
                                                 : report.getFileName();

    const auto body = "What I was doing when it happened:\n\n\n\nPlease attach from the folder that opened: "
                    + attachments + "\n\n---- Summary ----\n" + makeReportSummary (report);
    const auto subject = "Tonmarr report " + report.getFileNameWithoutExtension();

    return juce::String ("mailto:") + Diagnostics::supportAddress + "?subject=" + escapeMailParameter (subject)
         + "&body=" + escapeMailParameter (body);
}

juce::String ReportFiles::emailReport (const juce::File& report, std::function<void (const juce::String&)> mailEnded)
{
    // The folder is opened first because the mail text refers to "the folder that opened".
    Launcher::reveal (report);
    return Launcher::openMail (makeMailLink (report), std::move (mailEnded));
}

void ReportFiles::pruneReports()
{
    const auto folder = Diagnostics::getReportsFolder();
    const auto pendingFile = folder.getChildFile ("pending.txt");
    // Read afresh from disk, since this run may have named a newer report than the one noted at
    // the start.
    const auto pending = pendingFile.existsAsFile() ? pendingFile.loadFileAsString().trim() : juce::String();

    auto reportsFound = folder.findChildFiles (juce::File::findFiles, false, "Tonmarr-*.txt");
    // Newest first, so everything from index maxReportsKept on is surplus. The pending report is
    // spared even there, which can leave one more than the limit.
    std::sort (reportsFound.begin(), reportsFound.end(), [] (const juce::File& a, const juce::File& b)
    {
        return a.getLastModificationTime() > b.getLastModificationTime();
    });

    for (int i = Diagnostics::maxReportsKept; i < reportsFound.size(); ++i)
    {
        const auto& report = reportsFound.getReference (i);
        if (report.getFileNameWithoutExtension() == pending)
            continue;

        report.withFileExtension ("dmp").deleteFile();
        report.deleteFile();
    }

    // Dumps left without their report (it could not be written) go once they
    // are older than every report kept.
    if (reportsFound.isEmpty())
        return;

    // With a limit of 10 and 4 reports this takes index 3, the oldest; the empty list was ruled
    // out above, so the index is never -1.
    const auto oldestKept = reportsFound[juce::jmin (Diagnostics::maxReportsKept, reportsFound.size()) - 1]
                                .getLastModificationTime();

    for (const auto& dump : folder.findChildFiles (juce::File::findFiles, false, "Tonmarr-*.dmp"))
        if (! dump.withFileExtension ("txt").existsAsFile()
            && dump.getFileNameWithoutExtension() != pending
            && dump.getLastModificationTime() < oldestKept)
            dump.deleteFile();
}
