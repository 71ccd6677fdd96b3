#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

// The sampled drum kits: 5 kits of 8 instruments with up to 3 round-robin
// samples each, loaded from the embedded WAV resources and resampled to the
// device rate. Mixes up to 48 voices with a pan per instrument; a closed
// hi-hat chokes a ringing open hi-hat.
//
// The decoded samples of a rate are made on a thread of their own and shared
// by every bank loaded at that rate while any of them holds them. A bank
// whose kits are still being made plays nothing (isLoading), never the kits
// of another rate. The owner calls startLoading() from its prepare, while
// no block runs, and trigger/render from the audio thread, which never waits
// for the kits.
class DrumKitBank
{
public:
    enum Instrument
    {
        kick = 0, snare, closedHiHat, ride, crash, openHiHat, highTom, floorTom
    };

    static constexpr int numKits = 5;
    static constexpr int numInstruments = 8;
    static constexpr int maxSlots = 3;
    static constexpr int maxVoices = 48;

    DrumKitBank();

    // The kits at the rate, made on a thread of their own (or shared with a
    // bank at that rate); until they are done the bank plays nothing. The
    // voices are freed. No audio block may run meanwhile.
    void startLoading (double sampleRate);
    // The same, and waits until the kits are done (an offline bounce, tests).
    void load (double sampleRate);
    void waitUntilLoaded() const;
    // Any thread: the kits asked for are still being made.
    bool isLoading() const noexcept;
    // The rate of the kits the bank plays, 0 while none (still being made).
    double getLoadedRate() const noexcept;

    // Starts making every kit at the rate, so that a load at that rate
    // while the handle lives shares them.
    static std::shared_ptr<const void> loadAhead (double sampleRate);

    struct ResourceName
    {
        const char* prefix = "";
        int slots = 0;
    };

    // The embedded resource of a slot is prefix + "0" + (slot + 1) + "_wav".
    static ResourceName resourceName (int kit, int instrument);

    // Starts a voice sampleOffset samples after where the next render starts.
    void trigger (int instrument, int sampleOffset, float gain, bool alternateTom);

    // Adds every voice into channels[c][startIndex .. startIndex + numSamples)
    // and advances the voices by numSamples.
    void render (float* const* channels, int numChannels, int numSamples, float level, float pan, int startIndex);

    void clearVoices();
    void initVoices();

    // True when every slot the current kit lists holds a sample.
    bool isKitComplete() const;

    // A kit change drops all voices and restarts the round robin.
    void setCurrentKit (int kit);
    int getCurrentKit() const                   { return currentKit; }

    const juce::AudioBuffer<float>& getSample (int kit, int instrument, int slot) const;
    const juce::AudioBuffer<float>& getAlternateLowTom (int kit, int slot) const;
    int getFadeLength() const                   { return fadeLength; }
    int getActiveVoiceCount() const;

    static float instrumentPan (int instrument);

    // Pan law of the kit and the metronome: equal power on the first two
    // channels, 0.7071 on any further one, full level on a single channel.
    static float channelGain (int channel, int numChannels, float pan);

private:
    struct Voice
    {
        const juce::AudioBuffer<float>* sample = nullptr;
        int position = 0;       // samples played; negative while the start lies later in the block
        float gain = 1.0f;
        float pan = 0.0f;
        int instrument = 0;
        int chokeEnd = -1;      // position at which a choke fade starts
    };

    using Slots = std::array<juce::AudioBuffer<float>, maxSlots>;

    // Every kit's samples at one rate, never changed once made: the banks
    // of the engine (the metronome's and the jam drums') share one set.
    struct Samples
    {
        double sampleRate = 0.0;
        std::array<std::array<Slots, numInstruments>, numKits> kits;
        std::array<Slots, numKits> alternateLowToms;
    };

    // One rate's kits: made once on a thread of their own, then ready.
    struct Kits
    {
        explicit Kits (double rate) : sampleRate (rate) {}
        const double sampleRate;
        std::shared_ptr<const Samples> samples;   // set once, before ready
        std::atomic<bool> ready { false };
        juce::WaitableEvent done { true };
    };

    static std::shared_ptr<Kits> kitsAt (double sampleRate);
    static std::shared_ptr<const Samples> makeSamples (double sampleRate);
    // What plays now: the kits when they are ready, else no samples at all.
    const Samples& playing() const noexcept;
    static const Samples noSamples;

    // Replaced only while no block runs; the audio thread reads its flag.
    std::shared_ptr<Kits> kits;
    int currentKit = 0;
    std::array<uint32_t, numInstruments> roundRobin {};
    std::array<Voice, maxVoices> voices;
    int fadeLength = 144;
    uint32_t stealCounter = 0;

    JUCE_DECLARE_NON_COPYABLE (DrumKitBank)
};
