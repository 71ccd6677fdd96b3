#pragma once

#include <atomic>
#include <csetjmp>
#include <csignal>
#include <utility>

// Runs code that may crash (a hosted plug-in) so that a SIGSEGV, SIGBUS, SIGFPE
// or SIGILL inside it returns control to the caller instead of ending the
// process.
//
// Each thread keeps a chain of guard frames. The fault handlers run on an
// alternate signal stack (so a stack overflow is caught as well) and
// siglongjmp back into the innermost frame of the faulting thread. A fault
// outside every frame goes on to the handler that was installed before ours.
//
// After a fault the code that faulted may have left its locks and memory in
// any state: the caller marks the object as never to be called, released or
// deleted again. The floating-point control state (rounding, flush-to-zero,
// exception masks) is put back as the caller had it, whatever the code set.
//
// A thread makes its alternate stack on its first guarded call, unless one was
// made ready for it beforehand (reserveThreadStack): the audio thread, whose
// callback must not allocate, only installs the one its device start made.
class FaultGuard
{
public:
    // call() returns this when the callable threw a C++ exception.
    static constexpr int cxxException = -1;

    // Runs fn() inside a guard on the calling thread. Returns 0 when it
    // returned normally, the signal number when it faulted, cxxException when
    // it threw. Takes no locks and allocates nothing once the thread is
    // prepared (the first call on a thread prepares it). Guards nest.
    template <typename Fn>
    static int call (Fn&& fn) noexcept
    {
        Frame frame;
        enter (frame);

        if (sigsetjmp (frame.jump, 0) != 0)
        {
            const int signal = frame.signal;
            recover (frame);
            leave (frame);
            return signal;
        }

        try
        {
            std::forward<Fn> (fn)();
        }
        catch (...)
        {
            recover (frame);
            leave (frame);
            return cxxException;
        }

        leave (frame);
        return 0;
    }

    // Installs the alternate signal stack on the calling thread, unless the
    // thread already has one. Returns false when that failed.
    static bool prepareThread() noexcept;

    // Makes one alternate signal stack ready, outside the thread that will use
    // it (for a device's callback thread, before its first block): the next
    // thread that enters a guard without a stack takes it and only installs
    // it. One is kept ready at a time, and a thread's stack comes back to it
    // when the thread ends. Prepares the calling thread first, so that it does
    // not take the one it made. Returns false when none could be made.
    static bool reserveThreadStack() noexcept;
    static int getNumReservedStacks() noexcept;

    // Installs the fault handlers once per process; later calls do nothing.
    static void installHandlers() noexcept;

    // For a crash handler installed after ours: when the calling thread is
    // inside a guard, jumps back into it and does not return.
    static void returnToGuardIfInside (int signal) noexcept;

    // True when the calling thread is inside a guard.
    static bool isInsideGuard() noexcept;

private:
    struct Frame
    {
        sigjmp_buf jump;
        volatile int signal = 0;
        Frame* previous = nullptr;
        unsigned long long floatControl = 0;
    };

    static void enter (Frame&) noexcept;
    static void recover (Frame&) noexcept;
    static void leave (Frame&) noexcept;

    FaultGuard() = delete;
};
