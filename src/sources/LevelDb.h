#pragma once

#include <juce_core/juce_core.h>
#include <cmath>

// The levels the metronome and the recorder take in dB: clamped to -40..+6 dB
// and kept as the linear gain 10^(dB / 20); a value that is not a number
// silences.
namespace LevelDb
{
    constexpr float minDb = -40.0f;
    constexpr float maxDb = 6.0f;

    inline float toGain (float dB)
    {
        return std::isnan (dB) ? 0.0f : std::pow (10.0f, juce::jlimit (minDb, maxDb, dB) / 20.0f);
    }

    // The level in dB of a gain, -40 dB for silence.
    inline float fromGain (float gain)
    {
        return gain > 0.0f ? juce::jmax (minDb, 20.0f * std::log10 (gain)) : minDb;
    }
}
