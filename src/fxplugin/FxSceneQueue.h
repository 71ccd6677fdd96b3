#pragma once

#include <juce_core/juce_core.h>
#include <array>
#include <atomic>

// The scenes the DAW asks for through the `scene` parameter, in the order it
// asks, until the message thread has switched to each. Requests arrive on
// any thread (the DAW's audio thread while it delivers a block, its UI
// thread through the edit controller); a request for the scene the
// parameter already showed is dropped, so one change seen on two paths is
// switched once.
//
// Every request gets a serial number; the message thread marks each one
// applied after its switch, and a thread that must not go on before the
// switches (an offline render) waits for the serials it saw. When more
// requests wait than the queue holds, the oldest give way: the DAW's latest
// scene wins.
//
// request(), noteShown() and the serial queries may run on any thread and
// are lock-free (a few atomic stores, nothing that waits or allocates);
// next() and markApplied() are the message thread's.
class FxSceneQueue
{
public:
    static constexpr int capacity = 256;

    // A scene the DAW asks for; true when it was queued.
    bool request (int scene) noexcept;
    // The parameter now shows this scene without anything to switch (the
    // processor moved it itself).
    void noteShown (int scene) noexcept;

    // The oldest queued scene, -1 when there is none. It counts as applied
    // at the next markApplied().
    int next() noexcept;
    void markApplied() noexcept;

    bool hasUnapplied() const noexcept     { return applied.load() < requested.load(); }
    juce::uint32 lastRequested() const noexcept { return requested.load(); }
    bool isApplied (juce::uint32 serial) const noexcept { return applied.load() >= serial; }

private:
    // Serial 0 marks an entry being written.
    struct Entry
    {
        std::atomic<int> scene { 0 };
        std::atomic<juce::uint32> serial { 0 };
    };

    std::array<Entry, capacity> entries {};
    std::atomic<int> lastSeen { 0 };
    std::atomic<juce::uint32> requested { 0 }, applied { 0 };
    juce::uint32 taken = 0;   // message thread: the serial next() last gave
};
