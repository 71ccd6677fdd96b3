#include "app/Diagnostics.h"
#include "app/HomeFolderText.h"
#include "app/LaunchGuard.h"
#include "app/ProfileStore.h"
#include "app/Watchdog.h"
#include "platform/Launcher.h"

#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <exception>
#include <fcntl.h>
#include <limits.h>
#include <limits>
#include <pthread.h>
#include <semaphore.h>
#include <signal.h>
#include <sys/syscall.h>
#include <ucontext.h>
#include <unistd.h>

#if __has_include (<libunwind.h>)
 #define UNW_LOCAL_ONLY
 #include <libunwind.h>
 #define TONMARR_HAS_UNWIND 1
#else
 #define TONMARR_HAS_UNWIND 0
#endif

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

    // The report side, further down.
    void prepareReports (const juce::File& logsFolder);
    void startWatchdog();
    void stopWatchdog();
    void beatWatchdog() noexcept;

    juce::String nowAs (const char* format)
    {
        return juce::Time::getCurrentTime().formatted (format);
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
juce::String hideUserProfilePath (const juce::String& text)
{
    return ::replaceHomeFolder (text, state().homePath);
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

    prepareReports (logsFolder);
    pruneReports();

    setContext (systemSection, buildSystemSection (appName, version));
    log ("Started " + appName + " " + version);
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
    stopWatchdog();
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
    beatWatchdog();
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

//==============================================================================
// Crash, hang and diagnostic reports.
//
// The failure path runs in a process that may be badly broken (a corrupted
// heap, a blown stack, a lock held by the crashed thread): everything it
// touches is prepared in advance, text is assembled by hand and written with
// raw system calls.

namespace
{
    constexpr int maxFrames = 48;
    constexpr size_t frameNameBytes = 192;
    constexpr size_t reportPathBytes = PATH_MAX;
    constexpr size_t messageBytes = 512;
    constexpr int maxModules = 4096;
    constexpr size_t modulePathPoolBytes = 512 * 1024;

    struct StackCapture
    {
        uintptr_t frames[maxFrames] {};
        uintptr_t nameOffsets[maxFrames] {};
        char names[maxFrames][frameNameBytes] {};
        volatile int count = -1;
    };

    struct ModuleRange
    {
        uintptr_t start, end, base;
        size_t pathOffset;
    };

    struct ReportState
    {
        char folder[reportPathBytes] {};
        char pendingPath[reportPathBytes] {};
        char filePath[reportPathBytes + 64] {};
        char baseName[64] {};
        char message[messageBytes] {};

        std::atomic<bool> inProgress { false };
        std::atomic<long> utcOffsetSeconds { 0 };

        volatile bool hung = false;
        volatile int hangSeconds = 0;

        pthread_t messageThread {};
        volatile pid_t messageThreadId = 0;
        bool messageThreadKnown = false;

        StackCapture crashStack, hangStack;
        sem_t captureDone;
        bool captureReady = false;

        ModuleRange modules[maxModules] {};
        int moduleCount = 0;
        char modulePaths[modulePathPoolBytes] {};
        size_t modulePathsUsed = 0;
        char mapsChunk[8192] {};
        char mapsLine[PATH_MAX + 128] {};
    };

    ReportState reports;

    juce::String pendingNameAtStart;
    std::unique_ptr<Watchdog> watchdog;
    std::atomic<Watchdog*> liveWatchdog { nullptr };

    int captureSignal() noexcept   { return SIGRTMIN + 3; }

    pid_t currentThreadId() noexcept   { return (pid_t) ::syscall (SYS_gettid); }

    //==============================================================================
    size_t textLength (const char* text) noexcept
    {
        size_t n = 0;
        while (text[n] != 0)
            ++n;
        return n;
    }

    void copyText (char* dest, size_t capacity, const char* text) noexcept
    {
        size_t n = 0;
        while (text[n] != 0 && n + 1 < capacity)
        {
            dest[n] = text[n];
            ++n;
        }
        dest[n] = 0;
    }

    void appendText (char* dest, size_t capacity, const char* text) noexcept
    {
        const auto used = textLength (dest);
        if (used < capacity)
            copyText (dest + used, capacity - used, text);
    }

    void appendNumber (char* dest, size_t capacity, unsigned value, int digits) noexcept
    {
        char text[16] {};
        for (int i = digits - 1; i >= 0; --i, value /= 10)
            text[i] = (char) ('0' + value % 10);
        appendText (dest, capacity, text);
    }

    int openForWriting (const char* path) noexcept
    {
        return ::open (path, O_CREAT | O_TRUNC | O_WRONLY | O_CLOEXEC, 0600);
    }

    //==============================================================================
    // The raw writers of the failure path.
    void writeRaw (int fd, const char* data, size_t length) noexcept
    {
        while (length > 0)
        {
            const auto n = ::write (fd, data, length);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return;
            data += n;
            length -= (size_t) n;
        }
    }

    void writeText (int fd, const char* text) noexcept   { writeRaw (fd, text, textLength (text)); }

    void writeLine (int fd, const char* text) noexcept
    {
        writeText (fd, text);
        writeRaw (fd, "\r\n", 2);
    }

    void writeDecimal (int fd, uint64_t value, int minimumDigits) noexcept
    {
        char digits[24];
        int n = 0;
        do { digits[n++] = (char) ('0' + value % 10); value /= 10; } while (value != 0 && n < 24);
        while (n < minimumDigits && n < 24)
            digits[n++] = '0';

        char text[24];
        for (int i = 0; i < n; ++i)
            text[i] = digits[n - 1 - i];
        writeRaw (fd, text, (size_t) n);
    }

    void writeHex (int fd, uint64_t value, int digits) noexcept
    {
        digits = juce::jlimit (1, 16, digits);
        char text[18] = { '0', 'x' };
        for (int i = 0; i < digits; ++i)
            text[2 + i] = "0123456789ABCDEF"[(value >> (4 * (digits - 1 - i))) & 0xf];
        writeRaw (fd, text, (size_t) digits + 2);
    }

    //==============================================================================
    // The module map, read with raw calls from /proc/self/maps.
    uintptr_t parseHex (const char*& p) noexcept
    {
        uintptr_t value = 0;
        for (;; ++p)
        {
            const char c = *p;
            if (c >= '0' && c <= '9')      value = value * 16 + (uintptr_t) (c - '0');
            else if (c >= 'a' && c <= 'f') value = value * 16 + (uintptr_t) (c - 'a' + 10);
            else                            return value;
        }
    }

    void addMapsLine (const char* line) noexcept
    {
        auto& r = reports;
        const char* p = line;
        const auto start = parseHex (p);
        if (*p++ != '-')
            return;
        const auto end = parseHex (p);

        while (*p == ' ') ++p;
        while (*p != ' ' && *p != 0) ++p;   // permissions
        while (*p == ' ') ++p;
        const auto fileOffset = parseHex (p);

        for (int field = 0; field < 2; ++field)   // device, inode
        {
            while (*p == ' ') ++p;
            while (*p != ' ' && *p != 0) ++p;
        }
        while (*p == ' ') ++p;

        if (*p != '/' || r.moduleCount >= maxModules)
            return;

        // Consecutive mappings of one file share the base of its first one.
        if (r.moduleCount > 0)
        {
            auto& last = r.modules[r.moduleCount - 1];
            const char* lastPath = r.modulePaths + last.pathOffset;
            size_t i = 0;
            while (lastPath[i] != 0 && lastPath[i] == p[i])
                ++i;

            if (lastPath[i] == 0 && p[i] == 0)
            {
                r.modules[r.moduleCount++] = { start, end, last.base, last.pathOffset };
                return;
            }
        }

        const auto length = textLength (p);
        if (r.modulePathsUsed + length + 1 > sizeof (r.modulePaths))
            return;

        copyText (r.modulePaths + r.modulePathsUsed, length + 1, p);
        r.modules[r.moduleCount++] = { start, end, start - fileOffset, r.modulePathsUsed };
        r.modulePathsUsed += length + 1;
    }

    // Reads the module map again, or copies it raw to fd when fd >= 0.
    void readModuleMap (int copyTo) noexcept
    {
        auto& r = reports;
        const int fd = ::open ("/proc/self/maps", O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return;

        if (copyTo < 0)
        {
            r.moduleCount = 0;
            r.modulePathsUsed = 0;
        }

        size_t lineLength = 0;

        for (;;)
        {
            const auto n = ::read (fd, r.mapsChunk, sizeof (r.mapsChunk));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;

            if (copyTo >= 0)
            {
                writeRaw (copyTo, r.mapsChunk, (size_t) n);
                continue;
            }

            for (ssize_t i = 0; i < n; ++i)
            {
                const char c = r.mapsChunk[i];
                if (c != '\n')
                {
                    if (lineLength + 1 < sizeof (r.mapsLine))
                        r.mapsLine[lineLength++] = c;
                    continue;
                }

                r.mapsLine[lineLength] = 0;
                lineLength = 0;
                addMapsLine (r.mapsLine);
            }
        }

        ::close (fd);
    }

    const ModuleRange* findModuleRange (uintptr_t address) noexcept
    {
        for (int i = 0; i < reports.moduleCount; ++i)
            if (address >= reports.modules[i].start && address < reports.modules[i].end)
                return reports.modules + i;

        return nullptr;
    }

    // The module's file name + "+" + offset, or "?" + the address.
    void writeAddress (int fd, uintptr_t address) noexcept
    {
        if (const auto* module = findModuleRange (address))
        {
            const char* path = reports.modulePaths + module->pathOffset;
            const char* name = path;
            for (const char* p = path; *p != 0; ++p)
                if (*p == '/')
                    name = p + 1;

            writeText (fd, name);
            writeText (fd, "+");
            writeHex (fd, address - module->base, 8);
            return;
        }

        writeText (fd, "?");
        writeHex (fd, address, 16);
    }

    //==============================================================================
    // Stacks, through libunwind's local unwinder.
    void captureStack (StackCapture& out, void* context, bool signalFrame) noexcept
    {
        out.count = 0;
       #if TONMARR_HAS_UNWIND
        unw_cursor_t cursor;
        auto* unwindContext = static_cast<unw_context_t*> (context);

        if ((signalFrame ? unw_init_local2 (&cursor, unwindContext, UNW_INIT_SIGNAL_FRAME)
                         : unw_init_local (&cursor, unwindContext)) < 0)
            return;

        int n = 0;
        do
        {
            unw_word_t ip = 0;
            if (unw_get_reg (&cursor, UNW_REG_IP, &ip) < 0 || ip == 0)
                break;

            out.frames[n] = (uintptr_t) ip;
            unw_word_t offset = 0;
            const auto result = unw_get_proc_name (&cursor, out.names[n], frameNameBytes, &offset);
            if (result != 0 && result != -UNW_ENOMEM)
                out.names[n][0] = 0;
            out.nameOffsets[n] = (uintptr_t) offset;
            ++n;
        }
        while (n < maxFrames && unw_step (&cursor) > 0);

        out.count = n;
       #else
        juce::ignoreUnused (context, signalFrame);
       #endif
    }

    void captureOwnStack (StackCapture& out) noexcept
    {
       #if TONMARR_HAS_UNWIND
        unw_context_t context;
        unw_getcontext (&context);
        captureStack (out, &context, false);
       #else
        out.count = 0;
       #endif
    }

    void onCaptureSignal (int, siginfo_t*, void*)
    {
        const int savedErrno = errno;
        captureOwnStack (reports.hangStack);
        ::sem_post (&reports.captureDone);
        errno = savedErrno;
    }

    void writeStack (int fd, const StackCapture& stack, bool withAbsoluteAddresses) noexcept
    {
        for (int i = 0; i < stack.count && i < maxFrames; ++i)
        {
            writeDecimal (fd, (uint64_t) i, 2);
            writeText (fd, "  ");
            writeAddress (fd, stack.frames[i]);

            if (withAbsoluteAddresses)
            {
                writeText (fd, "  ");
                writeHex (fd, stack.frames[i], 16);
            }

            if (stack.names[i][0] != 0)
            {
                writeText (fd, "  ");
                writeText (fd, stack.names[i]);
                writeText (fd, " + ");
                writeDecimal (fd, stack.nameOffsets[i], 1);
            }

            writeRaw (fd, "\r\n", 2);
        }
    }

    //==============================================================================
    // The local time without localtime_r (not async-signal-safe): the
    // watchdog keeps the offset to UTC up to date.
    struct CivilTime { unsigned year, month, day, hour, minute, second; };

    CivilTime localNow() noexcept
    {
        timespec now {};
        ::clock_gettime (CLOCK_REALTIME, &now);
        const long long local = (long long) now.tv_sec + reports.utcOffsetSeconds.load();

        long long days = local / 86400;
        long long secondsOfDay = local % 86400;
        if (secondsOfDay < 0) { secondsOfDay += 86400; --days; }

        // Days since 1970-01-01 to a civil date.
        days += 719468;
        const long long era = (days >= 0 ? days : days - 146096) / 146097;
        const auto dayOfEra = (unsigned) (days - era * 146097);
        const auto yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
        const auto dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
        const auto mp = (5 * dayOfYear + 2) / 153;
        const auto day = dayOfYear - (153 * mp + 2) / 5 + 1;
        const auto month = mp < 10 ? mp + 3 : mp - 9;
        const auto year = (unsigned) (yearOfEra + era * 400 + (month <= 2 ? 1 : 0));

        return { year, month, day, (unsigned) (secondsOfDay / 3600),
                 (unsigned) (secondsOfDay / 60 % 60), (unsigned) (secondsOfDay % 60) };
    }

    const char* exceptionName (uint32_t code) noexcept
    {
        switch (code)
        {
            case 0xC0000005u: return "Access violation";
            case 0xC0000006u: return "In-page error";
            case 0xC000001Du: return "Illegal instruction";
            case 0xC000008Cu: return "Array bounds exceeded";
            case 0xC0000094u: return "Integer divide by zero";
            case 0xC0000096u: return "Privileged instruction";
            case 0xC00000FDu: return "Stack overflow";
            case 0xC0000374u: return "Heap corruption";
            case 0xC0000409u: return "Stack buffer overrun / fail-fast";
            case 0xE06D7363u: return "Unhandled C++ exception";
            default:          return "Exception";
        }
    }

    uintptr_t instructionOf (const Diagnostics::Fault& fault) noexcept
    {
       #if defined (__x86_64__)
        if (fault.context != nullptr)
            return (uintptr_t) static_cast<ucontext_t*> (fault.context)->uc_mcontext.gregs[REG_RIP];
       #endif
        return fault.info != nullptr ? (uintptr_t) fault.info->si_addr : 0;
    }

    void writeRegisters (int fd, const Diagnostics::Fault& fault) noexcept
    {
       #if defined (__x86_64__)
        if (fault.context == nullptr)
            return;

        static const char* const names[] = { "R8", "R9", "R10", "R11", "R12", "R13", "R14", "R15",
                                             "RDI", "RSI", "RBP", "RBX", "RDX", "RAX", "RCX", "RSP",
                                             "RIP", "EFL", "CSGSFS", "ERR", "TRAPNO", "OLDMASK", "CR2" };
        const auto& gregs = static_cast<ucontext_t*> (fault.context)->uc_mcontext.gregs;

        writeLine (fd, "== REGISTERS ==");
        for (int i = 0; i < (int) (sizeof (names) / sizeof (names[0])) && i < NGREG; ++i)
        {
            writeText (fd, names[i]);
            writeText (fd, " ");
            writeHex (fd, (uint64_t) gregs[i], 16);
            writeRaw (fd, "\r\n", 2);
        }
        writeRaw (fd, "\r\n", 2);
       #else
        juce::ignoreUnused (fd, fault);
       #endif
    }

    void writeBuffer (int fd, const char* text) noexcept   { writeText (fd, text); }

    void setFilePath (const char* extension) noexcept
    {
        auto& r = reports;
        copyText (r.filePath, sizeof (r.filePath), r.folder);
        appendText (r.filePath, sizeof (r.filePath), "/");
        appendText (r.filePath, sizeof (r.filePath), r.baseName);
        appendText (r.filePath, sizeof (r.filePath), extension);
    }

    void writeDump (const Diagnostics::Fault* fault, uint32_t code, const StackCapture& stack, bool isHang) noexcept
    {
        setFilePath (".dmp");
        const int fd = openForWriting (reports.filePath);
        if (fd < 0)
            return;

        writeLine (fd, isHang ? "TONMARR HANG DUMP" : "TONMARR CRASH DUMP");

        if (fault != nullptr)
        {
            writeText (fd, "Signal: ");
            writeDecimal (fd, (uint64_t) fault->signalNumber, 1);
            writeText (fd, ", code ");
            writeHex (fd, code, 8);
            if (fault->info != nullptr)
            {
                writeText (fd, ", si_code ");
                writeDecimal (fd, (uint64_t) (unsigned) fault->info->si_code, 1);
                writeText (fd, ", address ");
                writeHex (fd, (uint64_t) (uintptr_t) fault->info->si_addr, 16);
            }
            writeRaw (fd, "\r\n", 2);
        }

        writeText (fd, "Process: ");
        writeDecimal (fd, (uint64_t) ::getpid(), 1);
        writeText (fd, ", thread: ");
        writeDecimal (fd, (uint64_t) (isHang ? reports.messageThreadId : currentThreadId()), 1);
        writeRaw (fd, "\r\n\r\n", 4);

        if (fault != nullptr)
            writeRegisters (fd, *fault);

        writeLine (fd, "== STACK (module+offset, address, function) ==");
        writeStack (fd, stack, true);
        writeRaw (fd, "\r\n", 2);

        writeLine (fd, "== MODULES (/proc/self/maps) ==");
        readModuleMap (fd);
        ::close (fd);
    }

    void writeReportText (const Diagnostics::Fault* fault, const char* message, uint32_t code,
                          const StackCapture& stack, bool isHang, const CivilTime& time) noexcept
    {
        auto& s = state();
        setFilePath (".txt");
        const int fd = openForWriting (reports.filePath);
        if (fd < 0)
            return;

        writeLine (fd, isHang ? "TONMARR HANG REPORT" : "TONMARR CRASH REPORT");

        writeText (fd, "Time: ");
        writeDecimal (fd, time.year, 1);   writeText (fd, "-");
        writeDecimal (fd, time.month, 2);  writeText (fd, "-");
        writeDecimal (fd, time.day, 2);    writeText (fd, " ");
        writeDecimal (fd, time.hour, 2);   writeText (fd, ":");
        writeDecimal (fd, time.minute, 2); writeText (fd, ":");
        writeDecimal (fd, time.second, 2); writeRaw (fd, "\r\n", 2);

        if (fault != nullptr)
        {
            writeText (fd, "What happened: ");
            writeText (fd, exceptionName (code));
            writeText (fd, " (");
            writeHex (fd, code, 8);
            writeLine (fd, ")");

            writeText (fd, "Where: ");
            writeAddress (fd, instructionOf (*fault));
            writeRaw (fd, "\r\n", 2);

            if (code == 0xC0000005u && fault->info != nullptr)
            {
                const char* access = "Reading ";
               #if defined (__x86_64__)
                if (fault->context != nullptr)
                {
                    const auto error = static_cast<ucontext_t*> (fault->context)->uc_mcontext.gregs[REG_ERR];
                    if ((error & 0x10) != 0)      access = "Executing ";
                    else if ((error & 0x2) != 0)  access = "Writing ";
                }
               #endif
                writeText (fd, access);
                writeHex (fd, (uint64_t) (uintptr_t) fault->info->si_addr, 16);
                writeRaw (fd, "\r\n", 2);
            }
        }
        else if (isHang)
        {
            writeText (fd, "What happened: the app stopped responding (UI thread busy for ");
            writeDecimal (fd, (uint64_t) (unsigned) reports.hangSeconds, 1);
            writeLine (fd, " seconds)");
        }
        else
        {
            writeText (fd, "What happened: ");
            writeLine (fd, message != nullptr ? message : "Unknown failure");
        }

        writeText (fd, "Thread: ");
        if (isHang)
        {
            writeDecimal (fd, (uint64_t) reports.messageThreadId, 1);
            writeLine (fd, " (UI thread)");
        }
        else
        {
            const auto thread = currentThreadId();
            writeDecimal (fd, (uint64_t) thread, 1);
            writeLine (fd, thread == reports.messageThreadId ? " (UI thread)" : "");
        }

        const char* activity = s.activity.buffers[s.activity.flags.load() & currentBufferBit];
        writeText (fd, "Doing: ");
        writeLine (fd, activity[0] != 0 ? activity : "idle");
        writeRaw (fd, "\r\n", 2);

        writeLine (fd, "== STACK (module+offset; resolve with the build's debug symbols) ==");
        writeStack (fd, stack, false);
        writeRaw (fd, "\r\n", 2);

        writeBuffer (fd, s.context.buffers[s.context.flags.load() & currentBufferBit]);

        writeLine (fd, "== LAST ACTIONS ==");
        const auto count = s.lineCounter.load();
        for (uint32_t k = count > (uint32_t) Diagnostics::ringSize ? count - Diagnostics::ringSize : 0; k < count; ++k)
            writeLine (fd, s.ring[k % Diagnostics::ringSize]);
        writeRaw (fd, "\r\n", 2);

        ::close (fd);
    }

    //==============================================================================
    // Runtime failures.
    void onAbort (int signalNumber, siginfo_t*, void*)
    {
        Diagnostics::writeFailureReport (nullptr, "abort() was called");

        struct sigaction fallback {};
        fallback.sa_handler = SIG_DFL;
        sigemptyset (&fallback.sa_mask);
        ::sigaction (signalNumber, &fallback, nullptr);
        ::raise (signalNumber);
    }

    [[noreturn]] void onTerminate()
    {
        Diagnostics::writeFailureReport (nullptr, "std::terminate (unhandled C++ exception)");
        std::abort();
    }

    void installReportHandlers()
    {
        auto& r = reports;

        // The message thread is whoever starts the diagnostics.
        r.messageThread = ::pthread_self();
        r.messageThreadId = currentThreadId();
        r.messageThreadKnown = true;

        if (! r.captureReady)
            r.captureReady = ::sem_init (&r.captureDone, 0, 0) == 0;

        struct sigaction capture {};
        capture.sa_sigaction = onCaptureSignal;
        capture.sa_flags = SA_SIGINFO | SA_RESTART | SA_ONSTACK;
        sigemptyset (&capture.sa_mask);
        ::sigaction (captureSignal(), &capture, nullptr);

        struct sigaction abortAction {};
        abortAction.sa_sigaction = onAbort;
        abortAction.sa_flags = SA_SIGINFO | SA_ONSTACK;
        sigemptyset (&abortAction.sa_mask);
        ::sigaction (SIGABRT, &abortAction, nullptr);

        std::set_terminate (onTerminate);
    }

    void startWatchdog()
    {
        stopWatchdog();

        if (juce::MessageManager::getInstanceWithoutCreating() == nullptr)
            return;

        watchdog = std::make_unique<Watchdog>();
        liveWatchdog.store (watchdog.get());
    }

    void beatWatchdog() noexcept
    {
        if (auto* w = liveWatchdog.load())
            w->beat();
    }

    void stopWatchdog()
    {
        liveWatchdog.store (nullptr);
        watchdog.reset();
    }

    juce::File reportsFolderFor (const juce::File& logsFolder)
    {
        return logsFolder.getSiblingFile ("Crash Reports");
    }

    // Called from startIn before anything can write a new pending name.
    void prepareReports (const juce::File& logsFolder)
    {
        auto& r = reports;
        const auto folder = reportsFolderFor (logsFolder);
        folder.createDirectory();

        const auto folderPath = folder.getFullPathName();
        const auto pendingPath = folder.getChildFile ("pending.txt").getFullPathName();

        if ((size_t) pendingPath.getNumBytesAsUTF8() + 64 < reportPathBytes)
        {
            copyText (r.folder, sizeof (r.folder), folderPath.toRawUTF8());
            copyText (r.pendingPath, sizeof (r.pendingPath), pendingPath.toRawUTF8());
        }
        else
        {
            r.folder[0] = 0;
            r.pendingPath[0] = 0;
        }

        pendingNameAtStart = folder.getChildFile ("pending.txt").existsAsFile()
                               ? folder.getChildFile ("pending.txt").loadFileAsString().trim()
                               : juce::String();

        r.inProgress.store (false);
        Diagnostics::refreshTimeOffset();
        readModuleMap (-1);
        installReportHandlers();
    }
}

namespace Diagnostics
{
void refreshTimeOffset()
{
    const auto now = ::time (nullptr);
    tm local {};
    if (::localtime_r (&now, &local) != nullptr)
        reports.utcOffsetSeconds.store (local.tm_gmtoff);
}

void setHangFacts (bool hung, int secondsWithoutBeat)
{
    reports.hangSeconds = secondsWithoutBeat;
    reports.hung = hung;

    if (! hung)
        reports.hangStack.count = -1;
}

void captureMessageThreadStack()
{
    auto& r = reports;
    r.hangStack.count = 0;

    if (! r.messageThreadKnown || ! r.captureReady)
        return;

    while (::sem_trywait (&r.captureDone) == 0) {}

    // Libraries loaded since the start show up in the stack too.
    readModuleMap (-1);

    if (::pthread_kill (r.messageThread, captureSignal()) != 0)
        return;

    timespec deadline {};
    ::clock_gettime (CLOCK_REALTIME, &deadline);
    deadline.tv_sec += 1;

    while (::sem_timedwait (&r.captureDone, &deadline) != 0)
    {
        if (errno != EINTR)
        {
            r.hangStack.count = 0;
            return;
        }
    }
}

const char* findModulePath (uintptr_t address, bool rereadMap) noexcept
{
    if (rereadMap)
        readModuleMap (-1);

    const auto* module = findModuleRange (address);
    return module != nullptr ? reports.modulePaths + module->pathOffset : "";
}

void forgetPendingReport()
{
    if (reports.pendingPath[0] != 0)
        ::unlink (reports.pendingPath);
}

void writeFailureReport (const Fault* fault, const char* message)
{
    auto& r = reports;
    if (r.folder[0] == 0 || r.inProgress.exchange (true))
        return;

    auto& s = state();
    const bool isHang = fault == nullptr && message == nullptr && r.hung;

    // Plug-ins loaded since the last look are in the map now.
    if (! isHang)
        readModuleMap (-1);
    const auto freezeBit = isHang ? reportFrozenBit : crashFrozenBit;
    s.activity.flags.fetch_or (freezeBit);
    s.context.flags.fetch_or (freezeBit);

    const auto time = localNow();
    copyText (r.baseName, sizeof (r.baseName), isHang ? "Tonmarr-hang-" : "Tonmarr-crash-");
    appendNumber (r.baseName, sizeof (r.baseName), time.year, 4);   appendText (r.baseName, sizeof (r.baseName), "-");
    appendNumber (r.baseName, sizeof (r.baseName), time.month, 2);  appendText (r.baseName, sizeof (r.baseName), "-");
    appendNumber (r.baseName, sizeof (r.baseName), time.day, 2);    appendText (r.baseName, sizeof (r.baseName), "-");
    appendNumber (r.baseName, sizeof (r.baseName), time.hour, 2);
    appendNumber (r.baseName, sizeof (r.baseName), time.minute, 2);
    appendNumber (r.baseName, sizeof (r.baseName), time.second, 2);

    uint32_t code = 0;
    const StackCapture* stack = &r.crashStack;

    if (fault != nullptr)
    {
        code = LaunchGuard::exceptionCodeForFault (fault->signalNumber, fault->info, fault->context);
        if (fault->context != nullptr)
            captureStack (r.crashStack, fault->context, true);
        else
            captureOwnStack (r.crashStack);
    }
    else if (isHang)
    {
        stack = &r.hangStack;
    }
    else
    {
        copyText (r.message, sizeof (r.message), message != nullptr ? message : "Unknown failure");
        captureOwnStack (r.crashStack);
    }

    writeDump (fault, code, *stack, isHang);
    writeReportText (fault, fault == nullptr && ! isHang ? r.message : nullptr, code, *stack, isHang, time);

    const int fd = openForWriting (r.pendingPath);
    if (fd >= 0)
    {
        writeText (fd, r.baseName);
        ::close (fd);
    }

    if (isHang)
    {
        s.activity.flags.fetch_and (~reportFrozenBit);
        s.context.flags.fetch_and (~reportFrozenBit);
        r.inProgress.store (false);
    }
}

//==============================================================================
juce::File getReportsFolder()
{
    return reportsFolderFor (getLogsFolder());
}

bool isReportName (const juce::String& name)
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

juce::File takePendingCrashReport()
{
    const auto folder = getReportsFolder();
    const auto pending = folder.getChildFile ("pending.txt");

    if (! pending.existsAsFile())
        return {};

    const auto name = pending.loadFileAsString().trim();

    // Written by this run: a hang still going on or just reported.
    if (name != pendingNameAtStart)
        return {};

    pendingNameAtStart = {};
    pending.deleteFile();

    // Only a name of ours, so the text can never lead outside the folder.
    if (! isReportName (name))
        return {};

    const auto report = folder.getChildFile (name + ".txt");
    if (! report.existsAsFile())
        return {};

    report.appendText ("== LOG (session that crashed, last lines) ==\r\n"
                       + readLogTail (getPreviousLogFile()) + "\r\n", false, false, "\r\n");

    log ("The previous session crashed; report saved as " + report.getFileName());
    return report;
}

juce::File writeDiagnosticReport()
{
    auto& s = state();
    s.activity.flags.fetch_or (reportFrozenBit);
    s.context.flags.fetch_or (reportFrozenBit);
    const auto activity = getActivity();
    const auto context = getContextText();
    s.activity.flags.fetch_and (~reportFrozenBit);
    s.context.flags.fetch_and (~reportFrozenBit);

    juce::String text;
    text << "TONMARR DIAGNOSTIC REPORT\r\nTime: " << nowAs ("%Y-%m-%d %H:%M:%S") << "\r\n"
         << "Doing: " << (activity.isNotEmpty() ? activity : juce::String ("idle")) << "\r\n\r\n"
         << context
         << "== LAST ACTIONS ==\r\n";

    for (const auto& line : getLastLines())
        text << line << "\r\n";

    text << "\r\n== LOG (this session, last lines) ==\r\n" << readLogTail (getLogFile()) << "\r\n";

    const auto folder = getReportsFolder();
    folder.createDirectory();
    const auto file = folder.getNonexistentChildFile ("Tonmarr-diagnostic-" + nowAs ("%Y-%m-%d-%H%M%S"), ".txt", false);
    file.replaceWithText (text, false, false, "\r\n");

    log ("Diagnostic report saved as " + file.getFileName());
    return file;
}

juce::String makeReportSummary (const juce::File& report)
{
    juce::StringArray lines;
    report.readLines (lines);

    juce::String summary;
    for (const auto& line : lines)
    {
        if (line.startsWith ("== STACK") || summary.length() > 900)
            break;
        summary << line << "\n";
    }

    return summary;
}

juce::String escapeMailParameter (const juce::String& text)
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

juce::String makeMailLink (const juce::File& report)
{
    const auto dump = report.withFileExtension ("dmp");
    const auto attachments = dump.existsAsFile() ? report.getFileName() + " and " + dump.getFileName()
                                                 : report.getFileName();

    const auto body = "What I was doing when it happened:\n\n\n\nPlease attach from the folder that opened: "
                    + attachments + "\n\n---- Summary ----\n" + makeReportSummary (report);
    const auto subject = "Tonmarr report " + report.getFileNameWithoutExtension();

    return juce::String ("mailto:") + supportAddress + "?subject=" + escapeMailParameter (subject)
         + "&body=" + escapeMailParameter (body);
}

juce::String emailReport (const juce::File& report)
{
    Launcher::reveal (report);
    return Launcher::openMail (makeMailLink (report));
}

void pruneReports()
{
    const auto folder = getReportsFolder();
    const auto pendingFile = folder.getChildFile ("pending.txt");
    const auto pending = pendingFile.existsAsFile() ? pendingFile.loadFileAsString().trim() : juce::String();

    auto reportsFound = folder.findChildFiles (juce::File::findFiles, false, "Tonmarr-*.txt");
    std::sort (reportsFound.begin(), reportsFound.end(), [] (const juce::File& a, const juce::File& b)
    {
        return a.getLastModificationTime() > b.getLastModificationTime();
    });

    for (int i = maxReportsKept; i < reportsFound.size(); ++i)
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

    const auto oldestKept = reportsFound[juce::jmin (maxReportsKept, reportsFound.size()) - 1].getLastModificationTime();

    for (const auto& dump : folder.findChildFiles (juce::File::findFiles, false, "Tonmarr-*.dmp"))
        if (! dump.withFileExtension ("txt").existsAsFile()
            && dump.getFileNameWithoutExtension() != pending
            && dump.getLastModificationTime() < oldestKept)
            dump.deleteFile();
}
}

// The runtime calls this for a pure virtual call; its own version would only
// reach std::terminate and the report would name the wrong failure.
extern "C" [[noreturn]] void __cxa_pure_virtual()
{
    Diagnostics::writeFailureReport (nullptr, "Pure virtual function call");
    std::abort();
}
