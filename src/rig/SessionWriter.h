#pragma once

#include <juce_core/juce_core.h>
#include <deque>
#include <functional>

// The thread that writes the session files and the library during a preset
// write, one task at a time. Superseded session and scene writes are dropped
// from the queue; preset writes never are. The thread ends only once its
// queue is empty, so the destructor returns after every queued write is done.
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

private:
    void run() override;
    static void runBody (const Task& task);

    const bool synchronous;
    juce::CriticalSection lock;
    std::deque<Task> queue;
    juce::WaitableEvent wakeUp;

    JUCE_DECLARE_NON_COPYABLE (SessionWriter)
};
