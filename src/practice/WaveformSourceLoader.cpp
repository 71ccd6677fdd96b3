/*
 * Runs a reader factory on one thread per opened file and hands the finished reader over when
 * polled. The done flag orders the sharing: the loader thread sets it after its last write to the
 * reader, and poll() takes the reader only once it is set.
 */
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
}

void WaveformSourceLoader::open (const juce::File& file)
{
    cancel();
    retired.reap();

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
        // No thread started; being done lets poll() deliver the file with a null reader.
        job->done.store (true);
    }

    current = std::move (job);
}

void WaveformSourceLoader::cancel()
{
    if (current != nullptr)
    {
        auto job = std::exchange (current, nullptr);
        // This pointer addresses the flag but shares ownership of the whole job.
        retired.add (std::move (job->thread), std::shared_ptr<const std::atomic<bool>> (job, &job->done));
    }
}

WaveformSourceLoader::Result WaveformSourceLoader::poll()
{
    retired.reap();

    if (current == nullptr || ! current->done.load())
        return {};

    // Not joinable when starting the thread failed.
    if (current->thread.joinable())
        current->thread.join();

    Result result { current->file, std::move (current->reader) };
    current.reset();
    return result;
}
