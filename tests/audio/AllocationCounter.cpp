/*
 * Stands in for the C library's allocation functions and mmap, passing each call on to the real
 * implementation. On the way, allocations and maps raise per-thread totals while a counter is
 * alive on that thread, and heap calls are also reported to AudioThreadGuard, armed or not. A
 * counter remembers the totals at its construction and reports the difference.
 */
#include "AllocationCounter.h"
#include "AudioThreadGuard.h"

#include <cerrno>
#include <cstddef>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

extern "C"
{
    // glibc's own entry points, declared by hand. Looking the real functions up at run time could
    // itself allocate and recurse into the replacements.
    void* __libc_malloc (size_t);
    void* __libc_calloc (size_t, size_t);
    void* __libc_realloc (void*, size_t);
    void* __libc_memalign (size_t, size_t);
    void __libc_free (void*);
}

namespace
{
    // Plain thread-local integers: reading them allocates nothing.
    __thread int armed = 0;
    __thread long allocations = 0;
    __thread long maps = 0;

    inline void noteAllocation() noexcept
    {
        if (armed > 0)
            ++allocations;

        AudioThreadGuard::noteAllocation();
    }
}

extern "C"
{
    void* malloc (size_t size)                 { noteAllocation(); return __libc_malloc (size); }
    void* calloc (size_t count, size_t size)   { noteAllocation(); return __libc_calloc (count, size); }
    void* realloc (void* p, size_t size)       { noteAllocation(); return __libc_realloc (p, size); }
    void free (void* p)
    {
        // Freeing null does nothing, so it is not reported.
        if (p != nullptr)
            AudioThreadGuard::noteFree();

        __libc_free (p);
    }
    void* memalign (size_t alignment, size_t size)        { noteAllocation(); return __libc_memalign (alignment, size); }
    void* aligned_alloc (size_t alignment, size_t size)   { noteAllocation(); return __libc_memalign (alignment, size); }

    int posix_memalign (void** out, size_t alignment, size_t size)
    {
        noteAllocation();
        void* p = __libc_memalign (alignment, size);

        // The error is returned, and the caller's pointer stays untouched.
        if (p == nullptr)
            return ENOMEM;

        *out = p;
        return 0;
    }

    void* mmap (void* address, size_t length, int protection, int flags, int fd, off_t offset)
    {
        if (armed > 0)
            ++maps;

        // Calling mmap by name here would recurse.
        return (void*) syscall (SYS_mmap, address, length, protection, flags, fd, offset);
    }
}

AllocationCounter::AllocationCounter() : allocationsAtStart (allocations), mapsAtStart (maps)
{
    // A depth, not a flag, so nested counters work; each must end on the thread that made it.
    ++armed;
}

AllocationCounter::~AllocationCounter()
{
    --armed;
}

long AllocationCounter::getAllocations() const noexcept   { return allocations - allocationsAtStart; }
long AllocationCounter::getMaps() const noexcept          { return maps - mapsAtStart; }
