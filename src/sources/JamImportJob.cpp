/*
 * Decodes one file at a time on a worker and hands the result over on the message thread. start()
 * stores the request, run() fills decoded and posts a message, and finish() joins the thread
 * before it reads decoded, so the shared fields need no lock.
 */
#include "sources/JamImportJob.h"
#include "sources/JamLooperModel.h"
#include "sources/RiffRecorder.h"

namespace
{
    constexpr int stopTimeoutMs = 10000;
}

JamImportJob::JamImportJob (RiffRecorder& e)
    : juce::Thread ("Jam import"), engine (e)
{
    self = this;
}

JamImportJob::~JamImportJob()
{
    stopThread (stopTimeoutMs);
}

bool JamImportJob::start (int newPart, const juce::File& newFile, std::function<void (bool, bool)> onFinished)
{
    if (running || ! engine.activate())
        return false;

    // The last run's thread has posted its result and is leaving.
    stopThread (stopTimeoutMs);

    part = newPart;
    file = newFile;
    decoded.reset();
    finished = std::move (onFinished);
    running = true;

    // Without a thread the decode blocks the caller, but finish() is still posted, so the callback
    // never fires inside start().
    if (! startThread())
        run();

    return true;
}

void JamImportJob::run()
{
    decoded = engine.decodePartFile (part, file, true);

    juce::MessageManager::callAsync ([job = self]
    {
        if (auto* alive = job.get())
            alive->finish();
    });
}

void JamImportJob::finish()
{
    if (! running)
        return;

    stopThread (stopTimeoutMs);
    const bool imported = decoded != nullptr && engine.useDecodedPart (part, *decoded, file, true);
    const bool truncated = imported && engine.wasImportTruncated();
    // Cleared, and the callback moved out, before calling it, so that the callback may start
    // another import.
    running = false;
    decoded.reset();

    auto callback = std::move (finished);
    finished = nullptr;

    if (callback != nullptr)
        callback (imported, truncated);
}
