/*
 * Replaces C library calls at link level with versions that first pass through count() and then go
 * on to the real function. Whether a call is counted depends on a per-thread mark, which Thread's
 * loop raises around each job, so the same wrappers serve marked and unmarked threads. The totals
 * are process-wide atomics: constructing a guard zeroes them and counts() copies them out. Thread
 * hands one job at a time to its worker through a mutex, two condition variables and a job pointer
 * that is null when the worker is idle.
 */
#include "AudioThreadGuard.h"
#include "platform/FaultGuard.h"

#include <condition_variable>
#include <cstdlib>
#include <cstdarg>
#include <dlfcn.h>
#include <linux/futex.h>
#include <mutex>
#include <pthread.h>
#include <semaphore.h>
#include <sys/syscall.h>
#include <thread>
#include <time.h>
#include <unistd.h>

// glibc's own entry points for these three calls. The wrappers below reach them directly, with no
// look-up.
extern "C"
{
    ssize_t __write (int, const void*, size_t);
    int __nanosleep (const struct timespec*, struct timespec*);
    int __sched_yield();
}

namespace
{
    // A depth, not a flag: anything above 0 means the current thread is running a job.
    __thread int marked = 0;

    std::atomic<long> allocations { 0 }, frees { 0 }, locks { 0 }, lockWaits { 0 }, waits { 0 }, writes { 0 }, inPlugins { 0 };

    // TONMARR_AUDIO_GUARD_TRAP=N stops at the N-th offence, for a debugger's backtrace.
    const long trapAt = std::getenv ("TONMARR_AUDIO_GUARD_TRAP") != nullptr ? std::atol (std::getenv ("TONMARR_AUDIO_GUARD_TRAP")) : 0;
    std::atomic<long> offences { 0 };

    // A mutex taken without waiting is counted but no offence.
    void count (std::atomic<long>& counter, bool offence = true) noexcept
    {
        if (marked > 0)
        {
            // Inside a hosted plug-in's call (the plug-in, and JUCE's host
            // around it): not this program's doing, counted apart.
            if (FaultGuard::isInsideGuard())
            {
                inPlugins.fetch_add (1, std::memory_order_relaxed);
                return;
            }

            // With trapAt at 0 the offence counter never moves. With 3, the third offence stops
            // inside the offending call, before its own counter is raised. Plug-in calls have
            // returned by now and uncontended locks pass false, so neither brings the trap nearer.
            if (offence && trapAt > 0 && ++offences == trapAt)
                __builtin_trap();

            counter.fetch_add (1, std::memory_order_relaxed);
        }
    }

    // The C library's own function behind one this file interposes, found once.
    template <typename Function>
    Function next (Function& cached, const char* name, const char* version = nullptr)
    {
        if (cached == nullptr)
            cached = reinterpret_cast<Function> (version != nullptr ? dlvsym (RTLD_NEXT, name, version)
                                                                    : dlsym (RTLD_NEXT, name));
        return cached;
    }

    using MutexLock = int (*) (pthread_mutex_t*);
    using CondWait = int (*) (pthread_cond_t*, pthread_mutex_t*);
    using CondTimedWait = int (*) (pthread_cond_t*, pthread_mutex_t*, const struct timespec*);
    using CondClockWait = int (*) (pthread_cond_t*, pthread_mutex_t*, clockid_t, const struct timespec*);
    using SemWait = int (*) (sem_t*);
    using SemTimedWait = int (*) (sem_t*, const struct timespec*);
    using ClockSleep = int (*) (clockid_t, int, const struct timespec*, struct timespec*);
    using MicroSleep = int (*) (useconds_t);
    using Syscall = long (*) (long, ...);

    // Constant-initialised to null, so a wrapper called by an earlier static initialiser still
    // works: next() then does the look-up on the spot.
    MutexLock realLock = nullptr;
    MutexLock realTryLock = nullptr;
    CondWait realCondWait = nullptr;
    CondTimedWait realCondTimedWait = nullptr;
    CondClockWait realCondClockWait = nullptr;
    SemWait realSemWait = nullptr;
    SemTimedWait realSemTimedWait = nullptr;
    ClockSleep realClockSleep = nullptr;
    MicroSleep realMicroSleep = nullptr;
    Syscall realSyscall = nullptr;

    // Looked up before any audio thread runs: the first look-up may allocate.
    [[maybe_unused]] const bool resolved = []
    {
        next (realLock, "pthread_mutex_lock");
        next (realTryLock, "pthread_mutex_trylock");
        next (realCondWait, "pthread_cond_wait", "GLIBC_2.3.2");
        next (realCondTimedWait, "pthread_cond_timedwait", "GLIBC_2.3.2");
        next (realCondClockWait, "pthread_cond_clockwait");
        next (realSemWait, "sem_wait");
        next (realSemTimedWait, "sem_timedwait");
        next (realClockSleep, "clock_nanosleep");
        next (realMicroSleep, "usleep");
        next (realSyscall, "syscall");
        return true;
    }();
}

extern "C"
{
    int pthread_mutex_lock (pthread_mutex_t* mutex)
    {
        const auto lock = next (realLock, "pthread_mutex_lock");

        // Unmarked threads skip the trial lock and keep the plain blocking behaviour.
        if (marked == 0)
            return lock (mutex);

        count (locks, false);

        // The trial lock shows whether the mutex is free without waiting for it. A contended lock
        // therefore adds one to locks and one to lockWaits, or two to inPlugins when it happens
        // inside a plug-in's call.
        if (next (realTryLock, "pthread_mutex_trylock") (mutex) == 0)
            return 0;

        count (lockWaits);
        return lock (mutex);
    }

    int pthread_cond_wait (pthread_cond_t* c, pthread_mutex_t* m)
    {
        count (waits);
        return next (realCondWait, "pthread_cond_wait", "GLIBC_2.3.2") (c, m);
    }

    int pthread_cond_timedwait (pthread_cond_t* c, pthread_mutex_t* m, const struct timespec* t)
    {
        count (waits);
        return next (realCondTimedWait, "pthread_cond_timedwait", "GLIBC_2.3.2") (c, m, t);
    }

    int pthread_cond_clockwait (pthread_cond_t* c, pthread_mutex_t* m, clockid_t clock, const struct timespec* t)
    {
        count (waits);
        return next (realCondClockWait, "pthread_cond_clockwait") (c, m, clock, t);
    }

    // Counted before the call, so a semaphore that is available at once counts as a wait too,
    // unlike a free mutex.
    int sem_wait (sem_t* s)
    {
        count (waits);
        return next (realSemWait, "sem_wait") (s);
    }

    int sem_timedwait (sem_t* s, const struct timespec* t)
    {
        count (waits);
        return next (realSemTimedWait, "sem_timedwait") (s, t);
    }

    int nanosleep (const struct timespec* t, struct timespec* remaining)
    {
        count (waits);
        return __nanosleep (t, remaining);
    }

    int clock_nanosleep (clockid_t clock, int flags, const struct timespec* t, struct timespec* remaining)
    {
        count (waits);
        return next (realClockSleep, "clock_nanosleep") (clock, flags, t, remaining);
    }

    int usleep (useconds_t microseconds)
    {
        count (waits);
        return next (realMicroSleep, "usleep") (microseconds);
    }

    int sched_yield()
    {
        count (waits);
        return __sched_yield();
    }

    ssize_t write (int fd, const void* data, size_t size)
    {
        count (writes);
        return __write (fd, data, size);
    }

    long syscall (long number, ...)
    {
        va_list args;
        va_start (args, number);
        long a[6];

        // The number of arguments passed is unknown here, so all six that a Linux system call can
        // take are read and forwarded.
        for (auto& v : a)
            v = va_arg (args, long);

        va_end (args);

        if (number == SYS_futex)
        {
            // The operation shares its argument with flag bits. A private wait arrives as 128
            // (FUTEX_WAIT, 0, plus the private flag, 128), and the mask brings it back to 0.
            // Wake-ups match none of the three cases and go uncounted.
            const auto op = (int) a[1] & FUTEX_CMD_MASK;

            if (op == FUTEX_WAIT || op == FUTEX_WAIT_BITSET || op == FUTEX_LOCK_PI)
                count (waits);
        }
        else if (number == SYS_write)
        {
            count (writes);
        }

        return next (realSyscall, "syscall") (number, a[0], a[1], a[2], a[3], a[4], a[5]);
    }
}

//==============================================================================
std::string AudioThreadGuard::Counts::describe() const
{
    return std::to_string (allocations) + " allocations, " + std::to_string (frees) + " frees, "
         + std::to_string (locks) + " mutex locks (" + std::to_string (lockWaits) + " waited), "
         + std::to_string (waits) + " waits or sleeps, " + std::to_string (writes) + " writes; "
         + std::to_string (inPlugins) + " of them inside hosted plug-ins' calls";
}

// The counters are shared by the whole process, so a second guard zeroes the first one's totals as
// well. The offence count behind the trap is not reset and runs on across guards.
AudioThreadGuard::AudioThreadGuard()
{
    for (auto* c : { &allocations, &frees, &locks, &lockWaits, &waits, &writes, &inPlugins })
        c->store (0);
}

AudioThreadGuard::Counts AudioThreadGuard::counts() const noexcept
{
    // Each counter is loaded separately, so a copy taken while a job runs may mix moments. Read it
    // between jobs for totals that belong together.
    Counts c;
    c.allocations = allocations.load();
    c.frees = frees.load();
    c.locks = locks.load();
    c.lockWaits = lockWaits.load();
    c.waits = waits.load();
    c.writes = writes.load();
    c.inPlugins = inPlugins.load();
    return c;
}

bool AudioThreadGuard::isMarked() noexcept        { return marked > 0; }
void AudioThreadGuard::noteAllocation() noexcept  { count (allocations); }
void AudioThreadGuard::noteFree() noexcept        { count (frees); }

//==============================================================================
struct AudioThreadGuard::Thread::State
{
    std::mutex mutex;
    std::condition_variable wake, done;
    const std::function<void()>* job = nullptr;
    bool quit = false;
    std::thread thread;

    void loop()
    {
        std::unique_lock<std::mutex> lock (mutex);

        for (;;)
        {
            // The predicate covers a job or quit set before the worker got here. A job still
            // pending at quit is run first, and the next pass returns.
            wake.wait (lock, [this] { return job != nullptr || quit; });

            if (job == nullptr)
                return;

            // The mutex is released before the mark goes up and retaken after it comes down, so
            // the worker's own locking and waiting are never counted against the job.
            lock.unlock();
            ++marked;
            (*job)();
            --marked;
            lock.lock();

            // Clearing the pointer under the mutex is what tells run() that the job has finished.
            job = nullptr;
            done.notify_all();
        }
    }
};

AudioThreadGuard::Thread::Thread() : state (new State())
{
    // Started only once State is fully built, since the loop uses its mutex and condition
    // variables immediately.
    state->thread = std::thread ([s = state] { s->loop(); });
}

AudioThreadGuard::Thread::~Thread()
{
    {
        // The inner scope frees the mutex before the join; the worker needs it to wake and see
        // quit. State is deleted only after the worker has ended.
        std::lock_guard<std::mutex> lock (state->mutex);
        state->quit = true;
    }

    state->wake.notify_all();
    state->thread.join();
    delete state;
}

void AudioThreadGuard::Thread::run (const std::function<void()>& job)
{
    std::unique_lock<std::mutex> lock (state->mutex);
    // Only the address is kept, which is enough because run() does not return before the worker
    // has dropped it. Calls on one Thread must not overlap: a second would overwrite the pending
    // pointer.
    state->job = &job;
    state->wake.notify_all();
    state->done.wait (lock, [this] { return state->job == nullptr; });
}
