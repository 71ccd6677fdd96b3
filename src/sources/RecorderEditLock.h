#pragma once

#include "sources/AudioSuspension.h"
#include <juce_core/juce_core.h>

// The audio recorder's editing lock with the suspended-flag handshake: a
// Scope enters the lock and, as the first of an operation's nested scopes,
// suspends the audio thread's passes until the last scope leaves. Message
// thread (the device's start included); the audio thread only passes
// through getSuspension().
class RecorderEditLock
{
public:
    class Scope
    {
    public:
        // Gives up (false) after that many tries of the handshake; -1 waits without a limit.
        Scope (RecorderEditLock& lock, int tries);
        ~Scope();

        explicit operator bool() const noexcept  { return entered; }

    private:
        RecorderEditLock& owner;
        bool entered = false;

        JUCE_DECLARE_NON_COPYABLE (Scope)
    };

    // The lock alone: no edit and no device start meanwhile, the audio thread going on.
    juce::CriticalSection& getLock() noexcept        { return lock; }
    AudioSuspension& getSuspension() noexcept        { return suspension; }

private:
    AudioSuspension suspension;
    juce::CriticalSection lock;
    int depth = 0;
};
