/*
 * Checks a named lock, kept as a file under a given root, that has to keep out other processes as
 * well as other threads of the same one. Entering takes a waiting time in milliseconds and returns
 * an empty string once the lock is held. The process case forks a child and steers it through two
 * pipes, so the parent knows when the lock is held and decides when it is let go.
 */
#include "platform/UserLock.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <atomic>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using testsupport::TempFolder;

namespace
{
    // A second process that holds the lock until told to let go.
    struct LockHoldingChild
    {
        pid_t pid = -1;
        // One pipe for each direction: the child reports y or n once, then blocks until a byte
        // from the parent lets it go on.
        int toChild[2] {}, fromChild[2] {};

        LockHoldingChild (const juce::File& root, const juce::String& name)
        {
            // Both pipes have to exist before the fork, so that parent and child share their ends.
            EXPECT_EQ (pipe (toChild), 0);
            EXPECT_EQ (pipe (fromChild), 0);
            pid = fork();

            if (pid == 0)
            {
                UserLock lock (name, root);
                const char entered = lock.enter (5000).isEmpty() ? 'y' : 'n';
                [[maybe_unused]] auto w = write (fromChild[1], &entered, 1);
                char go;
                [[maybe_unused]] auto r = read (toChild[0], &go, 1);
                lock.exit();
                // Ends the child here, or it would return from the constructor and run the rest of
                // the test a second time.
                _exit (0);
            }
        }

        bool waitUntilHeld()
        {
            char entered = 0;
            return read (fromChild[0], &entered, 1) == 1 && entered == 'y';
        }

        void release()
        {
            [[maybe_unused]] auto w = write (toChild[1], "g", 1);
        }

        ~LockHoldingChild()
        {
            // A test that stopped early has not released the child, and waitpid would then wait
            // forever. A second byte is harmless: it stays unread, and this process still holds
            // the read end, so the write raises no SIGPIPE.
            release();
            int status = 0;
            waitpid (pid, &status, 0);

            for (int fd : { toChild[0], toChild[1], fromChild[0], fromChild[1] })
                close (fd);
        }
    };
}

TEST (UserLockTest, AnotherProcessHoldingTheLockKeepsUsOutUntilItLetsGo)
{
    TempFolder root;
    LockHoldingChild child (root.get(), UserLock::presetLibrary);
    ASSERT_TRUE (child.waitUntilHeld());

    UserLock lock (UserLock::presetLibrary, root.get());
    EXPECT_NE (lock.enter (100), "");
    EXPECT_FALSE (lock.isEntered());

    // Let go while we wait: the polling notices.
    std::thread releaser ([&] { std::this_thread::sleep_for (std::chrono::milliseconds (200)); child.release(); });
    EXPECT_EQ (lock.enter (UserLock::presetLibraryTimeoutMs), "");
    // Has to come before the end of the test, because destroying a thread that was not joined ends
    // the program.
    releaser.join();
    EXPECT_TRUE (lock.isEntered());

    struct stat info {};
    ASSERT_EQ (::stat (lock.getLockFile().getFullPathName().toRawUTF8(), &info), 0);
    EXPECT_EQ (info.st_mode & 0777, 0600u);
    EXPECT_EQ (lock.getLockFile(), root.get().getChildFile ("Locks/TonmarrPresetLibrary.lock"));
}

TEST (UserLockTest, TwoThreadsOfOneProcessExcludeEachOther)
{
    TempFolder root;
    UserLock first ("Shared", root.get());
    ASSERT_EQ (first.enter (0), "");

    // Orders the two threads: the lock is given up only after the first attempt of the other
    // thread has ended, so that attempt surely met a held lock.
    std::atomic<int> stage { 0 };
    juce::String whileHeld, afterRelease;

    std::thread other ([&]
    {
        // A separate object with the same name and root, so the two can meet only through the lock
        // they share.
        UserLock second ("Shared", root.get());
        whileHeld = second.enter (50);
        stage = 1;
        afterRelease = second.enter (5000);
    });

    while (stage == 0)
        std::this_thread::yield();

    first.exit();
    other.join();

    // Both strings are written by the other thread and read only after the join, so they need no
    // lock of their own.
    EXPECT_NE (whileHeld, "");
    EXPECT_EQ (afterRelease, "");

    // A different name is a different lock.
    UserLock a ("One", root.get()), b ("Two", root.get());
    // Both are held at the same time, and a wait of 0 leaves no room for one to follow the other.
    EXPECT_EQ (a.enter (0), "");
    EXPECT_EQ (b.enter (0), "");
}

TEST (UserLockTest, AnyErrorMeansNotEntered)
{
    TempFolder temp;
    const auto fileAsRoot = temp / "not-a-folder";
    fileAsRoot.replaceWithText ("x");

    UserLock unusableRoot ("Library", fileAsRoot);
    EXPECT_NE (unusableRoot.enter (100), "");
    EXPECT_FALSE (unusableRoot.isEntered());

    // Names that are empty, lead out of the lock folder or into one below it, or start with a dot.
    // From inside Locks, "../escape" would end up as escape.lock directly under the root, which is
    // the path checked at the end.
    for (auto name : { "", "../escape", "a/b", ".hidden" })
    {
        UserLock badName (name, temp.get());
        EXPECT_NE (badName.enter (0), "") << name;
        EXPECT_FALSE (badName.isEntered());
    }

    EXPECT_FALSE ((temp / "escape.lock").exists());
}
