#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <atomic>

class PluginChain;

// The fixed frame in which Tonmarr FX runs its hosted chain on the DAW's
// audio thread: a stereo work buffer, the DAW's block cut into chunks of the
// prepared size, linear gain ramps per chunk (a new gain or a return from
// silence is never stepped), a dry ring that delays the input by the reported
// latency while the DAW bypasses the plug-in (so its delay compensation stays
// right), and silence while the rig is replaced.
//
// The controls are atomics that the message thread (or the DAW's prepare
// thread) sets; process() and the peaks are the audio thread's. process()
// never allocates, locks or logs: prepare() sizes every buffer, and the DAW
// does not process while it prepares. The chain plays the slots its edits
// last published, without waiting for them.
class FxAudioPath
{
public:
    // The longest delay the ring keeps for the DAW's bypass.
    static constexpr int maxDelaySamples = 32768;
    static constexpr int midiReserveBytes = 32768;

    FxAudioPath();

    //==============================================================================
    // Preparation (not concurrent with process)
    void prepare (int blockSize);
    int getChunkSize() const noexcept         { return work.getNumSamples(); }
    int getRingLength() const noexcept        { return ring.getNumSamples(); }

    //==============================================================================
    // Controls (any thread)
    std::atomic<float> inputGain { 1.0f };
    std::atomic<float> outputGain { 1.0f };
    std::atomic<bool> chainBypassed { false };
    std::atomic<bool> muted { false };
    std::atomic<bool> mutedUntilPrepared { false };
    std::atomic<int> latency { 0 };

    // The largest block magnitude since the last call, then 0 (any thread).
    float takeInputPeak() noexcept            { return inputPeak.exchange (0.0f); }
    float takeOutputPeak() noexcept           { return outputPeak.exchange (0.0f); }

    //==============================================================================
    // Audio thread
    void process (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi,
                  int totalInputs, int totalOutputs, bool hostBypass, PluginChain& chain) noexcept;

    // The gain rule of the rig's values: above -100 dB 10^(dB/20), else 0.
    static float gainFromDb (float dB) noexcept;

private:
    void processChunk (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, int start, int count,
                       int inputs, int outputs, bool hostBypass, PluginChain& chain) noexcept;
    void ramp (int count, float from, float to) noexcept;
    static float peakOf (const juce::AudioBuffer<float>& buffer, int channels) noexcept;
    static void raise (std::atomic<float>& peak, float value) noexcept;

    juce::AudioBuffer<float> work;
    juce::AudioBuffer<float> ring;
    int writePosition = 0;
    juce::MidiBuffer chainMidi, chunkMidi;
    float lastInputGain = 1.0f;
    float lastOutputGain = 0.0f;
    std::atomic<float> inputPeak { 0.0f }, outputPeak { 0.0f };

    JUCE_DECLARE_NON_COPYABLE (FxAudioPath)
};
