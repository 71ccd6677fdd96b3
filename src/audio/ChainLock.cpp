/*
 * Edits take the mutex first and the state word only at the outermost level, so a nested edit
 * never waits for a word its own thread holds.
 */
#include "audio/ChainLock.h"

void ChainLock::acquire() noexcept
{
    for (int attempt = 0; ! tryEnter(); ++attempt)
    {
        if (attempt < 64)
            continue;

        if (attempt < 1000)
            juce::Thread::yield();
        else
            juce::Thread::sleep (1);
    }
}

void ChainLock::enter() noexcept
{
    edits.enter();

    if (depth++ == 0)
        acquire();
}

void ChainLock::exit() noexcept
{
    if (--depth == 0)
        exitTry();

    edits.exit();
}

void ChainLock::enterWaiting() noexcept
{
    acquire();
}
