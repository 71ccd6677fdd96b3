#pragma once

#include <juce_core/juce_core.h>

// The application log, the ring of the last lines, the activity note and the
// context sections that crash and hang reports show.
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

    // Replaces every whole-path occurrence of home in text: only where the
    // home path is followed by a separator, a quote, white space or the end.
    juce::String replaceHomeFolder (const juce::String& text, const juce::String& homePath);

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

    constexpr int ringSize = 40;
    constexpr int ringSlotBytes = 240;
}
