#pragma once

#include "sources/AudioSuspension.h"
#include <juce_core/juce_core.h>
#include <atomic>
#include <vector>

// Pitch detection for the tuner and its reference tone.
//
// The audio thread feeds the input into a ring (averaged down to at most
// 48 kHz); the tuner panel's timer calls analyse(), which runs YIN on the
// newest 4096 samples and publishes note, frequency and cents as atomics.
// renderDrone() adds the reference tone to the outputs on the audio thread.
class TunerEngine
{
public:
    TunerEngine() = default;

    // Device start: allocates the buffers and clears the detection. Waits for
    // any feed or analysis in progress.
    void prepare (double sampleRate);

    // Audio thread.
    void feed (const float* samples, int numSamples);
    void renderDrone (float* const* outputs, int numOutputs, int numSamples);

    // Message thread.
    void analyse();
    void reset();
    void setReferenceHz (float hz);
    void setCentOffset (float cents);
    void setDroneOn (bool on)               { droneOn.store (on); }
    void setDroneNote (int note);

    float getReferenceHz() const            { return reference.load(); }
    float getCentOffset() const             { return centOffset.load(); }
    float getFrequency() const              { return frequency.load(); }
    float getCents() const                  { return cents.load(); }
    int getNote() const                     { return note.load(); }
    bool hasPitch() const                   { return pitchLocked.load(); }
    bool isDroneOn() const                  { return droneOn.load(); }
    int getDroneNote() const                { return droneNote.load(); }
    bool isInTune() const                   { return hasPitch() && std::abs (getCents()) <= 5.0f; }

    static juce::String noteName (int note);
    static int octaveOf (int note);

    static constexpr int ringSize = 8192;
    static constexpr int analysisSize = 4096;

    // Band-limits and normalises the analysis buffer in place.
    static void conditionBuffer (float* samples, int numSamples, double analysisRate);

    struct Pitch
    {
        float frequency = 0.0f;     // 0 when none was found
        float aperiodicity = 1.0f;
    };

    // YIN on numSamples samples; 'difference' must hold numSamples / 2 floats.
    static Pitch detectPitchYin (const float* samples, int numSamples, double analysisRate, float* difference);

private:
    void countMiss();

    double inputRate = 48000.0;
    double analysisRate = 48000.0;
    int decimation = 1;
    int accumulatorCount = 0;
    float accumulatorSum = 0.0f;

    std::vector<float> ring;
    std::atomic<int> writeIndex { 0 };
    std::atomic<int> readIndex { 0 };   // moved only by analyse(), read by feed()
    std::vector<float> analysisBuffer;
    std::vector<float> differenceBuffer;

    AudioSuspension suspension;
    juce::CriticalSection prepareLock;

    std::atomic<float> reference { 440.0f };
    std::atomic<float> centOffset { 0.0f };
    std::atomic<float> frequency { 0.0f };
    std::atomic<float> cents { 0.0f };
    std::atomic<int> note { -1 };
    std::atomic<bool> pitchLocked { false };
    std::atomic<bool> droneOn { false };
    std::atomic<int> droneNote { 69 };

    int missCount = 0;
    int currentNote = -1;
    float smoothedCents = 0.0f;
    double dronePhase = 0.0;
    float droneLevel = 0.0f;

    JUCE_DECLARE_NON_COPYABLE (TunerEngine)
};
