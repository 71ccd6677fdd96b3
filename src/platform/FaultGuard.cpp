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

    // The alternate signal stack this thread got from us, released when the
    // thread ends.
    struct ThreadStack
    {
        void* memory = nullptr;
        size_t size = 0;
        bool checked = false;

        ~ThreadStack()
        {
            if (memory == nullptr)
                return;

            stack_t current {};

            if (sigaltstack (nullptr, &current) == 0 && current.ss_sp == (char*) memory + pageSize())
            {
                stack_t off {};
                off.ss_flags = SS_DISABLE;
                sigaltstack (&off, nullptr);
            }

            munmap (memory, size);
        }

        static size_t pageSize() noexcept { return (size_t) sysconf (_SC_PAGESIZE); }
    };

    thread_local ThreadStack threadStack;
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
    auto& stack = threadStack;

    if (stack.memory != nullptr)
        return true;

    stack_t current {};

    if (sigaltstack (nullptr, &current) == 0 && (current.ss_flags & SS_DISABLE) == 0)
    {
        return true; // the thread has one already (another crash handler's)
    }

    // Room for the handler and whatever a previous handler does on it, with a
    // guard page below so that overflowing it faults instead of corrupting.
    const auto page = ThreadStack::pageSize();
    const auto wanted = std::max<size_t> (64 * 1024, (size_t) sysconf (_SC_SIGSTKSZ) * 4);
    const auto usable = (wanted + page - 1) / page * page;
    const auto total = usable + page;

    void* memory = mmap (nullptr, total, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);

    if (memory == MAP_FAILED)
        return false;

    mprotect (memory, page, PROT_NONE);

    stack_t altStack {};
    altStack.ss_sp = (char*) memory + page;
    altStack.ss_size = usable;
    altStack.ss_flags = 0;

    if (sigaltstack (&altStack, nullptr) != 0)
    {
        munmap (memory, total);
        return false;
    }

    stack.memory = memory;
    stack.size = total;
    return true;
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
    if (! threadStack.checked)
    {
        threadStack.checked = true;
        prepareThread();
    }

    if (! handlersInstalled.load (std::memory_order_acquire))
        installHandlers();

    frame.signal = 0;
    frame.previous = static_cast<Frame*> (innermostFrame);
    std::atomic_signal_fence (std::memory_order_seq_cst);
    innermostFrame = &frame;
    std::atomic_signal_fence (std::memory_order_seq_cst);
}

void FaultGuard::leave (Frame& frame) noexcept
{
    std::atomic_signal_fence (std::memory_order_seq_cst);
    innermostFrame = frame.previous;
    std::atomic_signal_fence (std::memory_order_seq_cst);
}
