#pragma once

#include "sources/JamOverview.h"
#include "sources/JamPartStore.h"
#include "sources/JamState.h"
#include <array>
#include <atomic>

// The jam looper's state and the transitions of its take and dub cycle: the
// format set at device start, the tempo copied from the Transport, the
// settings, the looper's own transport, and the parts' audio (store) with
// their overview peaks. The engine (RiffRecorder) runs every change here as
// one of its commands or from its audio pass; the getters read single
// atomics.
//
// Threads: the transitions run inside a command (see JamCommandHandover) or
// on the audio thread; they never allocate, lock or log. The fields are
// atomics so the message thread may read them at any time; only the
// transitions and command bodies write them.
class JamLooperModel
{
public:
    static constexpr int maxBars = 12;
    static constexpr int looperDubLength = 1 << 30;

    JamLooperModel() = default;

    static bool isValidPart (int part) noexcept              { return part == 0 || part == 1; }

    //==============================================================================
    // The shared calculations (both threads).
    int barsToSamples (int bars) const noexcept;
    int samplesToBars (int samples) const noexcept;
    int loopLengthOf (int part) const noexcept;
    int takeLengthFor (int part) const noexcept;
    bool partHasLoop (int part) const noexcept;
    int firstPlayablePart() const noexcept;
    int nextPartAfter (int part, bool loop) const noexcept;
    int followingPart (int part) const noexcept;
    bool isBusyState() const noexcept;
    bool anyDrumsOn() const noexcept;
    int barsOf (int part) const noexcept                     { return isValidPart (part) ? store.part (part).bars.load() : 1; }
    // The right channel as the loops play it: the left one for a mono engine.
    const float* partRight (int part) const noexcept;

    //==============================================================================
    // Model changes (inside a command or on the audio thread).
    void refreshPlayingPart() noexcept;
    void updateLoopLength (int part) noexcept;
    void resetPart (int part) noexcept;
    void markPartsWithLoopsUnsaved() noexcept;
    void setPartLength (int part, int length, bool rebar) noexcept;
    void clearTransport() noexcept;
    void dropPendingDub() noexcept;
    void startCountIn() noexcept;
    void cancelCountIn() noexcept;
    bool cancelRecordNextLocked() noexcept;
    void finishTakeEarly() noexcept;
    void stopLocked() noexcept;

    // The take and dub cycle.
    void beginTake() noexcept;
    void advanceTake() noexcept;
    void finishTake() noexcept;
    void startDubPass (int part) noexcept;
    void closeDubPass() noexcept;
    void finishDub() noexcept;
    bool startQueuedRecord() noexcept;

    // The bodies of the engine's commands of the same names. started: the
    // part whose start the engine reports, -1 for none.
    bool record (int& started) noexcept;
    // DUB in three steps: the plan (false: refused), the undo copies of
    // the parts it sums into, made before the command, and the command's body.
    struct DubPlan
    {
        int list[2] = { -1, -1 };
        int count = 0, state = 0, mode = 0;
        bool two = false;
    };

    bool planDub (DubPlan& plan) const noexcept;
    void saveDubUndo (const DubPlan& plan) noexcept;
    bool dub (const DubPlan& plan, int& started) noexcept;
    bool play (int& started) noexcept;
    void applyPlayMode (int mode) noexcept;
    void applyTwoParts (bool on) noexcept;

    //==============================================================================
    // Format, set by the device start.
    std::atomic<double> sampleRate { 48000.0 };
    std::atomic<int> numChannels { 2 }, capacity { 0 };

    JamPartStore store;
    JamOverview overview;

    // Settings.
    std::atomic<bool> twoParts { true }, fills { true }, looping { true }, looperMode { false }, recEndsWithDubFlag { false };
    std::array<std::atomic<bool>, 2> drumsOn { { true, true } };
    std::atomic<float> loopGain { 0.39810717f }, drumGain { 0.31622777f };   // -8 dB, -10 dB
    std::atomic<int> countInBars { 0 }, playMode { 0 }, activePart { 0 }, drumKit { 1 };

    // The tempo, copied from the Transport every block.
    std::atomic<double> bpm { 120.0 };
    std::atomic<int> quarterBeatsPerBar { 4 }, numerator { 4 }, denominator { 4 };

    // The looper's own transport.
    std::atomic<int> state { JamState::idle };
    std::atomic<int> countInRemaining { 0 };
    std::atomic<bool> countInDone { false }, countInAnchorPending { false }, takeLeadsToDub { false };
    std::atomic<double> countInAnchor { 0.0 };
    std::array<std::atomic<int>, 2> recOrder { { -1, -1 } };
    std::atomic<int> recCount { 0 }, recIndex { 0 }, recPart { 0 }, takePos { 0 }, takeLength { 0 };
    std::atomic<bool> recordNext { false }, recordNextFromPlaying { false }, queuedRecord { false };
    std::atomic<int> playingPart { 0 }, playPos { 0 };
    std::array<std::atomic<int>, 2> dubList { { -1, -1 } };
    std::atomic<int> dubCount { 0 }, dubIndex { 0 }, dubRemaining { 0 }, pendingDubPart { -1 };
    std::atomic<bool> dubPending { false };
    std::atomic<bool> drumsOnly { false }, drumsOnlyAnchored { false }, resumeAnchor { false };
    std::atomic<double> drumsOnlyAnchor { 0.0 };
    std::atomic<int> barIndex { 0 };
    std::atomic<float> barFraction { 0.0f };
    std::atomic<bool> drumClockReset { false };

    JUCE_DECLARE_NON_COPYABLE (JamLooperModel)
};
