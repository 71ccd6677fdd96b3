#pragma once

#include <juce_core/juce_core.h>
#include <atomic>

// The lock between a chain's edits and its audio thread. The audio thread
// takes it with one atomic instruction and never waits (unless told to, for a
// render that must not skip a block); edits nest on their thread, exclude one
// another, and wait for a block in progress to end.
class ChainLock
{
public:
    // Edits (any thread but the audio thread): nest on the calling thread.
    void enter() noexcept;
    void exit() noexcept;

    // Takes the lock unless anyone holds it; does not nest.
    bool tryEnter() noexcept
    {
        int free = 0;
        return state.compare_exchange_strong (free, taken, std::memory_order_acquire, std::memory_order_relaxed);
    }

    // Takes the lock, waiting for an edit that holds it; does not nest.
    void enterWaiting() noexcept;

    // Ends tryEnter() or enterWaiting().
    void exitTry() noexcept     { state.store (0, std::memory_order_release); }

    struct ScopedEdit
    {
        explicit ScopedEdit (ChainLock& l) noexcept : lock (l)   { lock.enter(); }
        ~ScopedEdit()                                            { lock.exit(); }
        ChainLock& lock;
        JUCE_DECLARE_NON_COPYABLE (ScopedEdit)
    };

    struct ScopedTry
    {
        explicit ScopedTry (ChainLock& l) noexcept : lock (l), locked (l.tryEnter()) {}
        ~ScopedTry()                                             { if (locked) lock.exitTry(); }
        ChainLock& lock;
        const bool locked;
        JUCE_DECLARE_NON_COPYABLE (ScopedTry)
    };

    struct ScopedWaiting
    {
        explicit ScopedWaiting (ChainLock& l) noexcept : lock (l) { lock.enterWaiting(); }
        ~ScopedWaiting()                                         { lock.exitTry(); }
        ChainLock& lock;
        JUCE_DECLARE_NON_COPYABLE (ScopedWaiting)
    };

private:
    static constexpr int taken = 1;

    // Takes the state word, spinning briefly, then yielding, then sleeping.
    void acquire() noexcept;

    std::atomic<int> state { 0 };
    juce::CriticalSection edits;   // one editing thread at a time, nesting
    int depth = 0;                 // guarded by edits
};
