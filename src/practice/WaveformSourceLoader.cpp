#include "practice/WaveformSourceLoader.h"
#include "audio/ExtraAudioFormats.h"
#include "sources/PracticePlayer.h"

WaveformSourceLoader::WaveformSourceLoader (ReaderFactory f)
    : factory (f ? std::move (f) : PracticePlayer::makeReaderFactory (registerAudioFormats))
{
}

WaveformSourceLoader::~WaveformSourceLoader()
{
    cancel();

    for (int attempt = 0; attempt < 400 && ! retired.empty(); ++attempt)
    {
        reap();

        if (! retired.empty())
            juce::Thread::sleep (5);
    }

    for (auto& job : retired)
        if (job->thread.joinable())
            job->thread.detach();
}

void WaveformSourceLoader::open (const juce::File& file)
{
    cancel();
    reap();

    auto job = std::make_shared<Job>();
    job->file = file;

    try
    {
        // The thread holds its own share of the job, so a detached one never
        // writes into freed memory.
        job->thread = std::thread ([job, f = factory]
        {
            try
            {
                job->reader = f (job->file);
            }
            catch (...)
            {
                job->reader.reset();
            }

            job->done.store (true);
        });
    }
    catch (...)
    {
        job->done.store (true);
    }

    current = std::move (job);
}

void WaveformSourceLoader::cancel()
{
    if (current != nullptr)
        retired.push_back (std::exchange (current, nullptr));
}

WaveformSourceLoader::Result WaveformSourceLoader::poll()
{
    reap();

    if (current == nullptr || ! current->done.load())
        return {};

    if (current->thread.joinable())
        current->thread.join();

    Result result { current->file, std::move (current->reader) };
    current.reset();
    return result;
}

void WaveformSourceLoader::reap()
{
    for (auto it = retired.begin(); it != retired.end();)
    {
        if ((*it)->done.load())
        {
            if ((*it)->thread.joinable())
                (*it)->thread.join();

            it = retired.erase (it);
        }
        else
        {
            ++it;
        }
    }
}
