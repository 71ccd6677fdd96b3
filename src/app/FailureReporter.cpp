/*
 * Writes a .dmp and a .txt for a crash, a runtime failure or a hang, then leaves their common name
 * in pending.txt. prepare has to run first, on the message thread, because it fills the paths, the
 * UTC offset and the module map that the failure path only reads. writeReport picks the kind of
 * report from its arguments and the hung flag, gathers time, code and stack once, and passes them
 * to writeDump and writeReportText. A hang report also needs captureMessageThreadStack and
 * setHangFacts to have run before it. inProgress admits one report at a time.
 */
#include "app/FailureReporter.h"
#include "app/AppLog.h"
#include "app/LaunchGuard.h"
#include "app/RawText.h"
#include "app/ReportContext.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <exception>
#include <sys/syscall.h>
#include <ucontext.h>
#include <unistd.h>

// A signal handler receives no object pointer, so onCaptureSignal reaches hangStack and
// captureDone through this one instance.
FailureReporter FailureReporter::shared;

namespace
{
    using Text = LockFreeText<ReportContext::contextBytes>;

    // A function rather than a constant, because SIGRTMIN is looked up at run time with glibc.
    // installHandlers and captureMessageThreadStack must agree on the number.
    int captureSignal() noexcept   { return SIGRTMIN + 3; }

    // The kernel's thread number, which is what /proc and debuggers show, unlike the opaque
    // pthread_t.
    pid_t currentThreadId() noexcept   { return (pid_t) ::syscall (SYS_gettid); }

    // Names Windows-style exception codes, which LaunchGuard derives from the signal. A code
    // without a case reads "Exception": a SIGFPE that is not an integer division arrives as the
    // bare signal number 8 and ends up there.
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

    // The saved RIP is the instruction that faulted. Without it si_addr has to do, which for a bad
    // memory access is the address touched and not the code that touched it.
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

        // The order must match the REG_ indices of gregs on x86-64 Linux, since the loop pairs
        // names[i] with gregs[i]: index 16 is both "RIP" and REG_RIP. The NGREG test keeps the
        // loop inside gregs.
        static const char* const names[] = { "R8", "R9", "R10", "R11", "R12", "R13", "R14", "R15",
                                             "RDI", "RSI", "RBP", "RBX", "RDX", "RAX", "RCX", "RSP",
                                             "RIP", "EFL", "CSGSFS", "ERR", "TRAPNO", "OLDMASK", "CR2" };
        const auto& gregs = static_cast<ucontext_t*> (fault.context)->uc_mcontext.gregs;

        RawText::writeLine (fd, "== REGISTERS ==");
        for (int i = 0; i < (int) (sizeof (names) / sizeof (names[0])) && i < NGREG; ++i)
        {
            RawText::writeText (fd, names[i]);
            RawText::writeText (fd, " ");
            RawText::writeHex (fd, (uint64_t) gregs[i], 16);
            RawText::writeNewLine (fd);
        }
        RawText::writeNewLine (fd);
       #else
        juce::ignoreUnused (fd, fault);
       #endif
    }

    //==============================================================================
    // Runtime failures.
    void onAbort (int signalNumber, siginfo_t*, void*)
    {
        Diagnostics::writeFailureReport (nullptr, "abort() was called");

        // Without the default action back in place, the raised signal would come to this handler
        // again instead of ending the process.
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
}

//==============================================================================
// The local time without localtime_r (not async-signal-safe): the
// watchdog keeps the offset to UTC up to date.
FailureReporter::CivilTime FailureReporter::localNow() const noexcept
{
    timespec now {};
    ::clock_gettime (CLOCK_REALTIME, &now);
    // The offset is added before the split into days, so that the date rolls over at local
    // midnight.
    const long long local = (long long) now.tv_sec + utcOffsetSeconds.load();

    long long days = local / 86400;
    long long secondsOfDay = local % 86400;
    // Division truncates towards zero, so a time before 1970 leaves a negative remainder. For
    // -3600 this turns day 0, second -3600 into day -1, second 82800, which is 23:00 on the day
    // before.
    if (secondsOfDay < 0) { secondsOfDay += 86400; --days; }

    // Days since 1970-01-01 to a civil date.
    days += 719468;
    // Years are counted from 1 March here, which puts the leap day at the end of the year, and 400
    // such years always have 146097 days. Day 0 becomes 719468, which is era 4 and day 135080 of
    // it. The adjustment for negative days rounds the era down.
    const long long era = (days >= 0 ? days : days - 146096) / 146097;
    const auto dayOfEra = (unsigned) (days - era * 146097);
    // Takes the leap days out before dividing by 365. For day 135080 that is (135080 - 92 + 3 - 0)
    // / 365 = 369, and dayOfYear below comes to 306.
    const auto yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const auto dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    // Month number counted from March as 0; five months from March on span 153 days. Day 306 gives
    // 1532 / 153 = 10, then day 1 and month 10 - 9 = 1, January.
    const auto mp = (5 * dayOfYear + 2) / 153;
    const auto day = dayOfYear - (153 * mp + 2) / 5 + 1;
    const auto month = mp < 10 ? mp + 3 : mp - 9;
    // January and February belong to the March-based year before, hence the extra 1: 369 + 4 * 400
    // + 1 = 1970.
    const auto year = (unsigned) (yearOfEra + era * 400 + (month <= 2 ? 1 : 0));

    return { year, month, day, (unsigned) (secondsOfDay / 3600),
             (unsigned) (secondsOfDay / 60 % 60), (unsigned) (secondsOfDay % 60) };
}

// Builds the path in the shared filePath buffer, so the .txt path replaces the .dmp path. baseName
// must be set already. The 64 bytes beyond pathBytes hold the slash, a name of at most 31
// characters with a four-digit year, and the extension.
void FailureReporter::setFilePath (const char* extension) noexcept
{
    RawText::copy (filePath, sizeof (filePath), folder);
    RawText::append (filePath, sizeof (filePath), "/");
    RawText::append (filePath, sizeof (filePath), baseName);
    RawText::append (filePath, sizeof (filePath), extension);
}

void FailureReporter::writeDump (const Diagnostics::Fault* fault, uint32_t code, const StackCapture& stack, bool isHang) noexcept
{
    setFilePath (".dmp");
    const int fd = RawText::openForWriting (filePath);
    // Gives up on the dump alone; writeReport still goes on to the text report.
    if (fd < 0)
        return;

    RawText::writeLine (fd, isHang ? "TONMARR HANG DUMP" : "TONMARR CRASH DUMP");

    if (fault != nullptr)
    {
        RawText::writeText (fd, "Signal: ");
        RawText::writeDecimal (fd, (uint64_t) fault->signalNumber, 1);
        RawText::writeText (fd, ", code ");
        RawText::writeHex (fd, code, 8);
        if (fault->info != nullptr)
        {
            RawText::writeText (fd, ", si_code ");
            RawText::writeDecimal (fd, (uint64_t) (unsigned) fault->info->si_code, 1);
            RawText::writeText (fd, ", address ");
            RawText::writeHex (fd, (uint64_t) (uintptr_t) fault->info->si_addr, 16);
        }
        RawText::writeNewLine (fd);
    }

    RawText::writeText (fd, "Process: ");
    RawText::writeDecimal (fd, (uint64_t) ::getpid(), 1);
    RawText::writeText (fd, ", thread: ");
    // A hang is reported from a thread other than the stuck one, so the caller's own id would name
    // the wrong thread.
    RawText::writeDecimal (fd, (uint64_t) (isHang ? messageThreadId : currentThreadId()), 1);
    RawText::write (fd, "\r\n\r\n", 4);

    if (fault != nullptr)
        writeRegisters (fd, *fault);

    RawText::writeLine (fd, "== STACK (module+offset, address, function) ==");
    // The last argument is true here and false in the text report; the two headings tell the
    // formats apart.
    stack.write (fd, modules, true);
    RawText::writeNewLine (fd);

    RawText::writeLine (fd, "== MODULES (/proc/self/maps) ==");
    // The whole map goes into the dump, so that addresses in it can still be matched to files
    // after the process is gone.
    modules.copyTo (fd);
    ::close (fd);
}

void FailureReporter::writeReportText (const Diagnostics::Fault* fault, const char* failure, uint32_t code,
                                       const StackCapture& stack, bool isHang, const CivilTime& time) noexcept
{
    setFilePath (".txt");
    const int fd = RawText::openForWriting (filePath);
    if (fd < 0)
        return;

    RawText::writeLine (fd, isHang ? "TONMARR HANG REPORT" : "TONMARR CRASH REPORT");

    RawText::writeText (fd, "Time: ");
    RawText::writeDecimal (fd, time.year, 1);   RawText::writeText (fd, "-");
    RawText::writeDecimal (fd, time.month, 2);  RawText::writeText (fd, "-");
    RawText::writeDecimal (fd, time.day, 2);    RawText::writeText (fd, " ");
    RawText::writeDecimal (fd, time.hour, 2);   RawText::writeText (fd, ":");
    RawText::writeDecimal (fd, time.minute, 2); RawText::writeText (fd, ":");
    RawText::writeDecimal (fd, time.second, 2); RawText::writeNewLine (fd);

    if (fault != nullptr)
    {
        RawText::writeText (fd, "What happened: ");
        RawText::writeText (fd, exceptionName (code));
        RawText::writeText (fd, " (");
        RawText::writeHex (fd, code, 8);
        RawText::writeLine (fd, ")");

        RawText::writeText (fd, "Where: ");
        modules.writeAddress (fd, instructionOf (*fault));
        RawText::writeNewLine (fd);

        // Only an access violation gets this line, as the kind of access is read from the
        // page-fault error code.
        if (code == 0xC0000005u && fault->info != nullptr)
        {
            const char* access = "Reading ";
           #if defined (__x86_64__)
            if (fault->context != nullptr)
            {
                // In the x86 page-fault error code, 0x10 marks an instruction fetch and 0x2 a
                // write. 0x14 gives "Executing", 0x6 "Writing" and 0x4, with neither bit set,
                // leaves "Reading".
                const auto error = static_cast<ucontext_t*> (fault->context)->uc_mcontext.gregs[REG_ERR];
                if ((error & 0x10) != 0)      access = "Executing ";
                else if ((error & 0x2) != 0)  access = "Writing ";
            }
           #endif
            RawText::writeText (fd, access);
            RawText::writeHex (fd, (uint64_t) (uintptr_t) fault->info->si_addr, 16);
            RawText::writeNewLine (fd);
        }
    }
    else if (isHang)
    {
        RawText::writeText (fd, "What happened: the app stopped responding (UI thread busy for ");
        RawText::writeDecimal (fd, (uint64_t) (unsigned) hangSeconds, 1);
        RawText::writeLine (fd, " seconds)");
    }
    else
    {
        RawText::writeText (fd, "What happened: ");
        RawText::writeLine (fd, failure != nullptr ? failure : "Unknown failure");
    }

    RawText::writeText (fd, "Thread: ");
    if (isHang)
    {
        RawText::writeDecimal (fd, (uint64_t) messageThreadId, 1);
        RawText::writeLine (fd, " (UI thread)");
    }
    else
    {
        // In a crash or runtime failure the writer is the failing thread itself, so its own id is
        // the one to report.
        const auto thread = currentThreadId();
        RawText::writeDecimal (fd, (uint64_t) thread, 1);
        RawText::writeLine (fd, thread == messageThreadId ? " (UI thread)" : "");
    }

    auto& context = ReportContext::instance();
    const char* activity = context.currentActivity();
    RawText::writeText (fd, "Doing: ");
    RawText::writeLine (fd, activity[0] != 0 ? activity : "idle");
    RawText::writeNewLine (fd);

    RawText::writeLine (fd, "== STACK (module+offset; resolve with the build's debug symbols) ==");
    stack.write (fd, modules, false);
    RawText::writeNewLine (fd);

    RawText::writeText (fd, context.currentContext());

    RawText::writeLine (fd, "== LAST ACTIONS ==");
    const auto& log = AppLog::instance();
    const auto count = log.getLineCount();
    // k is a running line number, not a slot in the ring. With a ring of 4 and a count of 10 it
    // goes from 6 to 9, oldest first; a count up to the ring size starts at 0.
    for (uint32_t k = count > (uint32_t) AppLog::ringSize ? count - AppLog::ringSize : 0; k < count; ++k)
        RawText::writeLine (fd, log.ringLine (k));
    RawText::writeNewLine (fd);

    ::close (fd);
}

//==============================================================================
void FailureReporter::onCaptureSignal (int, siginfo_t*, void*)
{
    // The signal can land between a system call and the message thread's look at errno, so the
    // handler must leave errno as it found it.
    const int savedErrno = errno;
    // The capture has to be complete before the post, since the post lets
    // captureMessageThreadStack return and its caller read hangStack.
    shared.hangStack.captureOwn();
    ::sem_post (&shared.captureDone);
    errno = savedErrno;
}

void FailureReporter::installHandlers()
{
    // The message thread is whoever starts the diagnostics.
    messageThread = ::pthread_self();
    messageThreadId = currentThreadId();
    // pthread_t has no portable value for "no thread", so a separate flag tells
    // captureMessageThreadStack that there is one to signal.
    messageThreadKnown = true;

    // A second prepare must not initialise the semaphore again, which POSIX leaves undefined. If
    // sem_init fails, captureReady stays false and no stack capture is attempted.
    if (! captureReady)
        captureReady = ::sem_init (&captureDone, 0, 0) == 0;

    struct sigaction capture {};
    capture.sa_sigaction = onCaptureSignal;
    // SA_RESTART lets many interrupted system calls of the message thread carry on, so that the
    // capture disturbs it less. SA_ONSTACK uses the thread's alternate stack if it has one.
    capture.sa_flags = SA_SIGINFO | SA_RESTART | SA_ONSTACK;
    sigemptyset (&capture.sa_mask);
    ::sigaction (captureSignal(), &capture, nullptr);

    struct sigaction abortAction {};
    abortAction.sa_sigaction = onAbort;
    abortAction.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset (&abortAction.sa_mask);
    ::sigaction (SIGABRT, &abortAction, nullptr);

    // Without this an uncaught exception would go straight to abort and be reported as "abort()
    // was called".
    std::set_terminate (onTerminate);
}

void FailureReporter::prepare (const juce::File& reportsFolder)
{
    const auto folderPath = reportsFolder.getFullPathName();
    const auto pending = reportsFolder.getChildFile ("pending.txt").getFullPathName();

    // Leaves 64 spare bytes behind the longer of the two paths. With a PATH_MAX of 4096, a pending
    // path of 4031 bytes is the longest accepted. Beyond that both paths are emptied, which makes
    // writeReport and forgetPendingReport do nothing.
    if ((size_t) pending.getNumBytesAsUTF8() + 64 < pathBytes)
    {
        RawText::copy (folder, sizeof (folder), folderPath.toRawUTF8());
        RawText::copy (pendingPath, sizeof (pendingPath), pending.toRawUTF8());
    }
    else
    {
        folder[0] = 0;
        pendingPath[0] = 0;
    }

    inProgress.store (false);
    refreshTimeOffset();
    modules.read();
    // Comes last, so that the handlers find the paths, the offset and the module map ready.
    installHandlers();
}

// Runs in normal operation, where localtime_r is allowed, and stores the seconds east of UTC for
// localNow: 7200 for UTC+2. A failed call keeps the previous offset.
void FailureReporter::refreshTimeOffset()
{
    const auto now = ::time (nullptr);
    tm local {};
    if (::localtime_r (&now, &local) != nullptr)
        utcOffsetSeconds.store (local.tm_gmtoff);
}

// Sets what writeReport reads later: with hung true, a call without fault or failure text becomes
// a hang report that quotes the seconds.
void FailureReporter::setHangFacts (bool isHung, int secondsWithoutBeat)
{
    hangSeconds = secondsWithoutBeat;
    hung = isHung;

    if (! isHung)
        hangStack.reset (-1);
}

// Signals the message thread to record its own stack and waits up to a second for it. Must be
// called from another thread, which does the waiting.
void FailureReporter::captureMessageThreadStack()
{
    hangStack.reset (0);

    if (! messageThreadKnown || ! captureReady)
        return;

    // Drains posts from an earlier capture that answered after its deadline. One left over would
    // end the wait below before the new stack is there.
    while (::sem_trywait (&captureDone) == 0) {}

    // Libraries loaded since the start show up in the stack too.
    modules.read();

    if (::pthread_kill (messageThread, captureSignal()) != 0)
        return;

    timespec deadline {};
    ::clock_gettime (CLOCK_REALTIME, &deadline);
    // sem_timedwait takes an absolute CLOCK_REALTIME time, so a retry after EINTR keeps the same
    // deadline instead of starting another second.
    deadline.tv_sec += 1;

    while (::sem_timedwait (&captureDone, &deadline) != 0)
    {
        if (errno != EINTR)
        {
            hangStack.reset (0);
            return;
        }
    }
}

// With rereadMap false the answer comes from the last map read, which lacks libraries loaded
// since.
const char* FailureReporter::findModulePath (uintptr_t address, bool rereadMap) noexcept
{
    if (rereadMap)
        modules.read();

    return modules.pathAt (address);
}

void FailureReporter::forgetPendingReport()
{
    if (pendingPath[0] != 0)
        ::unlink (pendingPath);
}

void FailureReporter::writeReport (const Diagnostics::Fault* fault, const char* failure)
{
    // An empty folder returns before the flag is taken. After a crash or runtime failure the flag
    // stays set, so a later call, such as one reached through the SIGABRT that follows
    // onTerminate, cannot replace the first cause.
    if (folder[0] == 0 || inProgress.exchange (true))
        return;

    auto& context = ReportContext::instance();
    // No fault, no text and not hung counts as a runtime failure and is reported as "Unknown
    // failure".
    const bool isHang = fault == nullptr && failure == nullptr && hung;

    // Plug-ins loaded since the last look are in the map now.
    if (! isHang)
        modules.read();
    // The two kinds use separate bits: the hang bit is thawed at the end because the app runs on,
    // the crash bit stays set.
    const auto freezeBit = isHang ? Text::reportFrozen : Text::crashFrozen;
    context.freeze (freezeBit);

    // Read once, so the file names and the "Time:" line agree. 23 November 2024 at 14:35:50 gives
    // "Tonmarr-crash-2024-11-23-143550".
    const auto time = localNow();
    RawText::copy (baseName, sizeof (baseName), isHang ? "Tonmarr-hang-" : "Tonmarr-crash-");
    RawText::appendNumber (baseName, sizeof (baseName), time.year, 4);   RawText::append (baseName, sizeof (baseName), "-");
    RawText::appendNumber (baseName, sizeof (baseName), time.month, 2);  RawText::append (baseName, sizeof (baseName), "-");
    RawText::appendNumber (baseName, sizeof (baseName), time.day, 2);    RawText::append (baseName, sizeof (baseName), "-");
    RawText::appendNumber (baseName, sizeof (baseName), time.hour, 2);
    RawText::appendNumber (baseName, sizeof (baseName), time.minute, 2);
    RawText::appendNumber (baseName, sizeof (baseName), time.second, 2);

    uint32_t code = 0;
    const StackCapture* stack = &crashStack;

    if (fault != nullptr)
    {
        code = LaunchGuard::exceptionCodeForFault (fault->signalNumber, fault->info, fault->context);
        // The saved context holds the registers at the moment of the fault, while captureOwn
        // starts from where the program is now.
        if (fault->context != nullptr)
            crashStack.capture (fault->context, true);
        else
            crashStack.captureOwn();
    }
    else if (isHang)
    {
        // Already filled by captureMessageThreadStack; a capture here would show the reporting
        // thread instead.
        stack = &hangStack;
    }
    else
    {
        RawText::copy (message, sizeof (message), failure != nullptr ? failure : "Unknown failure");
        crashStack.captureOwn();
    }

    writeDump (fault, code, *stack, isHang);
    writeReportText (fault, fault == nullptr && ! isHang ? message : nullptr, code, *stack, isHang, time);

    // Written last, after both files have been attempted. It holds the name without extension,
    // which serves for the .dmp and the .txt alike.
    const int fd = RawText::openForWriting (pendingPath);
    if (fd >= 0)
    {
        RawText::writeText (fd, baseName);
        ::close (fd);
    }

    // Only a hang gives the flag back, so that a later hang or crash can still be reported.
    if (isHang)
    {
        context.thaw (Text::reportFrozen);
        inProgress.store (false);
    }
}

// The runtime calls this for a pure virtual call; its own version would only
// reach std::terminate and the report would name the wrong failure.
extern "C" [[noreturn]] void __cxa_pure_virtual()
{
    Diagnostics::writeFailureReport (nullptr, "Pure virtual function call");
    std::abort();
}
