// The lock between a chain's edits and its audio thread: edits nest on their
// thread and shut the audio thread out, the audio thread's try fails instead
// of waiting, and an edit waits for a block in progress to end.

#include "audio/ChainLock.h"
#include <gtest/gtest.h>
#include <atomic>
#include <chrono>
#include <thread>

namespace
{
// Waits, in short sleeps, at most 10 s for the condition.
template <typename Condition>
bool eventually (Condition condition)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (10);

    while (! condition())
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;

        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }

    return true;
}

bool tryFromAnotherThread (ChainLock& lock)
{
    bool taken = false;
    std::thread ([&] { if ((taken = lock.tryEnter())) lock.exitTry(); }).join();
    return taken;
}

TEST (ChainLock, EditsNestAndShutOutTheAudioThreadUntilTheOutermostEnds)
{
    ChainLock lock;
    EXPECT_TRUE (tryFromAnotherThread (lock));

    {
        const ChainLock::ScopedEdit outer (lock);
        EXPECT_FALSE (tryFromAnotherThread (lock));

        {
            const ChainLock::ScopedEdit inner (lock);
            EXPECT_FALSE (tryFromAnotherThread (lock));
        }

        EXPECT_FALSE (tryFromAnotherThread (lock));
    }

    EXPECT_TRUE (tryFromAnotherThread (lock));
}

TEST (ChainLock, ATryDoesNotNestAndAnEditWaitsForItsEnd)
{
    ChainLock lock;
    ASSERT_TRUE (lock.tryEnter());
    EXPECT_FALSE (lock.tryEnter());

    std::atomic<bool> editing { false }, edited { false };
    std::thread editor ([&]
    {
        editing = true;
        const ChainLock::ScopedEdit edit (lock);
        edited = true;
    });

    ASSERT_TRUE (eventually ([&] { return editing.load(); }));
    std::this_thread::sleep_for (std::chrono::milliseconds (20));
    EXPECT_FALSE (edited.load());   // still held by the block

    lock.exitTry();
    EXPECT_TRUE (eventually ([&] { return edited.load(); }));
    editor.join();
    EXPECT_TRUE (lock.tryEnter());
    lock.exitTry();
}

TEST (ChainLock, AWaitingRenderBlockRunsOnceTheEditEnds)
{
    ChainLock lock;
    std::atomic<bool> rendered { false };
    std::thread render;

    {
        const ChainLock::ScopedEdit edit (lock);
        render = std::thread ([&]
        {
            const ChainLock::ScopedWaiting block (lock);
            rendered = true;
        });

        std::this_thread::sleep_for (std::chrono::milliseconds (20));
        EXPECT_FALSE (rendered.load());
    }

    EXPECT_TRUE (eventually ([&] { return rendered.load(); }));
    render.join();
}
}
