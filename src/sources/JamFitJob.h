#pragma once

#include "sources/JamPartEdits.h"
#include <juce_events/juce_events.h>
#include <functional>

class RiffRecorder;

// FIT of one jam part on a thread of its own, so that the message thread
// stays free while a long loop is stretched (seconds for a minute of audio).
// start() copies the part and the tempo on the message thread; the thread
// trims the copy, finds its tempo, lines it up with the beat grid and
// stretches it to whole beats; back on the message thread the result goes
// into the engine as one command, only while the engine is still stopped or
// paused and its audio has not changed since the start.
//
// Message thread, except the work itself. onFinished is called on the message
// thread with whether the part was fitted and the tempo it was fitted to (0
// when not); the caller sets the transport to that tempo. Destroying the job
// stops a running fit, waits for its thread and calls nothing back.
class JamFitJob : private juce::Thread
{
public:
    explicit JamFitJob (RiffRecorder& engine);
    ~JamFitJob() override;

    // False (and no callback) while a fit runs, when the engine is not
    // stopped or paused, or when the part has no audio.
    bool start (int part, std::function<void (bool fitted, double tempo)> onFinished);
    bool isRunning() const noexcept                 { return running; }

private:
    void run() override;
    void postFinish();
    void finish();

    RiffRecorder& engine;
    JamPartEdits::FitRequest request;
    std::function<void (bool, double)> finished;
    double tempo = 0.0;
    bool computed = false, running = false;
    juce::WeakReference<JamFitJob> self;

    JUCE_DECLARE_WEAK_REFERENCEABLE (JamFitJob)
    JUCE_DECLARE_NON_COPYABLE (JamFitJob)
};
