#pragma once

#include <juce_core/juce_core.h>
#include <atomic>

// The application log: the file in the Logs folder (the previous run's kept
// beside it) and the ring of the last lines that reports show. Every line is
// redacted: the user's home folder reads "~".
//
// log may be called from any thread except the audio callback: it takes a
// lock and writes the file for every line.
class AppLog
{
public:
    static constexpr int ringSize = 40;
    static constexpr int ringSlotBytes = 240;

    static AppLog& instance();

    // Opens tonmarr.log in the folder (or, when that takes no files, in the
    // first place that does), keeping the last one as tonmarr-previous.log,
    // and installs the forwarding JUCE logger. Returns why the folder could
    // not be written, or an empty text.
    juce::String open (const juce::File& preferredLogsFolder, const juce::File& homeFolder,
                       const juce::String& appName, const juce::String& version);

    // Closes the file; later lines reach only the ring.
    void close();

    void log (const juce::String& text);

    juce::String hideUserProfilePath (const juce::String& text) const;

    // The last lines, oldest first, as "%H:%M:%S text".
    juce::StringArray getLastLines() const;

    // The ring as it stands, for the crash path: lines first .. count - 1
    // are ringLine (k). Async-signal-safe.
    uint32_t getLineCount() const noexcept        { return lineCounter.load(); }
    const char* ringLine (uint32_t k) const noexcept { return ring[k % ringSize]; }

    // The last 300 lines of a log file, joined with CR LF and redacted.
    juce::String readLogTail (const juce::File& file) const;

    juce::File getLogsFolder() const;

private:
    AppLog() = default;

    juce::String homePath;
    juce::File logsFolder;
    std::unique_ptr<juce::FileLogger> fileLogger;
    juce::CriticalSection fileLock;

    char ring[ringSize][ringSlotBytes] {};
    std::atomic<uint32_t> lineCounter { 0 };
    juce::CriticalSection ringLock;

    JUCE_DECLARE_NON_COPYABLE (AppLog)
};
