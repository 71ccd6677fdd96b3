/*
 * Counts down a shared counter before each file-changing C library call, kills the process when
 * the count reaches zero, and otherwise forwards to the real function. The counter rests at zero,
 * so the parent's own calls pass uncounted; only a forked child arms its copy. The outer loop
 * raises the kill point by one per run until a run finishes by itself.
 */
#include "FileChangeKiller.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <dlfcn.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
    std::atomic<int> changesLeft { 0 };

    void beforeChange() noexcept
    {
        // With 3 set, two changes go through and the third dies before its real call. The first
        // test keeps an unarmed counter from dropping below zero.
        if (changesLeft.load() > 0 && --changesLeft == 0)
            ::kill (::getpid(), SIGKILL);
    }

    template <typename Function>
    Function next (const char* name) noexcept
    {
        // RTLD_NEXT skips this executable's own definition; finding that one again would make the
        // wrapper call itself without end.
        return reinterpret_cast<Function> (::dlsym (RTLD_NEXT, name));
    }
}

// The interposed calls: this executable's definitions take the place of the
// C library's for every caller in it; each passes the call on unchanged.
extern "C"
{
    int rename (const char* from, const char* to) noexcept
    {
        static const auto real = next<int (*) (const char*, const char*)> ("rename");
        beforeChange();
        return real (from, to);
    }

    int renameat (int fromFd, const char* from, int toFd, const char* to) noexcept
    {
        static const auto real = next<int (*) (int, const char*, int, const char*)> ("renameat");
        beforeChange();
        return real (fromFd, from, toFd, to);
    }

    int unlink (const char* path) noexcept
    {
        static const auto real = next<int (*) (const char*)> ("unlink");
        beforeChange();
        return real (path);
    }

    int unlinkat (int fd, const char* path, int flags) noexcept
    {
        static const auto real = next<int (*) (int, const char*, int)> ("unlinkat");
        beforeChange();
        return real (fd, path, flags);
    }

    int remove (const char* path) noexcept
    {
        static const auto real = next<int (*) (const char*)> ("remove");
        beforeChange();
        return real (path);
    }

    int rmdir (const char* path) noexcept
    {
        static const auto real = next<int (*) (const char*)> ("rmdir");
        beforeChange();
        return real (path);
    }

    int mkdir (const char* path, mode_t mode) noexcept
    {
        static const auto real = next<int (*) (const char*, mode_t)> ("mkdir");
        beforeChange();
        return real (path, mode);
    }
}

namespace filechangekiller
{
bool runKilledAtChange (int n, const std::function<void()>& operation)
{
    // Output still buffered at the fork would be copied into the child and could be printed twice.
    std::fflush (nullptr);
    const auto child = ::fork();

    if (child < 0)
    {
        ADD_FAILURE() << "could not fork";
        return false;
    }

    if (child == 0)
    {
        // Set after the fork, so the parent's counter stays at zero. The child leaves through
        // _exit, which runs no exit handlers or static destructors.
        changesLeft = n;
        operation();
        ::_exit (0);
    }

    int status = 0;
    while (::waitpid (child, &status, 0) < 0 && errno == EINTR) {}

    if (WIFSIGNALED (status) && WTERMSIG (status) == SIGKILL)
        return true;

    EXPECT_TRUE (WIFEXITED (status) && WEXITSTATUS (status) == 0) << "the child ended with status " << status;
    return false;
}

int killAtEveryChange (const std::function<void()>& prepare,
                       const std::function<void()>& operation,
                       const std::function<void (int)>& check,
                       int maxKills)
{
    for (int n = 1;; ++n)
    {
        prepare();
        const bool killed = runKilledAtChange (n, operation);
        // For an operation with three changes, check receives 1, 2, 3 and then 0, and the result
        // is 3.
        check (killed ? n : 0);

        if (! killed)
            return n - 1;

        // An operation with exactly maxKills changes fails too, since the run that would finish is
        // not tried.
        if (n >= maxKills)
        {
            ADD_FAILURE() << "the operation still ran after " << maxKills << " kills";
            return n;
        }
    }
}
}
