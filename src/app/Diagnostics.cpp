#include "app/Diagnostics.h"
#include "app/ProfileStore.h"

#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>
#include <atomic>
#include <cstring>
#include <limits>

namespace
{
    // Flag word of a double buffer.
    constexpr uint32_t currentBufferBit = 1u << 0;
    constexpr uint32_t writerBusyBit    = 1u << 1;
    constexpr uint32_t crashFrozenBit   = 1u << 2;
    constexpr uint32_t reportFrozenBit  = 1u << 3;

    constexpr size_t activityBytes = 512;
    constexpr size_t contextBytes  = 49152;

    // Copies the UTF-8 text into dest, cut to maxBytes - 1 bytes at a character boundary.
    void copyUtf8Cut (char* dest, size_t maxBytes, const juce::String& text) noexcept
    {
        const char* src = text.toRawUTF8();
        size_t n = std::strlen (src);

        if (n > maxBytes - 1)
        {
            n = maxBytes - 1;
            // Never end inside a multi-byte character.
            while (n > 0 && (((unsigned char) src[n]) & 0xc0) == 0x80)
                --n;
        }

        std::memcpy (dest, src, n);
        dest[n] = 0;
    }

    // Two buffers that readers take without locks; a writer fills the one not
    // current and then flips bit 0.
    template <size_t Bytes>
    struct DoubleBuffer
    {
        char buffers[2][Bytes] {};
        std::atomic<uint32_t> flags { 0 };

        bool publish (const juce::String& text) noexcept
        {
            auto f = flags.load();
            if ((f & (writerBusyBit | crashFrozenBit | reportFrozenBit)) != 0)
                return false;

            if (! flags.compare_exchange_strong (f, f | writerBusyBit))
                return false;

            const auto target = 1u - (f & currentBufferBit);
            copyUtf8Cut (buffers[target], Bytes, text);

            auto busy = f | writerBusyBit;
            if (flags.compare_exchange_strong (busy, (f ^ currentBufferBit) & ~writerBusyBit))
                return true;

            // A report froze the buffer meanwhile: leave the text unpublished.
            flags.fetch_and (~writerBusyBit);
            return false;
        }

        juce::String read() const
        {
            return juce::String::fromUTF8 (buffers[flags.load() & currentBufferBit]);
        }

        void clearFreezeBits() noexcept   { flags.fetch_and (currentBufferBit); }
    };

    struct State
    {
        juce::String homePath;
        juce::File logsFolder;
        std::unique_ptr<juce::FileLogger> fileLogger;
        juce::CriticalSection fileLock;

        char ring[Diagnostics::ringSize][Diagnostics::ringSlotBytes] {};
        std::atomic<uint32_t> lineCounter { 0 };
        juce::CriticalSection ringLock;

        DoubleBuffer<activityBytes> activity;
        DoubleBuffer<contextBytes> context;
        juce::String sections[4];
    };

    State& state()
    {
        static State s;
        return s;
    }

    class ForwardingLogger : public juce::Logger
    {
    public:
        void logMessage (const juce::String& message) override   { Diagnostics::log (message); }
    };

    ForwardingLogger forwardingLogger;

    juce::String nowAs (const char* format)
    {
        return juce::Time::getCurrentTime().formatted (format);
    }

    bool isPathBoundary (juce::juce_wchar c)
    {
        return c == 0 || c == '/' || c == '\\' || c == '"' || c == '\''
            || juce::CharacterFunctions::isWhitespace (c);
    }

    juce::String buildSystemSection (const juce::String& appName, const juce::String& version)
    {
        juce::StringArray lines;
        lines.add ("App: " + appName + " " + version + " (Release build)");

        const auto exe = juce::File::getSpecialLocation (juce::File::currentExecutableFile);
        lines.add ("Executable: " + exe.getFileName() + ", built "
                   + exe.getLastModificationTime().formatted ("%Y-%m-%d %H:%M:%S")
                   + ", " + juce::String (exe.getSize()) + " bytes");
        lines.add ("JUCE: " + juce::SystemStats::getJUCEVersion());
        lines.add ("OS: " + juce::SystemStats::getOperatingSystemName()
                   + (juce::SystemStats::isOperatingSystem64Bit() ? " (64-bit)" : " (32-bit)"));
        lines.add ("CPU: " + juce::SystemStats::getCpuModel().trim() + ", "
                   + juce::String (juce::SystemStats::getNumPhysicalCpus()) + " cores / "
                   + juce::String (juce::SystemStats::getNumCpus()) + " threads, "
                   + juce::String (juce::SystemStats::getCpuSpeedInMegahertz()) + " MHz");
        lines.add ("Memory: " + juce::String (juce::SystemStats::getMemorySizeInMegabytes()) + " MB");
        lines.add ("Language: " + juce::SystemStats::getUserLanguage() + "-" + juce::SystemStats::getUserRegion());
        lines.add ("Started: " + nowAs ("%Y-%m-%d %H:%M:%S"));

        if (juce::MessageManager::getInstanceWithoutCreating() != nullptr)
        {
            const auto& displays = juce::Desktop::getInstance().getDisplays();
            if (const auto* primary = displays.getPrimaryDisplay())
                lines.add ("Display: " + juce::String (primary->totalArea.getWidth()) + " x "
                           + juce::String (primary->totalArea.getHeight()) + " at "
                           + juce::String (juce::roundToInt (primary->scale * 100.0)) + "% ("
                           + juce::String (displays.displays.size()) + " display(s))");
        }

        return lines.joinIntoString ("\r\n");
    }
}

namespace Diagnostics
{
juce::String replaceHomeFolder (const juce::String& text, const juce::String& homePath)
{
    auto home = homePath;
    while (home.length() > 1 && home.endsWithChar ('/'))
        home = home.dropLastCharacters (1);

    // A root or empty home would redact every path.
    if (home.isEmpty() || home == "/" || ! text.contains (home))
        return text;

    juce::String result;
    int from = 0;

    for (;;)
    {
        const int at = text.indexOf (from, home);
        if (at < 0)
            break;

        const int end = at + home.length();
        result += text.substring (from, at);

        if (isPathBoundary (text[end]))
            result += "%USERPROFILE%";
        else
            result += home;

        from = end;
    }

    return result + text.substring (from);
}

juce::String hideUserProfilePath (const juce::String& text)
{
    return replaceHomeFolder (text, state().homePath);
}

void log (const juce::String& text)
{
    auto& s = state();
    const auto line = nowAs ("%H:%M:%S ") + hideUserProfilePath (text);

    {
        const juce::ScopedLock sl (s.ringLock);
        const auto k = s.lineCounter.load();
        copyUtf8Cut (s.ring[k % ringSize], ringSlotBytes, line);
        s.lineCounter.store (k + 1);
    }

    const juce::ScopedLock sl (s.fileLock);
    if (s.fileLogger != nullptr)
        s.fileLogger->logMessage (nowAs ("%Y-%m-%d ") + line);
}

juce::StringArray getLastLines()
{
    auto& s = state();
    const juce::ScopedLock sl (s.ringLock);
    const auto count = s.lineCounter.load();
    juce::StringArray lines;

    for (uint32_t k = count > (uint32_t) ringSize ? count - ringSize : 0; k < count; ++k)
        lines.add (juce::String::fromUTF8 (s.ring[k % ringSize]));

    return lines;
}

void startIn (const juce::File& logsFolder, const juce::File& homeFolder,
              const juce::String& appName, const juce::String& version)
{
    auto& s = state();
    s.homePath = homeFolder.getFullPathName();
    s.logsFolder = logsFolder;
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
        const juce::ScopedLock sl (s.fileLock);
        s.fileLogger.reset();
        s.fileLogger = std::make_unique<juce::FileLogger> (logFile, appName + " " + version + " log", keepBytes);
    }

    juce::Logger::setCurrentLogger (&forwardingLogger);

    logsFolder.getSiblingFile ("Crash Reports").createDirectory();
    s.activity.clearFreezeBits();
    s.context.clearFreezeBits();

    setContext (systemSection, buildSystemSection (appName, version));
    log ("Started " + appName + " " + version);
}

void start (const juce::String& appName, const juce::String& version)
{
    startIn (ProfileStore::getDataRoot().getChildFile ("Logs"),
             juce::File::getSpecialLocation (juce::File::userHomeDirectory),
             appName, version);
}

void stop()
{
    log ("Closed normally");

    if (juce::Logger::getCurrentLogger() == &forwardingLogger)
        juce::Logger::setCurrentLogger (nullptr);

    auto& s = state();
    const juce::ScopedLock sl (s.fileLock);
    s.fileLogger.reset();
}

void setActivity (const juce::String& text)
{
    state().activity.publish (hideUserProfilePath (text));
}

void clearCrashBreadcrumb()
{
    setActivity ({});
}

juce::String getActivity()
{
    return state().activity.read();
}

void setContext (int index, const juce::String& text)
{
    auto& s = state();
    if ((s.context.flags.load() & crashFrozenBit) != 0 || index < 0 || index > 3)
        return;

    s.sections[index] = hideUserProfilePath (text.trim());

    static const char* const names[] = { "SYSTEM", "SESSION", "AUDIO", "PLUGINS" };
    juce::String joined;

    for (int i = 0; i < 4; ++i)
        if (s.sections[i].isNotEmpty())
            joined << "== " << names[i] << " ==\r\n" << s.sections[i] << "\r\n\r\n";

    s.context.publish (joined);
}

juce::String getContextText()
{
    return state().context.read();
}

void heartbeat()
{
}

juce::String readLogTail (const juce::File& file)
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

juce::File getLogsFolder()
{
    const auto& folder = state().logsFolder;
    return folder != juce::File() ? folder : ProfileStore::getDataRoot().getChildFile ("Logs");
}

juce::File getLogFile()           { return getLogsFolder().getChildFile ("tonmarr.log"); }
juce::File getPreviousLogFile()   { return getLogsFolder().getChildFile ("tonmarr-previous.log"); }
}
