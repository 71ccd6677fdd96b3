/*
 * Runs one save from start() to finishInto(): the thread queues writeLibrary() and sleeps until it
 * signals, while the timer polls for the thread's end and then calls the completion. The index
 * passes between the threads through an atomic.
 */
#include "rig/PresetWriteTask.h"

PresetWriteTask::PresetWriteTask (Preset r, std::unique_ptr<PresetLibrary> c, SessionWriter& w, Completion done)
    : juce::Thread ("Preset save"), rig (std::move (r)), clone (std::move (c)), writer (w), completion (std::move (done))
{
}

PresetWriteTask::~PresetWriteTask()
{
    stopTimer();
    stopThread (-1);
}

void PresetWriteTask::start()
{
    startThread (juce::Thread::Priority::normal);
    startTimer (50);
}

void PresetWriteTask::run()
{
    writer.postPresetWrite ([this] { writeLibrary(); });
    written.wait (-1);
}

void PresetWriteTask::writeLibrary()
{
    int index = -1;

    try
    {
        index = clone->savePreset (rig);
    }
    catch (...)
    {
        index = -1;
    }

    // Stored before the signal, so the result is readable once the waiting thread has ended.
    resultIndex = index;
    written.signal();
}

void PresetWriteTask::timerCallback()
{
    if (isThreadRunning())
        return;

    // Stopped first, so the completion runs once and finds isRunning() false.
    stopTimer();

    if (completion != nullptr)
        completion (*this);
}

int PresetWriteTask::finishInto (PresetLibrary& live, juce::uint64 revisionAtStart)
{
    const auto index = resultIndex.load();

    if (index < 0)
        return -1;

    if (live.getRevision() == revisionAtStart)
    {
        live.adoptContentFrom (*clone);
        return index;
    }

    return live.savePreset (rig);
}
