#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <array>

// The jam looper's synthesised kick, snare and hi-hat, played when no sample
// kit is chosen or the chosen kit lacks samples. One voice per sound: a new
// hit restarts it.
//
// make() synthesises the three buffers for a sample rate (message thread,
// while no audio block runs); trigger(), render() and silence() run on the
// audio thread and never allocate.
class JamFallbackDrums
{
public:
    enum Sound { kick = 0, snare, hat };

    JamFallbackDrums() = default;

    void make (double sampleRate);
    bool isReady() const noexcept                       { return ready; }
    bool hasHat() const noexcept                        { return ready && buffers[hat].getNumSamples() > 0; }

    // Restarts the sound offset samples into the next rendered block.
    void trigger (int sound, int offset, float gain) noexcept;

    // Adds the sounding voices to every non-null channel at gain x level and
    // advances them by numSamples.
    void render (float* const* channels, int numChannels, int numSamples, float level) noexcept;

    void silence() noexcept;

    const juce::AudioBuffer<float>& getBuffer (int sound) const   { return buffers[(size_t) sound]; }
    bool isSounding (int sound) const noexcept                     { return voices[(size_t) sound].sounding; }

private:
    struct Voice
    {
        int start = -1;       // samples already played; negative while the start lies in the block ahead
        bool sounding = false;
        float gain = 1.0f;
    };

    std::array<juce::AudioBuffer<float>, 3> buffers;
    std::array<Voice, 3> voices;
    bool ready = false;

    JUCE_DECLARE_NON_COPYABLE (JamFallbackDrums)
};
