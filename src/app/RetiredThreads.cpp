/*
 * Keeps threads with their done flags until reap() finds the flag set and joins them. The
 * destructor polls reap() every 5 ms, up to 400 times, before letting go of the rest.
 */
#include "app/RetiredThreads.h"

#include <chrono>

RetiredThreads::~RetiredThreads()
{
    for (int attempt = 0; attempt < 400 && ! threads.empty(); ++attempt)
    {
        reap();

        if (! threads.empty())
            std::this_thread::sleep_for (std::chrono::milliseconds (5));
    }

    // Destroying a joinable std::thread would terminate the process.
    for (auto& entry : threads)
        if (entry.thread.joinable())
            entry.thread.detach();
}

void RetiredThreads::add (std::thread thread, std::shared_ptr<const std::atomic<bool>> done)
{
    if (! thread.joinable())
        return;

    // reap() reads the flag unchecked, so no entry may lack one.
    if (done == nullptr)
    {
        thread.join();
        return;
    }

    threads.push_back ({ std::move (thread), std::move (done) });
}

void RetiredThreads::reap()
{
    for (auto it = threads.begin(); it != threads.end();)
    {
        if (it->done->load())
        {
            it->thread.join();
            it = threads.erase (it);
        }
        else
        {
            ++it;
        }
    }
}
