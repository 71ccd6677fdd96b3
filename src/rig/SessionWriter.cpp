/*
 * Callers queue tasks under one lock, and a low-priority thread pops them from the front and runs
 * them outside it. Two events link the sides: wakeUp tells the thread of new work or of the end,
 * taskEnded tells a waiting caller to test its condition again. The running flag, set in the same
 * locked step as the pop, covers the time between an empty queue and a finished write.
 */
#include "rig/SessionWriter.h"

SessionWriter::SessionWriter (bool sync)
    : juce::Thread ("Session writer"), synchronous (sync)
{
    if (! synchronous)
        startThread (juce::Thread::Priority::low);
}

SessionWriter::~SessionWriter()
{
    // The exit flag goes first, so that the woken thread finds it. run() looks at it only when the
    // queue is empty, and -1 waits without a limit.
    signalThreadShouldExit();
    wakeUp.signal();
    stopThread (-1);
}

void SessionWriter::runBody (const Task& task)
{
    try
    {
        if (task.body != nullptr)
            task.body();
    }
    catch (...)
    {
        juce::Logger::writeToLog ("The last session could not be written.");
    }
}

void SessionWriter::enqueue (Task task)
{
    if (synchronous)
    {
        runBody (task);
        return;
    }

    {
        const juce::ScopedLock sl (lock);

        if (task.kind == sessionWrite || task.kind == sceneWrite)
        {
            const auto superseded = [kind = task.kind] (const Task& t)
            {
                // A session write replaces queued writes of both kinds, a scene write only scene
                // writes: with a session and a scene queued, a new scene leaves the session and
                // itself.
                return t.kind == sceneWrite || (kind == sessionWrite && t.kind == sessionWrite);
            };

            queue.erase (std::remove_if (queue.begin(), queue.end(), superseded), queue.end());
        }

        task.generation = generation;
        queue.push_back (std::move (task));
    }

    wakeUp.signal();
}

bool SessionWriter::waitUntil (const std::function<bool()>& done, int timeoutMs)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) juce::jmax (0, timeoutMs);

    for (;;)
    {
        {
            const juce::ScopedLock sl (lock);

            if (done())
                return true;
        }

        const auto now = juce::Time::getMillisecondCounter();

        if (now >= end)
            return false;

        // Another waiter can take the signal of this auto-reset event, so the condition is tested
        // again after 50 ms at the latest.
        taskEnded.wait ((int) juce::jmin ((juce::uint32) 50, end - now));
    }
}

bool SessionWriter::flush (int timeoutMs)
{
    return synchronous || waitUntil ([this] { return queue.empty() && ! running; }, timeoutMs);
}

void SessionWriter::startNewGeneration (int timeoutMs)
{
    {
        const juce::ScopedLock sl (lock);
        ++generation;

        queue.erase (std::remove_if (queue.begin(), queue.end(),
                                     [] (const Task& t) { return t.kind != presetWrite; }),
                     queue.end());
    }

    if (! synchronous)
        waitUntil ([this] { return ! running; }, timeoutMs);
}

juce::Array<int> SessionWriter::getQueuedKinds() const
{
    const juce::ScopedLock sl (lock);
    juce::Array<int> kinds;

    for (const auto& t : queue)
        kinds.add (t.kind);

    return kinds;
}

void SessionWriter::run()
{
    for (;;)
    {
        Task task;
        bool popped = false, have = false;

        {
            const juce::ScopedLock sl (lock);

            if (! queue.empty())
            {
                task = std::move (queue.front());
                queue.pop_front();
                popped = true;
                // A session or scene write of an older generation never runs.
                have = task.kind == presetWrite || task.generation == generation;
                running = have;
            }
            else if (threadShouldExit())
            {
                return;
            }
        }

        if (have)
        {
            runBody (task);

            const juce::ScopedLock sl (lock);
            running = false;
        }

        // A dropped task signals too, since it may have been the last one that flush() was waiting
        // for.
        if (popped)
            taskEnded.signal();
        else
            wakeUp.wait (500);
    }
}
