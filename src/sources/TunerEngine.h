#pragma once

#include "sources/AudioSuspension.h"
#include <juce_core/juce_core.h>
#include <atomic>
#include <cstdint>
#include <vector>

// Pitch detection for the tuner and its reference tone.
//
// The audio thread feeds the input into a ring (averaged down to at most
// 48 kHz); the tuner panel's timer calls analyse(), which band-limits every
// new sample (filters whose state carries over from the last analysis) and
// runs YIN on the newest 4096. Note, frequency and cents are published
// together as one atomic value, so a reader on any thread always sees one
// analysis whole (getReading()). renderDrone() adds the reference tone to the
// outputs on the audio thread. feed() and renderDrone() never allocate, lock
// or log.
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

    // One published result. The cents are kept to a hundredth of a cent.
    struct Reading
    {
        int note = -1;              // MIDI note number, -1 for none
        float cents = 0.0f;         // smoothed deviation from the note
        float frequency = 0.0f;     // last detected frequency in Hz
        bool hasPitch = false;      // a pitch is locked
    };

    // Any thread: the result of one analysis, never parts of two.
    Reading getReading() const              { return unpack (published.load()); }

    float getReferenceHz() const            { return reference.load(); }
    float getCentOffset() const             { return centOffset.load(); }
    float getFrequency() const              { return getReading().frequency; }
    float getCents() const                  { return getReading().cents; }
    int getNote() const                     { return getReading().note; }
    bool hasPitch() const                   { return getReading().hasPitch; }
    bool isDroneOn() const                  { return droneOn.load(); }
    int getDroneNote() const                { return droneNote.load(); }
    bool isInTune() const                   { const auto r = getReading(); return r.hasPitch && std::abs (r.cents) <= 5.0f; }

    static juce::String noteName (int note);
    static int octaveOf (int note);

    static constexpr int ringSize = 8192;
    static constexpr int analysisSize = 4096;

    struct Pitch
    {
        float frequency = 0.0f;     // 0 when none was found
        float aperiodicity = 1.0f;
    };

    // YIN on numSamples samples; 'difference' must hold numSamples / 2 floats.
    // The difference function runs only over the lags the search can use.
    static Pitch detectPitchYin (const float* samples, int numSamples, double analysisRate, float* difference);

private:
    // The analysis input's band-limiting: a 25 Hz DC-blocking high-pass and
    // a 1400 Hz one-pole low-pass. They run over every sample the ring
    // delivers, so their state carries from one analysis to the next and
    // their start-up transient never lands in an analysed window.
    struct Conditioner
    {
        void prepare (double analysisRate);
        void reset();
        float process (float in);

        float e = 0.0f, k = 1.0f, previousIn = 0.0f, y = 0.0f, z = 0.0f;
        bool primed = false;
    };

    // Scales the window to a peak of 1.
    static void normalise (float* samples, int numSamples);
    void countMiss();
    void publish (const Reading&);

    static std::uint64_t pack (const Reading&) noexcept;
    static Reading unpack (std::uint64_t) noexcept;

    double inputRate = 48000.0;
    double analysisRate = 48000.0;
    int decimation = 1;
    int accumulatorCount = 0;
    float accumulatorSum = 0.0f;

    std::vector<float> ring;
    std::atomic<int> writeIndex { 0 };
    std::atomic<int> readIndex { 0 };   // moved only by analyse(), read by feed()
    Conditioner conditioner;            // analyse() only, after prepare()
    std::vector<float> analysisBuffer;
    std::vector<float> differenceBuffer;

    AudioSuspension suspension;
    juce::CriticalSection prepareLock;

    std::atomic<float> reference { 440.0f };
    std::atomic<float> centOffset { 0.0f };
    std::atomic<std::uint64_t> published { pack ({}) };
    std::atomic<bool> droneOn { false };
    std::atomic<int> droneNote { 69 };

    int missCount = 0;
    int currentNote = -1;
    float smoothedCents = 0.0f;
    double dronePhase = 0.0;
    float droneLevel = 0.0f;

    JUCE_DECLARE_NON_COPYABLE (TunerEngine)
};
