/*
 * Formats a message and appends it to the shared log, moving an oversized file aside first.
 */
#include "fxplugin/FxLog.h"
#include "app/HomeFolderText.h"
#include "fxplugin/FxPaths.h"
#include "platform/PosixIo.h"

#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <unistd.h>

namespace
{
    struct LogState
    {
        std::mutex lock;
        bool wroteBefore = false;
    };

    LogState& logState()
    {
        // Created on first use, which C++ makes thread-safe.
        static LogState state;
        return state;
    }

    void rotate (const juce::File& log)
    {
        const auto previous = log.getSiblingFile ("tonmarrfx-previous.log");
        previous.deleteFile();
        log.moveFileTo (previous);
    }
}

namespace FxLog
{
juce::String formatLine (const juce::String& message, const juce::Time& time)
{
    const auto line = time.formatted ("%Y-%m-%d %H:%M:%S  ") + message;
    return replaceHomeFolder (line, juce::File::getSpecialLocation (juce::File::userHomeDirectory).getFullPathName());
}
}

void writeFxLog (const juce::String& message)
{
    const auto text = FxLog::formatLine (message, juce::Time::getCurrentTime()) + "\r\n";
    auto& state = logState();
    const std::scoped_lock sl (state.lock);

    const auto folder = FxPaths::getLogFolder();

    if (folder.createDirectory().failed())
        return;

    const auto log = folder.getChildFile ("tonmarrfx.log");
    const auto size = log.getSize();

    // A 3 MiB log is rotated at this process's first write, but later only once it passes 8 MiB. A
    // log that does not exist yet has size 0 and is left alone.
    if ((! state.wroteBefore && size > FxLog::rotateAtStartBytes) || size > FxLog::rotateAlwaysBytes)
        rotate (log);

    state.wroteBefore = true;

    // O_APPEND places each write at the file's current end, even after another process has
    // written. O_CLOEXEC keeps the descriptor out of programs the host starts meanwhile.
    const int fd = ::open (log.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);

    if (fd < 0)
        return;

    const auto* utf8 = text.toRawUTF8();
    (void) PosixIo::writeAll (fd, utf8, std::strlen (utf8));
    ::close (fd);
}
