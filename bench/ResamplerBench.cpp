// The backing track's rate conversion at the device rate, band-limited
// against plain linear interpolation: the residue of test tones (everything
// but the tone, as "residue_dBc", or "residue_dBFS" for a tone above the new
// band that must vanish) and the cost of one second of stereo output read the
// way the player reads it, sample by sample (the time of one iteration).
//
// Args: kind (0 linear, 1 band-limited), case (0: 10 kHz 44.1 -> 48 kHz,
// 1: 15 kHz 44.1 -> 48 kHz, 2: 30 kHz 96 -> 48 kHz).

#include "sources/BandLimitedResampler.h"
#include "support/ToneResidue.h"
#include <benchmark/benchmark.h>
#include <cmath>
#include <vector>

namespace
{
struct ToneCase
{
    double from, to, frequency;
    bool aboveBand;   // measured against full scale: nothing of it may remain
};

constexpr ToneCase toneCases[] = {
    { 44100.0, 48000.0, 10000.0, false },
    { 44100.0, 48000.0, 15000.0, false },
    { 96000.0, 48000.0, 30000.0, true },
};

struct Linear
{
    double step;
    void readAt (const float* l, const float* r, int n, double position, float& a, float& b) const noexcept
    {
        const int i = (int) position;
        const int j = juce::jmin (i + 1, n - 1);
        const auto f = (float) (position - i);
        a = l[i] + (l[j] - l[i]) * f;
        b = r[i] + (r[j] - r[i]) * f;
    }
};

template <typename Reader>
void play (const Reader& reader, double step, const std::vector<float>& l, const std::vector<float>& r,
           std::vector<float>& outL, std::vector<float>& outR)
{
    double position = 0.0;
    const int n = (int) l.size();

    for (size_t i = 0; i < outL.size(); ++i, position += step)
        reader.readAt (l.data(), r.data(), n, position, outL[i], outR[i]);
}
}

static void BM_PlaybackRateConversion (benchmark::State& state)
{
    const bool bandLimited = state.range (0) == 1;
    const auto& c = toneCases[state.range (1)];
    const double step = c.from / c.to;

    // Two seconds of a full-scale tone; one second of output from the middle
    // of it is timed and measured.
    const int n = (int) (c.from * 2);
    std::vector<float> l ((size_t) n), r ((size_t) n);
    for (int i = 0; i < n; ++i)
    {
        l[(size_t) i] = (float) std::sin (2.0 * M_PI * c.frequency * i / c.from);
        r[(size_t) i] = -l[(size_t) i];
    }

    const int outputs = (int) c.to;
    std::vector<float> outL ((size_t) outputs), outR ((size_t) outputs);
    const BandLimitedResampler sinc (step);
    const Linear linear { step };

    for (auto _ : state)
    {
        if (bandLimited)
            play (sinc, step, l, r, outL, outR);
        else
            play (linear, step, l, r, outL, outR);

        benchmark::DoNotOptimize (outL.data());
        benchmark::DoNotOptimize (outR.data());
    }

    // Every output of the last run checked: both channels mirror each other,
    // and the residue past the first tenth of a second (the kernel's reach).
    for (int i = 0; i < outputs; ++i)
        if (outL[(size_t) i] != -outR[(size_t) i] || ! std::isfinite (outL[(size_t) i]))
            state.SkipWithError ("the channels differ");

    const int skip = (int) (c.to * 0.1);
    if (c.aboveBand)
        state.counters["residue_dBFS"] = testsupport::remainderDbfs (outL.data() + skip, outputs - skip);
    else
        state.counters["residue_dBc"] = testsupport::toneResidue (outL.data() + skip, outputs - skip, c.frequency, c.to).dBc();
    state.SetLabel ((juce::String (bandLimited ? "band-limited " : "linear ")
                     + juce::String (c.frequency / 1000.0) + " kHz " + juce::String (c.from / 1000.0) + " -> "
                     + juce::String (c.to / 1000.0) + " kHz").toStdString());
}
BENCHMARK (BM_PlaybackRateConversion)
    ->ArgsProduct ({ { 0, 1 }, { 0, 1, 2 } })
    ->Unit (benchmark::kMillisecond);
