#pragma once

#include <atomic>
#include <functional>
#include <string>

// Counts what an audio thread must never do, on the threads marked as audio
// threads only, apart from what hosted plug-ins do inside their calls: heap allocations and frees, mutex locks (and of those, the
// ones that had to wait), condition and semaphore waits, sleeps and yields,
// writes and futex waits. The test executables that link it interpose the C
// library's functions for that (malloc and free beside AllocationCounter,
// pthread_mutex_lock, write, syscall and the rest); on other threads they
// only pass the call on.
class AudioThreadGuard
{
public:
    struct Counts
    {
        long allocations = 0, frees = 0, locks = 0, lockWaits = 0, waits = 0, writes = 0;
        // Anything of the above met inside a hosted plug-in's guarded call
        // (the plug-in's code and JUCE's VST3 host around it), counted here
        // instead: what the program itself does is counted above.
        long inPlugins = 0;

        // Nothing that waits or allocates. A mutex taken without waiting is
        // counted apart: JUCE's parameter notifications take one (in Tonmarr
        // FX's wrapper, and in a hosted plug-in's when its state changes).
        bool isClean() const noexcept
        {
            return allocations == 0 && frees == 0 && lockWaits == 0 && waits == 0 && writes == 0;
        }

        std::string describe() const;
    };

    // Counts from zero while it lives.
    AudioThreadGuard();

    Counts counts() const noexcept;

    // What the interposed functions call.
    static bool isMarked() noexcept;
    static void noteAllocation() noexcept;
    static void noteFree() noexcept;

    // Runs jobs on a thread of its own, marked as an audio thread only while
    // a job runs: a DAW's or a device's audio thread that lives across blocks.
    class Thread
    {
    public:
        Thread();
        ~Thread();

        // Runs the job there and returns when it is done.
        void run (const std::function<void()>& job);

    private:
        struct State;
        State* state;
    };
};
