#include "platform/FaultGuard.h"

#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

namespace
{
    constexpr int guardedSignals[] = { SIGSEGV, SIGBUS, SIGFPE, SIGILL };
    constexpr int numGuardedSignals = (int) (sizeof (guardedSignals) / sizeof (guardedSignals[0]));

    // The handlers that were there before ours, in the order of guardedSignals.
    struct sigaction previousActions[numGuardedSignals];
    std::atomic<bool> handlersInstalled { false };

    int indexOf (int signal) noexcept
    {
        for (int i = 0; i < numGuardedSignals; ++i)
            if (guardedSignals[i] == signal)
                return i;

        return -1;
    }

    size_t pageSize() noexcept { return (size_t) sysconf (_SC_PAGESIZE); }

    // Room for the handler and whatever a previous handler does on it, above a
    // guard page so that overflowing it faults instead of corrupting.
    size_t usableStackBytes() noexcept
    {
        static const size_t bytes = []
        {
            const auto page = pageSize();
            const auto wanted = std::max<size_t> (64 * 1024, (size_t) sysconf (_SC_SIGSTKSZ) * 4);
            return (wanted + page - 1) / page * page;
        }();
        return bytes;
    }

    void* makeStack() noexcept
    {
        const auto page = pageSize();
        void* memory = mmap (nullptr, usableStackBytes() + page, PROT_READ | PROT_WRITE,
                             MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);

        if (memory == MAP_FAILED)
            return nullptr;

        mprotect (memory, page, PROT_NONE);
        return memory;
    }

    void freeStack (void* memory) noexcept
    {
        munmap (memory, usableStackBytes() + pageSize());
    }

    // The one stack kept ready for a thread that must not make its own.
    std::atomic<void*> reservedStack { nullptr };

    void keepOrFree (void* memory) noexcept
    {
        void* none = nullptr;

        if (! reservedStack.compare_exchange_strong (none, memory))
            freeStack (memory);
    }

    // A thread's stack is handed back when the thread ends. A pthread key does
    // that without the allocation that registering a thread_local destructor
    // makes on the thread's first guarded call.
    pthread_key_t stackKey;
    pthread_once_t stackKeyOnce = PTHREAD_ONCE_INIT;

    void onThreadEnd (void* memory)
    {
        stack_t current {};

        if (sigaltstack (nullptr, &current) == 0 && current.ss_sp == (char*) memory + pageSize())
        {
            stack_t off {};
            off.ss_flags = SS_DISABLE;
            sigaltstack (&off, nullptr);
        }

        keepOrFree (memory);
    }

    void makeStackKey() { pthread_key_create (&stackKey, onThreadEnd); }

    thread_local void* threadStack = nullptr;
    thread_local bool threadChecked = false;

    bool hasForeignStack() noexcept
    {
        stack_t current {};
        return sigaltstack (nullptr, &current) == 0 && (current.ss_flags & SS_DISABLE) == 0;
    }

    bool installStack (void* memory) noexcept
    {
        stack_t altStack {};
        altStack.ss_sp = (char*) memory + pageSize();
        altStack.ss_size = usableStackBytes();
        altStack.ss_flags = 0;

        if (sigaltstack (&altStack, nullptr) != 0)
            return false;

        threadStack = memory;
        pthread_once (&stackKeyOnce, makeStackKey);
        pthread_setspecific (stackKey, memory);
        return true;
    }

    // The floating-point control state: MXCSR and the x87 control word, or FPCR.
    unsigned long long readFloatControl() noexcept
    {
       #if defined (__x86_64__) || defined (__i386__)
        unsigned int mxcsr = 0;
        unsigned short x87 = 0;
        asm volatile ("stmxcsr %0" : "=m" (mxcsr));
        asm volatile ("fnstcw %0" : "=m" (x87));
        return (unsigned long long) mxcsr | ((unsigned long long) x87 << 32);
       #elif defined (__aarch64__)
        unsigned long long fpcr = 0;
        asm volatile ("mrs %0, fpcr" : "=r" (fpcr));
        return fpcr;
       #else
        return 0;
       #endif
    }

    void writeFloatControl (unsigned long long value) noexcept
    {
       #if defined (__x86_64__) || defined (__i386__)
        unsigned int mxcsr = (unsigned int) value;
        unsigned short x87 = (unsigned short) (value >> 32);
        asm volatile ("ldmxcsr %0" : : "m" (mxcsr));
        asm volatile ("fldcw %0" : : "m" (x87));
       #elif defined (__aarch64__)
        asm volatile ("msr fpcr, %0" : : "r" (value));
       #else
        (void) value;
       #endif
    }

    thread_local void* innermostFrame = nullptr;

    void forwardToPrevious (int signal, siginfo_t* info, void* context) noexcept
    {
        const int index = indexOf (signal);

        if (index >= 0)
        {
            const struct sigaction& previous = previousActions[index];

            if ((previous.sa_flags & SA_SIGINFO) != 0)
            {
                if (previous.sa_sigaction != nullptr)
                {
                    previous.sa_sigaction (signal, info, context);
                    return;
                }
            }
            else if (previous.sa_handler != SIG_DFL && previous.sa_handler != SIG_IGN)
            {
                previous.sa_handler (signal);
                return;
            }
        }

        // No handler before ours (a fault cannot be ignored either): the
        // default action ends the process. A fault re-runs the instruction on
        // return and meets it then; a signal sent by kill or raise is raised again.
        struct sigaction fallback {};
        fallback.sa_handler = SIG_DFL;
        sigemptyset (&fallback.sa_mask);
        sigaction (signal, &fallback, nullptr);

        if (info == nullptr || info->si_code <= 0)
            raise (signal);
    }
}

void FaultGuard::returnToGuardIfInside (int signal) noexcept
{
    if (auto* frame = static_cast<Frame*> (innermostFrame))
    {
        frame->signal = signal;

        // The guard does not save the signal mask (that would cost two system
        // calls per guarded call on the audio thread), so the signal that the
        // kernel blocked for this handler is unblocked here, on the rare path.
        sigset_t delivered;
        sigemptyset (&delivered);
        sigaddset (&delivered, signal);
        pthread_sigmask (SIG_UNBLOCK, &delivered, nullptr);

        siglongjmp (frame->jump, 1);
    }
}

bool FaultGuard::isInsideGuard() noexcept
{
    return innermostFrame != nullptr;
}

namespace
{
    void onFault (int signal, siginfo_t* info, void* context)
    {
        FaultGuard::returnToGuardIfInside (signal);
        forwardToPrevious (signal, info, context);
    }
}

bool FaultGuard::prepareThread() noexcept
{
    threadChecked = true;

    if (threadStack != nullptr || hasForeignStack())
        return true;

    auto* memory = makeStack();

    if (memory == nullptr)
        return false;

    if (! installStack (memory))
    {
        freeStack (memory);
        return false;
    }

    return true;
}

bool FaultGuard::reserveThreadStack() noexcept
{
    prepareThread();

    if (reservedStack.load() != nullptr)
        return true;

    auto* memory = makeStack();

    if (memory == nullptr)
        return false;

    keepOrFree (memory);
    return true;
}

int FaultGuard::getNumReservedStacks() noexcept
{
    return reservedStack.load() != nullptr ? 1 : 0;
}

void FaultGuard::installHandlers() noexcept
{
    static std::mutex installLock;

    if (handlersInstalled.load (std::memory_order_acquire))
        return;

    std::lock_guard<std::mutex> lock (installLock);

    if (handlersInstalled.load (std::memory_order_relaxed))
        return;

    struct sigaction ours {};
    ours.sa_sigaction = onFault;
    ours.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset (&ours.sa_mask);

    for (int i = 0; i < numGuardedSignals; ++i)
        sigaction (guardedSignals[i], &ours, &previousActions[i]);

    handlersInstalled.store (true, std::memory_order_release);
}

void FaultGuard::enter (Frame& frame) noexcept
{
    if (! threadChecked)
    {
        threadChecked = true;

        if (threadStack == nullptr && ! hasForeignStack())
        {
            // The stack made ready for this thread, else one made now.
            auto* memory = reservedStack.exchange (nullptr);

            if (memory == nullptr)
                memory = makeStack();

            if (memory != nullptr && ! installStack (memory))
                keepOrFree (memory);
        }
    }

    if (! handlersInstalled.load (std::memory_order_acquire))
        installHandlers();

    frame.signal = 0;
    frame.floatControl = readFloatControl();
    frame.previous = static_cast<Frame*> (innermostFrame);
    std::atomic_signal_fence (std::memory_order_seq_cst);
    innermostFrame = &frame;
    std::atomic_signal_fence (std::memory_order_seq_cst);
}

void FaultGuard::recover (Frame& frame) noexcept
{
    // The kernel gave the fault handler a fresh floating-point state, and
    // code that threw may have left its own: either way, the caller's again.
    writeFloatControl (frame.floatControl);
}

void FaultGuard::leave (Frame& frame) noexcept
{
    std::atomic_signal_fence (std::memory_order_seq_cst);
    innermostFrame = frame.previous;
    std::atomic_signal_fence (std::memory_order_seq_cst);
}
