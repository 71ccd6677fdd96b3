#pragma once

#include "rig/PresetLibrary.h"
#include "rig/SessionWriter.h"

// A background save of the playing rig over its preset. The library write
// runs on the session writer thread, on a clone of the live library, so
// neither the interface nor the audio waits for the encoding and the file;
// this thread only waits for it, and a 50 ms timer hands the result back to
// the message thread.
class PresetWriteTask : private juce::Thread,
                        private juce::Timer
{
public:
    using Completion = std::function<void (PresetWriteTask&)>;

    PresetWriteTask (Preset rig, std::unique_ptr<PresetLibrary> clone, SessionWriter& writer, Completion completion);
    ~PresetWriteTask() override;

    // Starts the thread and the watch timer (message thread).
    void start();
    bool isRunning() const { return isThreadRunning() || isTimerRunning(); }

    const Preset& getRig() const noexcept { return rig; }
    int getResultIndex() const noexcept { return resultIndex.load(); }
    PresetLibrary& getClone() noexcept { return *clone; }

    // Brings a finished write into the live library: it takes the clone's
    // content when nothing changed it since revisionAtStart, else the rig is
    // stored into it once more. The index of the saved preset, or -1.
    int finishInto (PresetLibrary& live, juce::uint64 revisionAtStart);

private:
    void run() override;
    void timerCallback() override;
    void writeLibrary();

    Preset rig;
    std::atomic<int> resultIndex { -1 };
    std::unique_ptr<PresetLibrary> clone;
    SessionWriter& writer;
    Completion completion;
    juce::WaitableEvent written;

    JUCE_DECLARE_NON_COPYABLE (PresetWriteTask)
};
