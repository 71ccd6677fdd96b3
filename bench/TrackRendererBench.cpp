// Throughput of the backing track's offline key shift and time stretch, as
// seconds of stereo audio processed per second (the "audio_s/s" counter).

#include "sources/TrackRenderer.h"
#include <benchmark/benchmark.h>
#include <cmath>

namespace
{
// Both benchmarks build the same 20-second stereo source outside their timed loop, run one
// renderer call per iteration, and finish in reportThroughput. The throughput counts seconds of
// source, not of output, so settings that change the length stay comparable.
constexpr double benchRate = 44100.0;
constexpr int benchSeconds = 20;

juce::AudioBuffer<float> benchSource()
{
    const int n = (int) benchRate * benchSeconds;
    juce::AudioBuffer<float> audio (2, n);
    juce::Random random (1);

    for (int i = 0; i < n; ++i)
    {
        const auto t = i / benchRate;
        const auto v = (float) (0.4 * std::sin (2.0 * juce::MathConstants<double>::pi * 196.0 * t)
                                + 0.2 * std::sin (2.0 * juce::MathConstants<double>::pi * 1320.0 * t))
                       + 0.05f * (random.nextFloat() - 0.5f);
        // The right channel is the left inverted, so the channels differ, yet neither is silent.
        // The tones and noise sum to at most 0.625, which leaves headroom.
        audio.setSample (0, i, v);
        audio.setSample (1, i, -v);
    }

    return audio;
}

void reportThroughput (benchmark::State& state)
{
    // Has to run after the loop, when iterations() holds the final count. The library divides by
    // the elapsed time: 10 iterations in 4 s give 200 / 4 = 50.
    state.counters["audio_s/s"] = benchmark::Counter ((double) benchSeconds * (double) state.iterations(),
                                                      benchmark::Counter::kIsRate);
}
}

// Whole render: key shift (args: semitones) then stretch (tempo in percent).
static void BM_TrackRender (benchmark::State& state)
{
    const auto source = benchSource();
    const std::atomic<bool> cancel { false };
    const auto key = (int) state.range (0);
    const auto tempo = (double) state.range (1) / 100.0;

    for (auto _ : state)
    {
        // A fresh copy starts each pass from the unprocessed source. The copy is inside the timed
        // loop, so its cost is part of the result.
        auto audio = source;
        benchmark::DoNotOptimize (TrackRenderer::render (audio, benchRate, tempo, key, cancel));
        benchmark::DoNotOptimize (audio.getReadPointer (0));
    }

    reportThroughput (state);
}
BENCHMARK (BM_TrackRender)
    ->Args ({ 0, 50 })->Args ({ 0, 150 })->Args ({ 12, 100 })->Args ({ -12, 100 })->Args ({ 5, 80 })
    ->Unit (benchmark::kMillisecond);

// The band-limited resampler alone (args: semitones).
static void BM_KeyResample (benchmark::State& state)
{
    const auto source = benchSource();
    const std::atomic<bool> cancel { false };
    const auto factor = TrackRenderer::pitchFactor ((int) state.range (0));
    juce::AudioBuffer<float> out;

    for (auto _ : state)
        benchmark::DoNotOptimize (TrackRenderer::resample (source, factor, out, cancel));

    reportThroughput (state);
}
BENCHMARK (BM_KeyResample)->Arg (12)->Arg (-12)->Unit (benchmark::kMillisecond);
