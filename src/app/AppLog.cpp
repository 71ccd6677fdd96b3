#include "app/AppLog.h"
#include "app/HomeFolderText.h"
#include "app/LockFreeText.h"
#include "app/ProfileStore.h"

#include <cstdlib>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
    class ForwardingLogger : public juce::Logger
    {
    public:
        void logMessage (const juce::String& message) override   { AppLog::instance().log (message); }
    };

    ForwardingLogger forwardingLogger;

    juce::String nowAs (const char* format)
    {
        return juce::Time::getCurrentTime().formatted (format);
    }

    // Where the log goes when the data root takes no files: the user's state
    // folder, else a folder of this user's own in the temporary folder.
    juce::File fallbackLogsFolder (const juce::File& homeFolder)
    {
        const char* state = std::getenv ("XDG_STATE_HOME");
        const auto stateHome = state != nullptr && state[0] == '/' ? juce::File (juce::CharPointer_UTF8 (state))
                                                                   : homeFolder.getChildFile (".local/state");
        const auto inState = stateHome.getChildFile ("Tonmarr/Logs");

        if (ProfileStore::findWriteProblem (inState).isEmpty())
            return inState;

        const auto own = juce::File::getSpecialLocation (juce::File::tempDirectory)
                             .getChildFile ("Tonmarr-" + juce::String ((int) ::getuid()));

        // Another user's folder (or a link) in the shared temporary folder is never used.
        ::mkdir (own.getFullPathName().toRawUTF8(), 0700);
        struct stat info {};

        if (::lstat (own.getFullPathName().toRawUTF8(), &info) == 0 && S_ISDIR (info.st_mode) && info.st_uid == ::getuid())
            return own.getChildFile ("Logs");

        return inState;
    }
}

AppLog& AppLog::instance()
{
    static AppLog log;
    return log;
}

juce::String AppLog::hideUserProfilePath (const juce::String& text) const
{
    return ::replaceHomeFolder (text, homePath);
}

void AppLog::log (const juce::String& text)
{
    const auto line = nowAs ("%H:%M:%S ") + hideUserProfilePath (text);

    {
        const juce::ScopedLock sl (ringLock);
        const auto k = lineCounter.load();
        copyUtf8Cut (ring[k % ringSize], ringSlotBytes, line);
        lineCounter.store (k + 1);
    }

    const juce::ScopedLock sl (fileLock);
    if (fileLogger != nullptr)
        fileLogger->logMessage (nowAs ("%Y-%m-%d ") + line);
}

juce::StringArray AppLog::getLastLines() const
{
    const juce::ScopedLock sl (ringLock);
    const auto count = lineCounter.load();
    juce::StringArray lines;

    for (uint32_t k = count > (uint32_t) ringSize ? count - ringSize : 0; k < count; ++k)
        lines.add (juce::String::fromUTF8 (ring[k % ringSize]));

    return lines;
}

juce::String AppLog::open (const juce::File& preferredLogsFolder, const juce::File& homeFolder,
                           const juce::String& appName, const juce::String& version)
{
    homePath = homeFolder.getFullPathName();

    // A Logs folder that takes no files (a read-only data root) would lose
    // every line: the log goes to the first place that can be written.
    const auto logsProblem = ProfileStore::findWriteProblem (preferredLogsFolder);
    logsFolder = logsProblem.isEmpty() ? preferredLogsFolder : fallbackLogsFolder (homeFolder);
    logsFolder.createDirectory();

    const auto logFile = logsFolder.getChildFile ("tonmarr.log");
    const auto previous = logsFolder.getChildFile ("tonmarr-previous.log");

    if (logFile.existsAsFile())
    {
        previous.deleteFile();
        logFile.moveFileTo (previous);
    }

    // When the rotation failed the old log is still there: keep it rather
    // than let the new logger wipe the only copy of the last run.
    const juce::int64 keepBytes = logFile.existsAsFile() ? std::numeric_limits<juce::int64>::max() : 0;

    {
        const juce::ScopedLock sl (fileLock);
        fileLogger.reset();
        fileLogger = std::make_unique<juce::FileLogger> (logFile, appName + " " + version + " log", keepBytes);
    }

    juce::Logger::setCurrentLogger (&forwardingLogger);
    return logsProblem;
}

void AppLog::close()
{
    if (juce::Logger::getCurrentLogger() == &forwardingLogger)
        juce::Logger::setCurrentLogger (nullptr);

    const juce::ScopedLock sl (fileLock);
    fileLogger.reset();
}

juce::String AppLog::readLogTail (const juce::File& file) const
{
    // A log is never rotated by size: read only its last part.
    constexpr juce::int64 tailBytes = 1024 * 1024;

    juce::FileInputStream in (file);
    if (! in.openedOk())
        return {};

    const bool cut = in.getTotalLength() > tailBytes;
    if (cut)
        in.setPosition (in.getTotalLength() - tailBytes);

    juce::MemoryBlock data;
    in.readIntoMemoryBlock (data);

    juce::StringArray lines;
    lines.addLines (juce::String::fromUTF8 ((const char*) data.getData(), (int) data.getSize()));

    if (cut && ! lines.isEmpty())
        lines.remove (0);   // a partial first line

    while (! lines.isEmpty() && lines[lines.size() - 1].isEmpty())
        lines.remove (lines.size() - 1);

    if (lines.size() > 300)
        lines.removeRange (0, lines.size() - 300);

    return hideUserProfilePath (lines.joinIntoString ("\r\n"));
}

juce::File AppLog::getLogsFolder() const
{
    return logsFolder != juce::File() ? logsFolder : ProfileStore::getDataRoot().getChildFile ("Logs");
}
