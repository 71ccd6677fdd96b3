#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <atomic>

// The fade of a whole chain's output around a scene switch: a fade-out the
// message thread asks for and waits on, and a duck (silence for 25 ms, or
// for a block, then a ramp back up). Ramps take 5 ms.
//
// fadeOutAndWait(), duck() and fadeIn() run on the message thread; apply() on the audio
// thread, once per block after everything else of the chain, allocating nothing.
class ChainFade
{
public:
    // Waits, in 1 ms sleeps, at most 40 ms for the output to reach silence;
    // it stays silent until duck(). Returns at once when rate is 0 or less.
    void fadeOutAndWait (double rate);

    // Holds silence for 25 ms (from reaching it) and ramps back up; ends a fade-out.
    void duck (double rate);

    // Ends a fade-out sooner: silence for holdSamples (at least one), then
    // the ramp back up.
    void fadeIn (int holdSamples);

    void apply (juce::AudioBuffer<float>& buffer, double rate) noexcept;

private:
    std::atomic<bool> fadeOutRequest { false };
    std::atomic<bool> fadeOutReached { false };
    std::atomic<int> duckRequest { 0 };

    // Audio thread
    float gain = 1.0f;
    int duckRemaining = 0;
};
