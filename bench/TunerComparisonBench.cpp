// The tuner side by side with aubio's YIN on the same generated strings, in
// one run. The audio is fed in 128-sample blocks as the device callback does,
// and both detectors are asked for a reading 40 times a second (every 1200
// samples at 48 kHz, the tuner panel's rate; aubio with a 4096-sample buffer
// and a 1200-sample hop).
//
// - TunerError/<steady|plucked|plucked_glide>/<note>/<detector>: counters give the largest
//   error of the shown reading from half a second after the attack on
//   ("err_cents"; for ours the smoothed cents, for aubio its frequency), the
//   largest error of the unsmoothed frequency ("raw_cents"), the time from the
//   attack until every later reading stays within one cent ("stable_ms", -1
//   when it never does), readings a semitone or more off ("wrong"), and
//   readings without a pitch after half a second ("dropouts").
// - TunerPass/<detector>: the cost of one analysis pass.

#include "BenchAudio.h"
#include "sources/SourcesTestAudio.h"
#include "sources/TunerEngine.h"
#include <aubio/aubio.h>
#include <benchmark/benchmark.h>

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 128;
constexpr int readingInterval = 1200;
constexpr int aubioBuffer = 4096;

struct Reading
{
    double seconds = 0.0;   // after the attack
    bool hasPitch = false;
    double cents = 0.0;     // shown reading against the true pitch
    double rawCents = 0.0;  // unsmoothed frequency against the true pitch
};

double noteHz (int note) { return 440.0 * std::pow (2.0, (note - 69) / 12.0); }

std::vector<Reading> readOurs (const std::vector<float>& signal, double hz, int attackSample)
{
    TunerEngine tuner;
    tuner.prepare (rate);
    std::vector<Reading> readings;
    const auto trueMidiCents = 100.0 * (69.0 + 12.0 * std::log2 (hz / 440.0));
    int sinceReading = 0;

    for (int start = 0; start + blockSize <= (int) signal.size(); start += blockSize)
    {
        tuner.feed (signal.data() + start, blockSize);
        sinceReading += blockSize;

        if (sinceReading < readingInterval)
            continue;

        sinceReading -= readingInterval;
        tuner.analyse();
        const auto r = tuner.getReading();
        Reading reading;
        reading.seconds = (start + blockSize - attackSample) / rate;
        reading.hasPitch = r.hasPitch;

        if (r.hasPitch)
        {
            reading.cents = 100.0 * r.note + r.cents - trueMidiCents;
            reading.rawCents = 1200.0 * std::log2 (r.frequency / hz);
        }

        readings.push_back (reading);
    }

    return readings;
}

std::vector<Reading> readAubio (const std::vector<float>& signal, double hz, int attackSample)
{
    auto* pitch = new_aubio_pitch ("yin", aubioBuffer, readingInterval, (uint_t) rate);
    aubio_pitch_set_unit (pitch, "Hz");
    auto* in = new_fvec (readingInterval);
    auto* out = new_fvec (1);
    std::vector<Reading> readings;

    for (int start = 0; start + readingInterval <= (int) signal.size(); start += readingInterval)
    {
        std::copy (signal.begin() + start, signal.begin() + start + readingInterval, fvec_get_data (in));
        aubio_pitch_do (pitch, in, out);
        const double f = fvec_get_sample (out, 0);
        Reading reading;
        reading.seconds = (start + readingInterval - attackSample) / rate;
        reading.hasPitch = f > 0.0;

        if (reading.hasPitch)
            reading.cents = reading.rawCents = 1200.0 * std::log2 (f / hz);

        readings.push_back (reading);
    }

    del_fvec (out);
    del_fvec (in);
    del_aubio_pitch (pitch);
    return readings;
}

void report (benchmark::State& state, const std::vector<Reading>& readings)
{
    double worst = 0.0, worstRaw = 0.0, stable = -1.0;
    int wrong = 0, dropouts = 0;

    for (const auto& r : readings)
    {
        if (r.seconds <= 0.0)
            continue;

        if (r.hasPitch && std::abs (r.cents) >= 50.0)
            ++wrong;

        if (r.seconds < 0.5)
            continue;

        if (! r.hasPitch)
        {
            ++dropouts;
            continue;
        }

        worst = std::max (worst, std::abs (r.cents));
        worstRaw = std::max (worstRaw, std::abs (r.rawCents));
    }

    // The last moment the reading was off (or missing) ends the settling.
    for (auto it = readings.rbegin(); it != readings.rend(); ++it)
    {
        if (it->seconds <= 0.0)
            break;

        if (! it->hasPitch || std::abs (it->cents) > 1.0)
        {
            stable = it == readings.rbegin() ? -1.0 : 1000.0 * std::prev (it)->seconds;
            break;
        }

        stable = 1000.0 * it->seconds;
    }

    state.counters["err_cents"] = worst;
    state.counters["raw_cents"] = worstRaw;
    state.counters["stable_ms"] = stable;
    state.counters["wrong"] = wrong;
    state.counters["dropouts"] = dropouts;
}

// Plucked strings come plain (steady pitch once struck) and with the 6-cent
// settling glide of a hard pluck, which the shown reading has to follow.
enum class Kind { steady, plucked, pluckedGlide };
constexpr double leadSeconds = 0.25;

std::vector<float> testString (Kind kind, double hz)
{
    if (kind != Kind::steady)
        return sourcestest::pluckedString (hz, rate, leadSeconds, 3.0, kind == Kind::pluckedGlide ? 6.0 : 0.0);

    // Steady: the held tone from the start; its "attack" is the first sample.
    const auto tone = benchaudio::steadyTone (hz, rate, 3.0, benchaudio::Layout::leftOnly, 6);
    return { tone.getReadPointer (0), tone.getReadPointer (0) + tone.getNumSamples() };
}

void tunerError (benchmark::State& state, Kind kind, int note, bool aubio)
{
    const double hz = noteHz (note);
    const auto signal = testString (kind, hz);
    const int attack = kind != Kind::steady ? (int) (rate * leadSeconds) : 0;
    std::vector<Reading> readings;

    for (auto _ : state)
        readings = aubio ? readAubio (signal, hz, attack) : readOurs (signal, hz, attack);

    report (state, readings);
}

// One detection pass on a held low E.
void passOurs (benchmark::State& state)
{
    TunerEngine tuner;
    tuner.prepare (rate);
    const auto tone = testString (Kind::steady, noteHz (40));

    for (auto _ : state)
    {
        tuner.feed (tone.data(), TunerEngine::analysisSize);
        tuner.analyse();
        benchmark::DoNotOptimize (tuner.getReading());
    }
}

void passAubio (benchmark::State& state)
{
    auto* pitch = new_aubio_pitch ("yin", aubioBuffer, readingInterval, (uint_t) rate);
    auto* in = new_fvec (readingInterval);
    auto* out = new_fvec (1);
    const auto tone = testString (Kind::steady, noteHz (40));
    std::copy (tone.begin(), tone.begin() + readingInterval, fvec_get_data (in));

    for (auto _ : state)
    {
        aubio_pitch_do (pitch, in, out);
        benchmark::DoNotOptimize (fvec_get_sample (out, 0));
    }

    del_fvec (out);
    del_fvec (in);
    del_aubio_pitch (pitch);
}

const bool registered = []
{
    static const std::pair<int, const char*> notes[] = { { 28, "E1" }, { 33, "A1" }, { 40, "E2" }, { 45, "A2" },
                                                        { 50, "D3" }, { 55, "G3" }, { 59, "B3" }, { 64, "E4" },
                                                        { 76, "E5" } };

    for (auto kind : { Kind::steady, Kind::plucked, Kind::pluckedGlide })
        for (const auto& [note, name] : notes)
            for (bool aubio : { false, true })
                benchmark::RegisterBenchmark ((juce::String ("TunerError/")
                                               + (kind == Kind::steady ? "steady/" : kind == Kind::plucked ? "plucked/" : "plucked_glide/")
                                               + name + (aubio ? "/aubio_yin" : "/ours")).toRawUTF8(),
                                              [kind, note = note, aubio] (benchmark::State& st) { tunerError (st, kind, note, aubio); })
                    ->Unit (benchmark::kMillisecond)->Iterations (1);

    benchmark::RegisterBenchmark ("TunerPass/ours", passOurs)->Unit (benchmark::kMicrosecond);
    benchmark::RegisterBenchmark ("TunerPass/aubio_yin", passAubio)->Unit (benchmark::kMicrosecond);
    return true;
}();
}
