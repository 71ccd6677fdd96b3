/*
 * Carries a command's body to the audio thread through one atomic state: run posts a pointer to
 * it, runHanded claims it by compare-exchange, runs it and marks it done, and run then collects
 * the result. When the device is not calling back, run takes the suspension instead and runs the
 * body itself. Both ways hold the same lock, and a posted body runs once or not at all.
 */
#include "sources/JamCommandHandover.h"
#include <thread>

namespace
{
    constexpr int suspensionTries = 250;
}

JamCommandHandover::Pass::Pass (JamCommandHandover& h) noexcept
    : pass (h.handshake), entered (pass && ! h.unavailable.load() && ! h.converting.load())
{
}

JamCommandHandover::Suspension::Suspension (JamCommandHandover& h, bool withoutLimit)
    : owner (h), held (h.suspend (withoutLimit))
{
}

JamCommandHandover::Suspension::~Suspension()
{
    if (held)
        owner.resume();
}

bool JamCommandHandover::suspend (bool withoutLimit)
{
    lock.enter();

    // The lock is re-entrant, so a nested suspend arrives here and only counts; the last resume
    // releases the handshake.
    if (lockDepth > 0)
    {
        ++lockDepth;
        return true;
    }

    if (! handshake.suspend (withoutLimit ? -1 : suspensionTries))
    {
        lock.exit();
        return false;
    }

    lockDepth = 1;
    return true;
}

void JamCommandHandover::resume()
{
    if (--lockDepth == 0)
        handshake.resume();

    lock.exit();
}

// Bodies call other bodies directly; a command reached from inside a body
// runs inline.
bool JamCommandHandover::run (const std::function<bool()>& body)
{
    if (commandDepth.load() > 0)
        return body();

    if (converting.load())
        return false;

    auto inside = [this, &body]
    {
        ++commandDepth;
        const bool done = body();
        --commandDepth;
        return done;
    };

    if (! audioThreadRunning.load() || unavailable.load())
    {
        Suspension suspension (*this);
        return suspension && inside();
    }

    const juce::ScopedLock sl (lock);
    const std::function<bool()> handed (inside);
    handover = &handed;
    handoverResult = false;
    handoverState.store (handoverPosted);

    for (int tries = 0; tries < suspensionTries && handoverState.load() != handoverDone; ++tries)
        juce::Thread::sleep (1);

    // Withdraws the command if it is still unclaimed. Once claimed, run must stay until it is
    // done, because handed lives on this stack.
    int expected = handoverPosted;

    if (handoverState.compare_exchange_strong (expected, handoverIdle))
    {
        handover = nullptr;
        return false;     // never taken: nothing changed
    }

    // Taken: it finishes within the audio pass under way.
    while (handoverState.load() != handoverDone)
        std::this_thread::yield();

    handover = nullptr;
    handoverState.store (handoverIdle);
    return handoverResult;
}

bool JamCommandHandover::read (const std::function<bool()>& body) const
{
    const juce::ScopedLock sl (lock);
    return ! converting.load() && body();
}

void JamCommandHandover::runHanded() noexcept
{
    int expected = handoverPosted;

    if (handoverState.compare_exchange_strong (expected, handoverRunning))
    {
        // The result goes in before the state turns done, since run reads it as soon as it sees
        // that.
        handoverResult = (*handover)();
        handoverState.store (handoverDone);
    }
}
