#pragma once

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

// Worker threads whose result is no longer wanted (a superseded or cancelled
// file load). Each is joined once its done flag is set, which is the thread's
// last act, so reap() never blocks the message thread on a thread at work.
//
// Destruction waits about 2 s for the ones still running; a thread stuck in
// file I/O past that is detached and ends on its own, so it must hold its own
// shares of everything it touches (the done flag is shared for that reason).
// Message thread only.
class RetiredThreads
{
public:
    RetiredThreads() = default;
    ~RetiredThreads();

    // A thread given without a flag is joined at once.
    void add (std::thread thread, std::shared_ptr<const std::atomic<bool>> done);

    // Joins the finished threads and forgets them.
    void reap();

    int size() const noexcept       { return (int) threads.size(); }
    bool isEmpty() const noexcept   { return threads.empty(); }

private:
    struct Entry
    {
        std::thread thread;
        std::shared_ptr<const std::atomic<bool>> done;
    };

    std::vector<Entry> threads;

    RetiredThreads (const RetiredThreads&) = delete;
    RetiredThreads& operator= (const RetiredThreads&) = delete;
};
