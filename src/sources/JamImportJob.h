#pragma once

#include <juce_events/juce_events.h>
#include <functional>
#include <memory>

class JamLooperModel;
class RiffRecorder;

// An audio file decoded for a jam part on a thread of its own, so that the
// message thread stays free while a long file is read and resampled (a ten
// minute file takes seconds). The decoded part goes into the engine on the
// message thread as one command, refused as a drop onto a busy engine is.
//
// Message thread, except the decoding. onFinished is called on the message
// thread with whether the part took the file and whether the file was longer
// than a part holds (the part then has the file's first 60 s). Destroying
// the job waits for its thread and calls nothing back.
class JamImportJob : private juce::Thread
{
public:
    explicit JamImportJob (RiffRecorder& engine);
    ~JamImportJob() override;

    // False (and no callback) while an import runs or when the engine has no
    // buffers for the part.
    bool start (int part, const juce::File& file, std::function<void (bool imported, bool truncated)> onFinished);
    bool isRunning() const noexcept                 { return running; }

private:
    void run() override;
    void finish();

    RiffRecorder& engine;
    int part = 0;
    juce::File file;
    std::unique_ptr<JamLooperModel> decoded;
    std::function<void (bool, bool)> finished;
    bool running = false;
    juce::WeakReference<JamImportJob> self;

    JUCE_DECLARE_WEAK_REFERENCEABLE (JamImportJob)
    JUCE_DECLARE_NON_COPYABLE (JamImportJob)
};
