// The cost of FIT's loop stretch beside the backing-track renderer's stretch
// on the same audio: 30 seconds of the song-like stereo track at 48 kHz made
// 10 % shorter and 10 % longer, as FIT does to a loop played off the beat.
//
// - LoopStretch/<ratio>/loop: LoopStretch::timeStretch.
// - LoopStretch/<ratio>/track_renderer: TrackRenderer::stretch.
//
// "ms_per_loop_second" is the wall time of one stretch over the loop's length.

#include "BenchAudio.h"
#include "sources/LoopStretch.h"
#include "sources/TrackRenderer.h"
#include <benchmark/benchmark.h>
#include <atomic>

namespace
{
constexpr double rate = 48000.0;
constexpr double loopSeconds = 30.0;

const juce::AudioBuffer<float>& loop()
{
    static const auto audio = benchaudio::backingTrack (rate, loopSeconds);
    return audio;
}

void stretchCost (benchmark::State& state, double ratio, bool renderer)
{
    const auto& source = loop();
    const int target = (int) std::lround (source.getNumSamples() * ratio);
    juce::AudioBuffer<float> dest (2, target);
    const std::atomic<bool> cancel { false };
    double milliseconds = 0.0;
    int runs = 0;

    for (auto _ : state)
    {
        const auto start = juce::Time::getMillisecondCounterHiRes();

        const bool done = renderer
            ? TrackRenderer::stretch (source, rate, target, dest, cancel)
            : LoopStretch::timeStretch (source.getReadPointer (0), source.getReadPointer (1), source.getNumSamples(),
                                        dest.getWritePointer (0), dest.getWritePointer (1), target);

        milliseconds += juce::Time::getMillisecondCounterHiRes() - start;
        ++runs;
        benchmark::DoNotOptimize (done);
        benchmark::DoNotOptimize (dest.getReadPointer (0));
    }

    state.counters["ms_per_loop_second"] = milliseconds / juce::jmax (1, runs) / loopSeconds;
}

const bool registered = []
{
    for (double ratio : { 0.9, 1.1 })
        for (bool renderer : { false, true })
            benchmark::RegisterBenchmark ((juce::String ("LoopStretch/") + juce::String (ratio, 1)
                                           + (renderer ? "/track_renderer" : "/loop")).toRawUTF8(),
                                          [ratio, renderer] (benchmark::State& st) { stretchCost (st, ratio, renderer); })
                ->Unit (benchmark::kMillisecond)->Iterations (3);
    return true;
}();
}
