/*
 * Keeps small marker files in the data root, whose presence or content tells the next start how
 * the last run went. beginLaunch counts up until clearLaunchPending removes its file, and
 * decideSafeMode turns that count into a safe-mode reason. installCrashMarker prepares a path and
 * sets crashFilter for the fatal signals; the filter writes module and code, then asks for the
 * full failure report. At a later start takeCrashMarker reads the marker back, and isCrashInPlugin
 * can match the module against a plug-in.
 */
#include "app/LaunchGuard.h"
#include "app/Diagnostics.h"
#include "app/ProfileStore.h"
#include "platform/FaultGuard.h"
#include "platform/SafeFile.h"

#include <cstring>
#include <fcntl.h>
#include <limits.h>
#include <limits>
#include <signal.h>
#include <stdlib.h>
#include <ucontext.h>
#include <unistd.h>

namespace
{
    int safeModeReason = LaunchGuard::noSafeMode;

    juce::File dataRootFile (const char* name)
    {
        return ProfileStore::getDataRoot().getChildFile (name);
    }

    // Everything the crash filter touches is here, set up in advance.
    constexpr size_t markerPathBytes = PATH_MAX;
    constexpr size_t moduleBytes = 3120;
    // Room for the longest marker: 7 characters of "module=", 3119 of path, 9 up to "0x", 8 digits
    // and the line end make 3145, plus the terminator.
    constexpr size_t markerTextBytes = 3184;
    // SIGABRT is not in the list, as FailureReporter installs its own handler for it.
    constexpr int fatalSignals[] = { SIGSEGV, SIGBUS, SIGILL, SIGFPE };

    // Static buffers, because the handler must not allocate and may be running on a small
    // alternate stack.
    char markerPath[markerPathBytes] = {};
    char moduleBuffer[moduleBytes] = {};
    char markerText[markerTextBytes] = {};
    struct sigaction previousActions[sizeof (fatalSignals) / sizeof (fatalSignals[0])] {};

    struct TextBuilder
    {
        char* data;
        size_t capacity, length = 0;

        // Cuts text that does not fit and always leaves room for the terminator, so the capacity
        // must be at least 1.
        void append (const char* text) noexcept
        {
            while (*text != 0 && length + 1 < capacity)
                data[length++] = *text++;
            data[length] = 0;
        }
    };

    // Finds the file mapped at the address with raw reads only.
    void findModule (uintptr_t address) noexcept
    {
        moduleBuffer[0] = 0;
        TextBuilder module { moduleBuffer, sizeof (moduleBuffer) };
        module.append (Diagnostics::findModulePath (address, true));
    }

    uintptr_t faultingInstruction (siginfo_t* info, void* context) noexcept
    {
       #if defined (__x86_64__)
        if (context != nullptr)
            return (uintptr_t) static_cast<ucontext_t*> (context)->uc_mcontext.gregs[REG_RIP];
       #elif defined (__aarch64__)
        if (context != nullptr)
            return (uintptr_t) static_cast<ucontext_t*> (context)->uc_mcontext.pc;
       #endif
        return info != nullptr ? (uintptr_t) info->si_addr : 0;
    }

    void crashFilter (int signalNumber, siginfo_t* info, void* context)
    {
        // A fault inside a guarded plug-in call is the guard's, not a crash.
        FaultGuard::returnToGuardIfInside (signalNumber);

        if (markerPath[0] != 0)
        {
            findModule (faultingInstruction (info, context));

            char code[9] = {};
            const auto value = LaunchGuard::exceptionCodeForFault (signalNumber, info, context);
            // Formats by hand, as printf is not async-signal-safe. The highest digit comes first:
            // 0xC0000005 shifted by 28 gives 12, "C", and the last step shifts by 0 and gives "5".
            for (int i = 0; i < 8; ++i)
                code[i] = "0123456789ABCDEF"[(value >> (28 - 4 * i)) & 0xf];

            TextBuilder text { markerText, sizeof (markerText) };
            text.append ("module=");
            text.append (moduleBuffer);
            text.append ("\r\ncode=0x");
            text.append (code);
            text.append ("\r\n");

            const int fd = ::open (markerPath, O_CREAT | O_TRUNC | O_WRONLY | O_CLOEXEC, 0600);
            if (fd >= 0)
            {
                size_t written = 0;
                // write may take only part of the text, so the loop goes on from where it stopped.
                // An error ends it and leaves a shorter marker.
                while (written < text.length)
                {
                    const auto n = ::write (fd, markerText + written, text.length - written);
                    if (n <= 0)
                        break;
                    written += (size_t) n;
                }
                ::close (fd);

                // Follows the closed marker, so that a second failure during the longer report
                // still leaves module and code on disk.
                const Diagnostics::Fault fault { signalNumber, info, context };
                Diagnostics::writeFailureReport (&fault, nullptr);
            }
        }

        // End the process with the signal's own default action.
        struct sigaction fallback {};
        // The signal is blocked while its handler runs, so the one raised below waits until the
        // handler returns and then ends the process.
        fallback.sa_handler = SIG_DFL;
        sigemptyset (&fallback.sa_mask);
        ::sigaction (signalNumber, &fallback, nullptr);
        ::raise (signalNumber);
    }

    // The integer at the start of the text, as "12abc" reads 12; text that
    // does not start with one reads 0. Saturates rather than overflows.
    int leadingInteger (const juce::String& text)
    {
        auto p = text.getCharPointer();
        const bool negative = *p == '-';

        if (negative || *p == '+')
            ++p;

        // One below the int maximum, so that beginLaunch can add 1 without overflow.
        constexpr juce::int64 limit = std::numeric_limits<int>::max() - 1;
        juce::int64 value = 0;

        for (; *p >= '0' && *p <= '9'; ++p)
            value = juce::jmin (limit, value * 10 + (*p - '0'));

        return (int) (negative ? -value : value);
    }

    // Resolves symbolic links. realpath fails for a path that does not exist, and the file then
    // comes back unchanged.
    juce::File canonical (const juce::File& file)
    {
        char resolved[PATH_MAX];
        if (::realpath (file.getFullPathName().toRawUTF8(), resolved) != nullptr)
            return juce::File (juce::CharPointer_UTF8 (resolved));
        return file;
    }
}

namespace LaunchGuard
{
// The first start finds no marker, writes 0 and returns 0. If that run never clears it, the next
// start returns 1 and the one after 2, which is enough for safe mode. Unreadable or negative text
// counts as 0 before the 1 is added.
int beginLaunch()
{
    const auto marker = dataRootFile ("launch.pending");
    int count = 0;

    if (marker.existsAsFile())
    {
        const auto text = SafeFile::readMarker (marker);
        count = juce::jmax (leadingInteger (text.trim()), 0) + 1;
    }

    SafeFile::writeMarker (marker, juce::String (count));
    return count;
}

void clearLaunchPending()
{
    dataRootFile ("launch.pending").deleteFile();
}

void setSafeModeReason (int reason)   { safeModeReason = reason; }
int getSafeModeReason()               { return safeModeReason; }

int decideSafeMode (bool shiftHeld, const juce::String& commandLine, int launchCount)
{
    // Tested first, so a request is the reason given even when launches have failed too.
    if (shiftHeld || commandLine.trim() == "--safe-mode")
        return safeModeRequested;

    return launchCount >= 2 ? safeModeAfterFailedLaunches : noSafeMode;
}

// Only the existence of the file counts, not its text. Still being there at a start means the
// earlier restore never reached endSessionRestore.
void beginSessionRestore()
{
    SafeFile::writeMarker (dataRootFile ("session_restore.pending"),
                                      "Last-session restore in progress.");
}

void endSessionRestore()
{
    dataRootFile ("session_restore.pending").deleteFile();
}

bool isSessionRestorePending()
{
    return dataRootFile ("session_restore.pending").existsAsFile();
}

void installCrashMarker()
{
    const auto path = dataRootFile ("crash_report.txt").getFullPathName();
    // The byte count leaves out the terminator, so an equal length is already too long for the
    // strcpy below. markerPath then stays empty and no handler is installed.
    if ((size_t) path.getNumBytesAsUTF8() >= markerPathBytes)
        return;

    std::strcpy (markerPath, path.toRawUTF8());

    // The handler must run even when the fault is a stack overflow.
    FaultGuard::prepareThread();

    for (size_t i = 0; i < sizeof (fatalSignals) / sizeof (fatalSignals[0]); ++i)
    {
        struct sigaction action {};
        action.sa_sigaction = crashFilter;
        action.sa_flags = SA_SIGINFO | SA_ONSTACK;
        sigemptyset (&action.sa_mask);
        ::sigaction (fatalSignals[i], &action, &previousActions[i]);
    }
}

// Without a marker the two strings stay as the caller passed them; otherwise a missing line leaves
// its string empty.
bool takeCrashMarker (juce::String& module, juce::String& code)
{
    const auto marker = dataRootFile ("crash_report.txt");
    if (! marker.existsAsFile())
        return false;

    module.clear();
    code.clear();

    juce::StringArray lines;
    marker.readLines (lines);

    for (const auto& line : lines)
    {
        if (line.startsWith ("module="))
            module = line.fromFirstOccurrenceOf ("=", false, false).trim();
        else if (line.startsWith ("code="))
            code = line.fromFirstOccurrenceOf ("=", false, false).trim();
    }

    const auto last = marker.getSiblingFile ("last_crash.txt");
    last.deleteFile();

    // If the move fails the marker is deleted, or the same crash would be found again at the next
    // start.
    if (! marker.moveFileTo (last))
        marker.deleteFile();

    return true;
}

// Compares the paths as given, then with links resolved, so a plug-in reached through a linked
// folder still matches. Relative paths and identifiers that are not paths never match.
bool isCrashInPlugin (const juce::String& modulePath, const juce::PluginDescription& plugin)
{
    const auto& pluginPath = plugin.fileOrIdentifier;

    if (modulePath.isEmpty() || pluginPath.isEmpty()
        || ! juce::File::isAbsolutePath (modulePath) || ! juce::File::isAbsolutePath (pluginPath))
        return false;

    // Compared path component by path component: "Amp.vst3x" is not inside "Amp.vst3".
    for (const auto& [module, bundle] : { std::pair { juce::File (modulePath), juce::File (pluginPath) },
                                          std::pair { canonical (juce::File (modulePath)), canonical (juce::File (pluginPath)) } })
        if (module == bundle || module.isAChildOf (bundle))
            return true;

    return false;
}

uint32_t exceptionCodeForSignal (int signalNumber, int signalCode)
{
    switch (signalNumber)
    {
        case SIGSEGV: return 0xC0000005u;
        case SIGBUS:  return 0xC0000006u;
        case SIGILL:  return 0xC000001Du;
        // Only an integer division has a code of its own; other arithmetic faults keep the signal
        // number.
        case SIGFPE:  return signalCode == FPE_INTDIV ? 0xC0000094u : (uint32_t) signalNumber;
        default:      return (uint32_t) signalNumber;
    }
}

uint32_t exceptionCodeForFault (int signalNumber, const siginfo_t* info, const void* context)
{
   #if defined (__x86_64__)
    if (signalNumber == SIGSEGV && info != nullptr && context != nullptr)
    {
        // The guard area sits right below the stack the thread ran out of.
        const auto stackPointer = (uintptr_t) static_cast<const ucontext_t*> (context)->uc_mcontext.gregs[REG_RSP];
        const auto address = (uintptr_t) info->si_addr;

        // Accepts addresses from 64 KB below the stack pointer to 256 bytes above it: 0x10000 to
        // 0x20100 for a pointer of 0x20000. Adding to the address instead of subtracting from the
        // pointer avoids wrapping below zero.
        if (address <= stackPointer + 256 && address + 64 * 1024 >= stackPointer)
            return 0xC00000FDu;
    }
   #endif

    return exceptionCodeForSignal (signalNumber, info != nullptr ? info->si_code : 0);
}
}
