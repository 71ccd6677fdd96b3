#pragma once

#include <juce_core/juce_core.h>
#include <array>

// The vertical scale the Jam view draws each part's waveform at, so that a
// take does not jump when it ends: while recording the live scale grows
// (never shrinks) towards the loudest live peak; after the take the final
// waveform keeps that scale when its peak lies within +-3 dB of it, else
// the scale eases to the new peak in 200 ms.
//
// update() runs once per timer tick with what the looper shows; normaliser()
// tells the paint code the scale to use. Nothing of it is stored.
// Message thread.
class JamWaveformScale
{
public:
    struct PartInput
    {
        bool capturing = false;          // this part takes the input now
        bool livePresent = false;
        float livePeak = 0.0f;           // largest live overview value
        bool waveformPresent = false;
        float waveformPeak = 0.0f;       // largest loop overview value
        double recordedSeconds = 0.0;
    };

    void update (juce::uint32 now, const std::array<PartInput, 2>& parts);

    // While recording: the live scale.
    float liveScale (int part) const noexcept                { return state[(size_t) part].live; }
    // For the finished waveform: the animated, held or own peak.
    float normaliser (int part, float waveformPeak, juce::uint32 now) const noexcept;
    bool isAnimating (int part) const noexcept               { return state[(size_t) part].animating; }
    bool isHeld (int part) const noexcept                    { return state[(size_t) part].held > 0.0f; }

    static constexpr float growFactor = 1.4125f, lowerBand = 0.7079646f;
    static constexpr int animationMs = 200, takeEndWaitMs = 1000;

private:
    struct Part
    {
        float live = 0.0f, target = 0.0f;
        bool wasCapturing = false;
        juce::uint32 takeEnd = 0;
        float scaleAtEnd = 0.0f, held = 0.0f, heldPeak = 0.0f;
        float from = 0.0f, to = 0.0f;
        juce::uint32 animationStart = 0;
        bool animating = false;
    };

    std::array<Part, 2> state;
    float referencePeak = 0.0f;
    juce::uint32 lastUpdate = 0;
};
