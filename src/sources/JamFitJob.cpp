#include "sources/JamFitJob.h"
#include "sources/RiffRecorder.h"

namespace
{
    constexpr int stopTimeoutMs = 10000;
}

JamFitJob::JamFitJob (RiffRecorder& e)
    : juce::Thread ("Jam fit"), engine (e)
{
    // Made here on the message thread; the worker only copies it.
    self = this;
}

JamFitJob::~JamFitJob()
{
    stopThread (stopTimeoutMs);
}

bool JamFitJob::start (int part, std::function<void (bool, double)> onFinished)
{
    if (running)
        return false;

    // The last run's thread has posted its result and is leaving.
    stopThread (stopTimeoutMs);

    request = {};

    if (! engine.prepareFit (part, request))
        return false;

    finished = std::move (onFinished);
    tempo = 0.0;
    computed = false;
    running = true;

    // A thread that cannot start fails the fit, reported as any fit is: later.
    if (! startThread())
        postFinish();

    return true;
}

void JamFitJob::run()
{
    computed = JamPartEdits::runFit (request, tempo, [this] { return ! threadShouldExit(); });

    if (! threadShouldExit())
        postFinish();
}

void JamFitJob::postFinish()
{
    juce::MessageManager::callAsync ([job = self]
    {
        if (auto* alive = job.get())
            alive->finish();
    });
}

void JamFitJob::finish()
{
    if (! running)
        return;

    stopThread (stopTimeoutMs);
    const bool fitted = computed && engine.applyFit (request, tempo);
    running = false;
    request = {};

    auto callback = std::move (finished);
    finished = nullptr;

    if (callback != nullptr)
        callback (fitted, fitted ? tempo : 0.0);
}
