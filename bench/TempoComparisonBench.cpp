// The jam looper's tempo detection side by side with aubio's tempo tracker on
// the same generated drum loops, in one run: four bars of four grooves, with
// and without swing, from 60 to 200 BPM at 48 kHz.
//
// - TempoError/ours: detectTempoOf over the loop once, as FIT does.
// - TempoError/aubio: aubio's "default" tempo tracker (1024-sample buffer,
//   512-sample hop) over the loop repeated for 30 seconds, as a looper plays
//   it (the tracker needs several seconds to settle); its tempo at the end.
//
// Each prints its table of detected tempi with the error against the loop's
// tempo, and gives counters: the mean and largest absolute error in BPM,
// the loops read within 1 BPM and those within 2 % of the tempo (the loops'
// tempi are whole numbers, which favours a detector that answers in whole
// BPM under the first), those read an octave off (half, double, two
// thirds or three halves of the tempo, within 2 %), and those with no reading.
// TempoDetection/ours and /aubio_30s give the cost of one detection of an
// eight-second loop (aubio's over its 30 seconds of repeats).

#include "sources/DrumLoops.h"
#include "sources/TempoDetection.h"
#include <aubio/aubio.h>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <string>

namespace
{
using namespace drumloops;

constexpr double rate = 48000.0;
constexpr int aubioBuffer = 1024, aubioHop = 512;
constexpr double aubioSeconds = 30.0;
constexpr double swings[] = { 0.5, 0.62 };

std::vector<double> tempi()
{
    std::vector<double> t;
    for (double bpm = 60.0; bpm <= 200.0; bpm += 10.0)
        t.push_back (bpm);
    return t;
}

double detectOurs (const juce::AudioBuffer<float>& loop)
{
    double bpm = 0.0;
    TempoDetection::detectTempoOf (loop.getReadPointer (0), loop.getReadPointer (1), loop.getNumSamples(), rate, bpm);
    return bpm;
}

double detectAubio (const juce::AudioBuffer<float>& loop)
{
    auto* tempo = new_aubio_tempo ("default", aubioBuffer, aubioHop, (uint_t) rate);
    auto* in = new_fvec (aubioHop);
    auto* out = new_fvec (1);
    const int n = loop.getNumSamples();
    const auto total = (juce::int64) (aubioSeconds * rate);

    for (juce::int64 t = 0; t + aubioHop <= total; t += aubioHop)
    {
        for (int i = 0; i < aubioHop; ++i)
        {
            const int k = (int) ((t + i) % n);
            fvec_set_sample (in, 0.5f * (loop.getSample (0, k) + loop.getSample (1, k)), (uint_t) i);
        }

        aubio_tempo_do (tempo, in, out);
    }

    const double bpm = aubio_tempo_get_bpm (tempo);
    del_fvec (out);
    del_fvec (in);
    del_aubio_tempo (tempo);
    return bpm;
}

bool octaveOff (double detected, double bpm)
{
    for (double factor : { 0.5, 2.0, 2.0 / 3.0, 1.5 })
        if (std::abs (detected - bpm * factor) <= 0.02 * bpm * factor)
            return true;
    return false;
}

void tempoError (benchmark::State& state, bool aubio)
{
    const auto bpms = tempi();
    std::string table;
    double sum = 0.0, worst = 0.0;
    int within = 0, withinShare = 0, octaves = 0, misses = 0, count = 0;

    for (auto _ : state)
    {
        table = aubio ? "\nTempo detection, aubio tempo tracker: detected BPM (error)\n"
                      : "\nTempo detection, ours: detected BPM (error)\n";
        table += "  BPM";

        for (auto groove : grooves)
            for (double swing : swings)
            {
                char head[64];
                std::snprintf (head, sizeof (head), " %22s", (std::string (grooveName (groove)) + (swing > 0.5 ? "/swing" : "")).c_str());
                table += head;
            }

        table += "\n";

        for (double bpm : bpms)
        {
            char cell[64];
            std::snprintf (cell, sizeof (cell), "%5.0f", bpm);
            table += cell;

            for (auto groove : grooves)
                for (double swing : swings)
                {
                    const auto loop = drumLoop (groove, bpm, 4, rate, swing);
                    const double detected = aubio ? detectAubio (loop) : detectOurs (loop);
                    ++count;

                    if (! (detected > 0.0))
                    {
                        ++misses;
                        std::snprintf (cell, sizeof (cell), " %22s", "none");
                    }
                    else
                    {
                        const double error = detected - bpm;
                        sum += std::abs (error);
                        worst = std::max (worst, std::abs (error));
                        within += std::abs (error) <= 1.0 ? 1 : 0;
                        withinShare += std::abs (error) <= 0.02 * bpm ? 1 : 0;
                        octaves += octaveOff (detected, bpm) ? 1 : 0;
                        std::snprintf (cell, sizeof (cell), " %13.1f (%+6.1f)", detected, error);
                    }

                    table += cell;
                }

            table += "\n";
        }
    }

    std::fputs (table.c_str(), stdout);
    std::fflush (stdout);
    const int read = count - misses;
    state.counters["mean_abs_err_bpm"] = read > 0 ? sum / read : 0.0;
    state.counters["max_abs_err_bpm"] = worst;
    state.counters["within_1_bpm"] = within;
    state.counters["within_2_percent"] = withinShare;
    state.counters["octave_off"] = octaves;
    state.counters["no_reading"] = misses;
    state.counters["loops"] = count;
}

void detectionCost (benchmark::State& state, bool aubio)
{
    const auto loop = drumLoop (Groove::funk, 120.0, 4, rate, 0.5);

    for (auto _ : state)
        benchmark::DoNotOptimize (aubio ? detectAubio (loop) : detectOurs (loop));
}

const bool registered = []
{
    for (bool aubio : { false, true })
        benchmark::RegisterBenchmark (aubio ? "TempoError/aubio" : "TempoError/ours",
                                      [aubio] (benchmark::State& st) { tempoError (st, aubio); })
            ->Unit (benchmark::kMillisecond)->Iterations (1);

    benchmark::RegisterBenchmark ("TempoDetection/ours", [] (benchmark::State& st) { detectionCost (st, false); })
        ->Unit (benchmark::kMillisecond);
    benchmark::RegisterBenchmark ("TempoDetection/aubio_30s", [] (benchmark::State& st) { detectionCost (st, true); })
        ->Unit (benchmark::kMillisecond);
    return true;
}();
}
