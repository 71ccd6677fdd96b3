#include "rig/SessionWriter.h"

SessionWriter::SessionWriter (bool sync)
    : juce::Thread ("Session writer"), synchronous (sync)
{
    if (! synchronous)
        startThread (juce::Thread::Priority::low);
}

SessionWriter::~SessionWriter()
{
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
                return t.kind == sceneWrite || (kind == sessionWrite && t.kind == sessionWrite);
            };

            queue.erase (std::remove_if (queue.begin(), queue.end(), superseded), queue.end());
        }

        queue.push_back (std::move (task));
    }

    wakeUp.signal();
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
        bool have = false;

        {
            const juce::ScopedLock sl (lock);

            if (! queue.empty())
            {
                task = std::move (queue.front());
                queue.pop_front();
                have = true;
            }
            else if (threadShouldExit())
            {
                return;
            }
        }

        if (have)
            runBody (task);
        else
            wakeUp.wait (500);
    }
}
