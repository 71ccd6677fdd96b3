#pragma once

// Drives the jam looper the way the audio engine does: per block the rig's
// output goes to processInput, the looper renders into the output, and then
// the transport advances. The input is a function of the absolute sample, so
// a test can tell which input sample a part holds.

#include "audio/Transport.h"
#include "sources/RiffRecorder.h"
#include <cmath>
#include <functional>

namespace jamtest
{
// A deterministic signal, never below 0.05 (so it starts a signal-wait take)
// and never above 0.45 (so two layers stay below the overdub limit).
inline float signalAt (juce::int64 sample, int channel)
{
    const auto k = (sample * 7919 + channel * 104729) % 10007;
    return 0.05f + 0.4f * (float) k / 10007.0f;
}

struct Rig
{
    Rig (double rate, int blockSize, double bpm = 120.0, int maxSeconds = 60, int numerator = 4, int denominator = 4)
        : sampleRate (rate), block (blockSize), out (2, (int) (rate * maxSeconds)), in (2, blockSize)
    {
        out.clear();
        transport.setBpm (bpm);
        transport.setTimeSignature (numerator, denominator);
        transport.prepare (rate);
        jam.prepare (rate, blockSize, 2);
    }

    // Runs whole blocks until at least the given number of samples more.
    void run (juce::int64 samples)
    {
        const auto until = now + samples;

        while (now < until)
        {
            const int n = block;
            jassert (now + n <= out.getNumSamples());

            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < n; ++i)
                    in.setSample (c, i, input ? input (now + i, c) : 0.0f);

            const float* ins[] = { in.getReadPointer (0), in.getReadPointer (1) };
            jam.processInput (ins, 2, n, &transport);
            countInOffsets.push_back (jam.getCountInReportOffset());

            float* outs[] = { out.getWritePointer (0, (int) now), out.getWritePointer (1, (int) now) };
            jam.render (outs, 2, n, &transport);
            transport.advance (n);
            now += n;
        }
    }

    // Runs until the looper reaches a state, at most the given seconds.
    bool runUntilState (int wanted, double seconds)
    {
        const auto limit = now + (juce::int64) (seconds * sampleRate);
        while (jam.getState() != wanted && now < limit)
            run (block);
        return jam.getState() == wanted;
    }

    float loopGain() const   { return std::pow (10.0f, jam.getLoopLevelDb() / 20.0f); }

    double sampleRate;
    int block;
    Transport transport;
    RiffRecorder jam;
    juce::AudioBuffer<float> out, in;
    std::function<float (juce::int64, int)> input = signalAt;
    std::vector<int> countInOffsets;
    juce::int64 now = 0;
};
}
