#pragma once

// Generated stereo drum loops for the tempo detection and the FIT and MATCH
// edits (and their benchmark): a synthesised kick, snare and hi-hat on a grid
// of sixteenths in one of a few grooves, with the off-beat eighths or
// sixteenths delayed by a swing amount. Deterministic, so every detector of
// a run hears the same loop.

#include <juce_audio_basics/juce_audio_basics.h>
#include <cmath>
#include <vector>

namespace drumloops
{
enum class Groove { rock, fourOnTheFloor, funk, halfTime };

inline const char* grooveName (Groove g)
{
    switch (g)
    {
        case Groove::rock:            return "rock";
        case Groove::fourOnTheFloor:  return "four_on_the_floor";
        case Groove::funk:            return "funk";
        case Groove::halfTime:        return "half_time";
    }
    return "";
}

constexpr Groove grooves[] = { Groove::rock, Groove::fourOnTheFloor, Groove::funk, Groove::halfTime };

struct Hits
{
    // Sixteenths of one 4/4 bar; 0 none, else the velocity 0..1.
    float kick[16] {}, snare[16] {}, hat[16] {};
};

inline Hits hitsOf (Groove groove)
{
    Hits h;

    switch (groove)
    {
        case Groove::rock:
            h.kick[0] = 1.0f; h.kick[8] = 0.9f; h.kick[10] = 0.6f;
            h.snare[4] = 1.0f; h.snare[12] = 1.0f;
            for (int s = 0; s < 16; s += 2) h.hat[s] = s % 4 == 0 ? 0.6f : 0.4f;
            break;
        case Groove::fourOnTheFloor:
            for (int s = 0; s < 16; s += 4) h.kick[s] = 1.0f;
            h.snare[4] = 0.8f; h.snare[12] = 0.8f;
            for (int s = 2; s < 16; s += 4) h.hat[s] = 0.7f;
            break;
        case Groove::funk:
            h.kick[0] = 1.0f; h.kick[3] = 0.6f; h.kick[6] = 0.7f; h.kick[10] = 0.8f;
            h.snare[4] = 1.0f; h.snare[12] = 1.0f; h.snare[7] = 0.25f; h.snare[15] = 0.3f;
            for (int s = 0; s < 16; ++s) h.hat[s] = s % 4 == 0 ? 0.5f : s % 2 == 0 ? 0.35f : 0.22f;
            break;
        case Groove::halfTime:
            h.kick[0] = 1.0f; h.kick[14] = 0.5f;
            h.snare[8] = 1.0f;
            for (int s = 0; s < 16; s += 2) h.hat[s] = 0.45f;
            break;
    }

    return h;
}

// bars of the groove at bpm (4/4), at sampleRate, after leadSeconds of
// silence. swing is the share of an eighth the first sixteenth of each pair
// takes (0.5 straight, 0.66 a heavy swing); swung offbeats arrive late. The
// hits on each bar's one are played downbeatAccent times as hard.
inline juce::AudioBuffer<float> drumLoop (Groove groove, double bpm, int bars, double sampleRate,
                                          double swing = 0.5, double leadSeconds = 0.0, float downbeatAccent = 1.0f)
{
    const double sixteenth = 60.0 / bpm / 4.0;
    const int lead = (int) std::lround (leadSeconds * sampleRate);
    const int n = lead + (int) std::lround (bars * 16 * sixteenth * sampleRate);
    juce::AudioBuffer<float> audio (2, n);
    audio.clear();

    const auto hits = hitsOf (groove);
    juce::Random random (1234);
    std::vector<float> noise ((size_t) sampleRate);

    for (auto& v : noise)
        v = random.nextFloat() * 2.0f - 1.0f;

    auto add = [&] (int at, int length, float l, float r, auto&& voice)
    {
        for (int i = 0; i < length && at + i < n; ++i)
        {
            const float v = voice (i, i / sampleRate);
            audio.addSample (0, at + i, l * v);
            audio.addSample (1, at + i, r * v);
        }
    };

    for (int bar = 0; bar < bars; ++bar)
    {
        for (int s = 0; s < 16; ++s)
        {
            // Each pair of sixteenths spans one eighth; the second comes late with swing.
            const double pairStart = (bar * 16 + (s & ~1)) * sixteenth;
            const double t = pairStart + (s % 2 == 1 ? 2.0 * sixteenth * swing : 0.0);
            const int at = lead + (int) std::lround (t * sampleRate);
            const float accent = s == 0 ? downbeatAccent : 1.0f;

            if (hits.kick[s] > 0.0f)
            {
                const float v = 0.8f * hits.kick[s] * accent;
                double phase = 0.0;
                add (at, (int) (0.35 * sampleRate), v, v, [&] (int i, double tt)
                {
                    // The beater's click, then the drum's falling boom.
                    phase += juce::MathConstants<double>::twoPi * (45.0 + 110.0 * std::exp (-tt * 35.0)) / sampleRate;
                    const double click = 0.5 * noise[(size_t) (i * 3 + 7) % noise.size()] * std::exp (-tt * 600.0);
                    return (float) (click + std::sin (phase) * std::exp (-tt * 9.0));
                });
            }

            if (hits.snare[s] > 0.0f)
            {
                const float v = 0.5f * hits.snare[s] * accent;
                add (at, (int) (0.2 * sampleRate), v * 0.9f, v, [&] (int i, double tt)
                {
                    const double body = std::sin (juce::MathConstants<double>::twoPi * 190.0 * tt) * std::exp (-tt * 25.0);
                    return (float) (0.5 * body + noise[(size_t) i % noise.size()] * std::exp (-tt * 18.0));
                });
            }

            if (hits.hat[s] > 0.0f)
            {
                // Well below the kick and snare, as in a mix.
                const float v = 0.07f * hits.hat[s] * accent;
                float last = 0.0f;
                add (at, (int) (0.06 * sampleRate), v * 0.7f, v, [&] (int i, double tt)
                {
                    // A difference of noise: bright, as a hi-hat is.
                    const float x = noise[(size_t) (i * 7 + 101) % noise.size()];
                    const float bright = x - last;
                    last = x;
                    return (float) (bright * std::exp (-tt * 60.0));
                });
            }
        }
    }

    return audio;
}
}
