#pragma once

#include <juce_core/juce_core.h>
#include <atomic>

// The handshake between an engine's audio-thread passes and the message-thread
// operations that replace or rewrite what those passes read (the tuner's,
// the recorder's and the jam looper's buffers). The message thread raises a
// suspended flag and waits, in 1 ms sleeps, until no pass is inside; while
// the flag is up the audio thread skips the engine for that block.
//
// A pass never waits, locks or allocates. suspend and resume belong to one
// thread at a time (the engine serialises its editing operations).
class AudioSuspension
{
public:
    // One audio-thread pass through the engine; false (skipped) while suspended.
    class Pass
    {
    public:
        explicit Pass (AudioSuspension& s) noexcept : owner (s)
        {
            if (owner.suspended.load())
                return;

            owner.busy.fetch_add (1);

            // The second look closes the gap between the first and the count.
            if (owner.suspended.load())
            {
                owner.busy.fetch_sub (1);
                return;
            }

            inside = true;
        }

        ~Pass()
        {
            if (inside)
                owner.busy.fetch_sub (1);
        }

        explicit operator bool() const noexcept  { return inside; }

    private:
        AudioSuspension& owner;
        bool inside = false;

        JUCE_DECLARE_NON_COPYABLE (Pass)
    };

    // Raises the flag and waits until no pass is inside, at most maxTries
    // sleeps of 1 ms (without a limit when negative). False, with the flag
    // lowered again, when a pass stayed inside.
    bool suspend (int maxTries = -1)
    {
        suspended.store (true);

        for (int tries = 0; busy.load() != 0; ++tries)
        {
            if (maxTries >= 0 && tries >= maxTries)
            {
                suspended.store (false);
                return false;
            }

            juce::Thread::sleep (1);
        }

        return true;
    }

    void resume() noexcept  { suspended.store (false); }

private:
    std::atomic<bool> suspended { false };
    std::atomic<int> busy { 0 };
};
