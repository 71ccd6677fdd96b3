#pragma once

#include "sources/AudioSuspension.h"
#include <juce_core/juce_core.h>
#include <atomic>
#include <functional>

// How the jam looper's commands reach the state its audio thread reads.
// Every command that changes several fields hands its change over as one
// unit: while the device runs, the audio thread applies it at the start of
// its next block (runHanded) and the command waits for that, 1 ms at a
// time, at most 250 times, so no block is skipped; otherwise it runs inside
// the suspension, which waits the same way for any audio pass to leave. A
// command that cannot get through changes nothing and reports false.
//
// Threads: run, the suspension and read run on the message thread (the
// suspension is re-entrant there); Pass and runHanded on the audio thread,
// which never waits, locks or allocates.
class JamCommandHandover
{
public:
    JamCommandHandover() = default;

    //==============================================================================
    // The audio thread.

    // One audio pass; false (the pass must skip) while a command holds the
    // suspension, the engine is unavailable or its audio is being converted.
    class Pass
    {
    public:
        explicit Pass (JamCommandHandover& h) noexcept;
        explicit operator bool() const noexcept              { return entered; }
    private:
        AudioSuspension::Pass pass;
        bool entered;
        JUCE_DECLARE_NON_COPYABLE (Pass)
    };

    // Runs the command posted by the message thread, if one waits.
    void runHanded() noexcept;

    //==============================================================================
    // The message thread.

    // Runs the body as one unit (see above). A body may run other commands:
    // those run inline. Declined (false) while the audio is being converted.
    bool run (const std::function<bool()>& body);

    // Runs the body on the calling thread while no command can run and no
    // device start can replace the buffers; audio passes go on. For readers
    // of what only a command lets the audio thread write. Declined (false)
    // while the audio is being converted.
    bool read (const std::function<bool()>& body) const;

    // Set while the device calls back: commands are then handed over.
    void setAudioThreadRunning (bool running) noexcept     { audioThreadRunning = running; }

    void setUnavailable (bool isUnavailable) noexcept      { unavailable = isUnavailable; }
    bool isUnavailable() const noexcept                    { return unavailable.load(); }

    // Any thread: the parts' audio is being converted to a new rate, off
    // the message thread; no pass, command or read reaches it meanwhile.
    void setConverting (bool isConverting) noexcept        { converting = isConverting; }
    bool isConverting() const noexcept                     { return converting.load(); }

    // Held for the whole of a device start, with no limit on the wait; the
    // code inside runs as a command body, so commands it calls run inline.
    class Suspension
    {
    public:
        explicit Suspension (JamCommandHandover& h, bool withoutLimit = false);
        ~Suspension();
        explicit operator bool() const noexcept              { return held; }
    private:
        JamCommandHandover& owner;
        bool held;
        JUCE_DECLARE_NON_COPYABLE (Suspension)
    };

    class ScopedCommand
    {
    public:
        explicit ScopedCommand (JamCommandHandover& h) : owner (h)   { ++owner.commandDepth; }
        ~ScopedCommand()                                             { --owner.commandDepth; }
    private:
        JamCommandHandover& owner;
        JUCE_DECLARE_NON_COPYABLE (ScopedCommand)
    };

private:
    bool suspend (bool withoutLimit);
    void resume();

    enum { handoverIdle = 0, handoverPosted, handoverRunning, handoverDone };
    std::atomic<bool> audioThreadRunning { false };
    std::atomic<int> handoverState { handoverIdle }, commandDepth { 0 };
    const std::function<bool()>* handover = nullptr;
    bool handoverResult = false;

    // The suspension, re-entrant on the message thread through lockDepth.
    AudioSuspension handshake;
    std::atomic<bool> unavailable { false }, converting { false };
    juce::CriticalSection lock;
    int lockDepth = 0;

    JUCE_DECLARE_NON_COPYABLE (JamCommandHandover)
};
