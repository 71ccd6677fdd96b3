#pragma once

// The recorder driven as the engine's callback drives it, one block at a
// time on the test's thread, with its input and the backing-track tap given
// as functions of the transport's sample clock. Shared by the recorder's
// tests.

#include "audio/Transport.h"
#include "sources/AudioRecorder.h"
#include "sources/SourcesTestAudio.h"
#include "support/TestSupport.h"
#include <juce_audio_formats/juce_audio_formats.h>
#include <cmath>
#include <functional>
#include <vector>

namespace recordertest
{
using Signal = std::function<float (int channel, juce::int64 sample)>;

inline float silence (int, juce::int64) { return 0.0f; }

// Tells where each sample came from: (t mod 2^16) / 2^16, negative on the right.
inline float ramp (int channel, juce::int64 t)
{
    const float v = (float) (t % 65536) / 65536.0f;
    return channel == 0 ? v : -v;
}

inline juce::int64 rampPosition (float v)
{
    return (juce::int64) std::lround (std::abs (v) * 65536.0);
}

inline Signal constant (float left, float right)
{
    return [left, right] (int channel, juce::int64) { return channel == 0 ? left : right; };
}

using sourcestest::readWav;
using sourcestest::WavContent;

struct Deck
{
    explicit Deck (double rate = 48000.0, double bpm = 120.0)
    {
        transport.prepare (rate);
        transport.setBpm (bpm);
        recorder.prepare (rate, maxBlock, 2);
    }

    // Runs the samples as blocks; what the recorder plays goes to heard.
    void run (juce::int64 samples, const Signal& input, int blockSize = 128, const Signal& tapSignal = {})
    {
        runUntil ([] { return false; }, samples, input, blockSize, tapSignal);
    }

    // Runs blocks until done holds after one, at most the samples; true when it held.
    bool runUntil (const std::function<bool()>& done, juce::int64 samples, const Signal& input,
                   int blockSize = 128, const Signal& tapSignal = {})
    {
        while (samples > 0)
        {
            const int n = (int) juce::jmin ((juce::int64) juce::jmin (blockSize, maxBlock), samples);
            const auto t0 = transport.getSamplePosition();

            for (int c = 0; c < 2; ++c)
            {
                for (int i = 0; i < n; ++i)
                {
                    in.setSample (c, i, input (c, t0 + i));
                    tap.setSample (c, i, tapSignal ? tapSignal (c, t0 + i) : 0.0f);
                }
            }

            out.clear();
            recorder.beginBlock (&transport, n);
            recorder.captureOutput (in.getArrayOfReadPointers(), 2, n);
            recorder.render (out.getArrayOfWritePointers(), 2, n, &transport);
            recorder.capturePracticeTap (tap.getArrayOfReadPointers(), 2, n, (bool) tapSignal);

            if (keepHeard)
                for (int c = 0; c < 2; ++c)
                    heard[c].insert (heard[c].end(), out.getReadPointer (c), out.getReadPointer (c) + n);

            transport.advance (n);
            samples -= n;

            if (done())
                return true;
        }

        return false;
    }

    // The take as writeTakeWav writes it, read back; empty when the write fails.
    juce::AudioBuffer<float> written (int kind)
    {
        const auto file = folder / ("take-" + juce::String (++files) + ".wav");

        if (! recorder.writeTakeWav (file, kind))
            return {};

        return readWav (file).audio;
    }

    static constexpr int maxBlock = 4096;

    Transport transport;
    AudioRecorder recorder;
    juce::AudioBuffer<float> in { 2, maxBlock }, tap { 2, maxBlock }, out { 2, maxBlock };
    std::vector<float> heard[2];
    bool keepHeard = true;
    testsupport::TempFolder folder;
    int files = 0;
};
}
