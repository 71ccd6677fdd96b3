#pragma once

#include <juce_core/juce_core.h>
#include <deque>
#include <functional>

// The thread that writes the session files and the library during a preset
// write, one task at a time. Superseded session and scene writes are dropped
// from the queue; preset writes never are. The thread ends only once its
// queue is empty, so the destructor returns after every queued write is done.
//
// Each task carries the generation it was queued in. A new generation (the
// profile folder was replaced under the writer) drops the session and scene
// writes of the older ones, so that a rig captured before a restore never
// lands in the restored profile.
class SessionWriter : private juce::Thread
{
public:
    enum Kind
    {
        sessionWrite = 0,
        sceneWrite = 1,
        presetWrite = 2
    };

    struct Task
    {
        int kind = sessionWrite;
        std::function<void()> body;
        int generation = 0;   // set when queued
    };

    // A synchronous writer runs every task on the caller's thread.
    explicit SessionWriter (bool synchronous = false);
    ~SessionWriter() override;

    void enqueue (Task task);
    void postSessionWrite (std::function<void()> body)  { enqueue ({ sessionWrite, std::move (body) }); }
    void postSceneWrite (std::function<void()> body)    { enqueue ({ sceneWrite, std::move (body) }); }
    void postPresetWrite (std::function<void()> body)   { enqueue ({ presetWrite, std::move (body) }); }

    // The kinds of the tasks waiting, oldest first.
    juce::Array<int> getQueuedKinds() const;

    // Waits (at most timeoutMs) until every queued task has been written;
    // false when the time ran out.
    bool flush (int timeoutMs);
    // Starts a new generation: the session and scene writes still queued are
    // dropped, and a task that runs now is waited for (at most timeoutMs).
    void startNewGeneration (int timeoutMs);

private:
    void run() override;
    static void runBody (const Task& task);

    bool waitUntil (const std::function<bool()>& done, int timeoutMs);

    const bool synchronous;
    juce::CriticalSection lock;
    std::deque<Task> queue;
    bool running = false;   // a task runs
    int generation = 0;
    juce::WaitableEvent wakeUp, taskEnded;

    JUCE_DECLARE_NON_COPYABLE (SessionWriter)
};
