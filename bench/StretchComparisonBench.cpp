// The backing track's key shift and time stretch side by side with Rubber Band
// (offline, R2 "faster" and R3 "finer" engines) and SoundTouch, on the same
// generated inputs in one run:
//
// - StretchTime/<setting>/<engine>: wall time of rendering a one-minute
//   stereo 48 kHz song-like track (each library single-threaded, as ours is;
//   the median of three runs for every engine).
// - StretchTimePair/<setting>: ours and SoundTouch on that track in turn,
//   seven rounds, the first of each round alternating, so that both meet
//   the same load; counters give each one's median in ms and their ratio.
// - StretchQuality/<tempo>/<tone>/<channels>/<input>/<engine>: a steady tone
//   with harmonics, in both channels or in one alone, as noise-free floats
//   ("float") or rounded to 16 bits with dither ("16bit", the noise floor of
//   real audio; some stretchers do far worse on noise-free tones than on
//   any recording), stretched; counters give the pitch error in cents, the
//   residue in dB (energy farther than 12 Hz from the tone's harmonics, and
//   "strict_residue_dB": farther than 4 Hz from its first 8 harmonics), the
//   fundamental's level wobble in percent, and the output length against
//   trunc(n / tempo) in samples.
// - KeyQuality/<setting>/<engine>: the same counters for key shifts of a
//   110 Hz tone.

#include "BenchAudio.h"
#include "sources/TrackRenderer.h"
#include <benchmark/benchmark.h>
#include <rubberband/RubberBandStretcher.h>
#include <SoundTouch.h>
#include <algorithm>
#include <chrono>
#include <functional>

namespace
{
constexpr double rate = 48000.0;
constexpr double trackSeconds = 60.0;
constexpr double toneSeconds = 6.0;

enum class Engine { ours, soundTouch, rubberBandR2, rubberBandR3 };
constexpr Engine engines[] = { Engine::ours, Engine::soundTouch, Engine::rubberBandR2, Engine::rubberBandR3 };

const char* engineName (Engine e)
{
    switch (e)
    {
        case Engine::ours:          return "ours";
        case Engine::soundTouch:    return "soundtouch";
        case Engine::rubberBandR2:  return "rubberband_r2";
        case Engine::rubberBandR3:  return "rubberband_r3";
    }
    return "";
}

int expectedLength (int n, double tempo) { return (int) ((double) n / tempo); }

juce::AudioBuffer<float> fromChannels (std::vector<float>& left, std::vector<float>& right)
{
    juce::AudioBuffer<float> out (2, (int) left.size());
    out.copyFrom (0, 0, left.data(), (int) left.size());
    out.copyFrom (1, 0, right.data(), (int) right.size());
    return out;
}

juce::AudioBuffer<float> renderSoundTouch (const juce::AudioBuffer<float>& input, double tempo, int key)
{
    soundtouch::SoundTouch st;
    st.setSampleRate ((unsigned int) rate);
    st.setChannels (2);
    st.setTempo (tempo);
    st.setPitchSemiTones (key);

    constexpr int chunk = 8192;
    const int n = input.getNumSamples();
    std::vector<float> interleaved ((size_t) chunk * 2), received ((size_t) chunk * 2);
    std::vector<float> left, right;
    left.reserve ((size_t) expectedLength (n, tempo) + 65536);
    right.reserve (left.capacity());

    const auto drain = [&]
    {
        for (;;)
        {
            const auto got = (int) st.receiveSamples (received.data(), chunk);

            if (got <= 0)
                return;

            for (int i = 0; i < got; ++i)
            {
                left.push_back (received[(size_t) (2 * i)]);
                right.push_back (received[(size_t) (2 * i + 1)]);
            }
        }
    };

    const float* in0 = input.getReadPointer (0);
    const float* in1 = input.getReadPointer (1);

    for (int start = 0; start < n; start += chunk)
    {
        const int count = std::min (chunk, n - start);

        for (int i = 0; i < count; ++i)
        {
            interleaved[(size_t) (2 * i)] = in0[start + i];
            interleaved[(size_t) (2 * i + 1)] = in1[start + i];
        }

        st.putSamples (interleaved.data(), (unsigned int) count);
        drain();
    }

    st.flush();
    drain();
    return fromChannels (left, right);
}

juce::AudioBuffer<float> renderRubberBand (const juce::AudioBuffer<float>& input, double tempo, int key, bool finer)
{
    using RB = RubberBand::RubberBandStretcher;
    const auto options = RB::OptionProcessOffline | RB::OptionThreadingNever
                       | (finer ? RB::OptionEngineFiner : RB::OptionEngineFaster);
    RB stretcher ((size_t) rate, 2, options, 1.0 / tempo, TrackRenderer::pitchFactor (key));

    constexpr int chunk = 8192;
    const int n = input.getNumSamples();
    stretcher.setExpectedInputDuration ((size_t) n);
    stretcher.setMaxProcessSize (chunk);

    for (int start = 0; start < n; start += chunk)
    {
        const int count = std::min (chunk, n - start);
        const float* ptrs[] = { input.getReadPointer (0, start), input.getReadPointer (1, start) };
        stretcher.study (ptrs, (size_t) count, start + count >= n);
    }

    std::vector<float> left, right, block0 (chunk), block1 (chunk);
    left.reserve ((size_t) expectedLength (n, tempo) + 65536);
    right.reserve (left.capacity());

    const auto drain = [&]
    {
        int available;

        while ((available = stretcher.available()) > 0)
        {
            float* outs[] = { block0.data(), block1.data() };
            const auto got = (int) stretcher.retrieve (outs, (size_t) std::min (available, chunk));
            left.insert (left.end(), block0.begin(), block0.begin() + got);
            right.insert (right.end(), block1.begin(), block1.begin() + got);
        }

        return available;
    };

    for (int start = 0; start < n; start += chunk)
    {
        const int count = std::min (chunk, n - start);
        const float* ptrs[] = { input.getReadPointer (0, start), input.getReadPointer (1, start) };
        stretcher.process (ptrs, (size_t) count, start + count >= n);
        drain();
    }

    while (drain() >= 0)
        juce::Thread::yield();

    return fromChannels (left, right);
}

// Our renderer works in place, so it takes its own copy.
juce::AudioBuffer<float> renderWith (Engine engine, juce::AudioBuffer<float> audio, double tempo, int key)
{
    switch (engine)
    {
        case Engine::ours:
        {
            const std::atomic<bool> cancel { false };
            TrackRenderer::render (audio, rate, tempo, key, cancel);
            return audio;
        }
        case Engine::soundTouch:    return renderSoundTouch (audio, tempo, key);
        case Engine::rubberBandR2:  return renderRubberBand (audio, tempo, key, false);
        case Engine::rubberBandR3:  return renderRubberBand (audio, tempo, key, true);
    }

    return audio;
}

const juce::AudioBuffer<float>& track()
{
    static const auto audio = benchaudio::backingTrack (rate, trackSeconds);
    return audio;
}

void timeRender (benchmark::State& state, Engine engine, double tempo, int key)
{
    const auto& source = track();
    int length = 0;

    for (auto _ : state)
    {
        if (engine == Engine::ours)
        {
            // Rendering in place: the copy it works on is not part of the time.
            state.PauseTiming();
            auto audio = source;
            const std::atomic<bool> cancel { false };
            state.ResumeTiming();
            TrackRenderer::render (audio, rate, tempo, key, cancel);
            length = audio.getNumSamples();
        }
        else
        {
            length = renderWith (engine, source, tempo, key).getNumSamples();
        }
    }

    state.counters["length_diff"] = length - expectedLength (source.getNumSamples(), tempo);
}

// Seven rounds of ours and SoundTouch in turn.
void timePair (benchmark::State& state, double tempo, int key)
{
    const auto& source = track();
    constexpr int rounds = 7;
    std::vector<double> ours, soundTouch;
    int oursLength = 0, soundTouchLength = 0;

    const auto timed = [] (auto&& work)
    {
        const auto start = std::chrono::steady_clock::now();
        work();
        return std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - start).count();
    };

    for (auto _ : state)
    {
        for (int round = 0; round < rounds; ++round)
        {
            for (int turn = 0; turn < 2; ++turn)
            {
                if ((turn + round) % 2 == 0)
                {
                    auto audio = source;
                    const std::atomic<bool> cancel { false };
                    ours.push_back (timed ([&] { TrackRenderer::render (audio, rate, tempo, key, cancel); }));
                    oursLength = audio.getNumSamples();
                }
                else
                {
                    soundTouch.push_back (timed ([&] { soundTouchLength = renderSoundTouch (source, tempo, key).getNumSamples(); }));
                }
            }
        }
    }

    const auto median = [] (std::vector<double> v)
    {
        std::sort (v.begin(), v.end());
        return v.empty() ? 0.0 : v[v.size() / 2];
    };

    const auto expected = expectedLength (source.getNumSamples(), tempo);
    state.counters["ours_ms"] = median (ours);
    state.counters["soundtouch_ms"] = median (soundTouch);
    state.counters["ratio"] = median (soundTouch) > 0.0 ? median (ours) / median (soundTouch) : 0.0;
    state.counters["length_diff"] = oursLength - expected;
    state.counters["soundtouch_length_diff"] = soundTouchLength - expected;
}

// Measures the tone in the rendered output, one second in from either end.
void measureTone (benchmark::State& state, const juce::AudioBuffer<float>& out, int channel,
                  double expectedHz, int expectedSamples)
{
    const int margin = (int) rate;
    const int span = out.getNumSamples() - 2 * margin;

    if (span <= (int) rate)
    {
        state.SkipWithError ("output too short to measure");
        return;
    }

    const auto fit = benchaudio::fitTone (out.getReadPointer (channel, margin), span, rate, expectedHz);
    state.counters["cents"] = fit.cents;
    state.counters["residue_dB"] = fit.residueDb;
    state.counters["strict_residue_dB"] = fit.strictResidueDb;
    state.counters["wobble_%"] = fit.wobblePercent;
    state.counters["length_diff"] = out.getNumSamples() - expectedSamples;
}

void stretchQuality (benchmark::State& state, Engine engine, double tempo, double hz, benchaudio::Layout layout,
                     bool sixteenBits)
{
    auto tone = benchaudio::steadyTone (hz, rate, toneSeconds, layout);

    if (sixteenBits)
        benchaudio::quantiseTo16Bits (tone);

    juce::AudioBuffer<float> out;

    for (auto _ : state)
        out = renderWith (engine, tone, tempo, 0);

    measureTone (state, out, layout == benchaudio::Layout::rightOnly ? 1 : 0, hz,
                 expectedLength (tone.getNumSamples(), tempo));
}

void keyQuality (benchmark::State& state, Engine engine, double tempo, int key)
{
    constexpr double hz = 110.0;
    const auto tone = benchaudio::steadyTone (hz, rate, toneSeconds, benchaudio::Layout::both);
    juce::AudioBuffer<float> out;

    for (auto _ : state)
        out = renderWith (engine, tone, tempo, key);

    measureTone (state, out, 0, hz * TrackRenderer::pitchFactor (key), expectedLength (tone.getNumSamples(), tempo));
}

struct Setting { double tempo; int key; };

juce::String settingName (Setting s)
{
    return "tempo" + juce::String (s.tempo, 2) + "_key" + (s.key > 0 ? "+" : "") + juce::String (s.key);
}

const bool registered = []
{
    const Setting timed[] = { { 0.5, 0 }, { 0.7, 0 }, { 1.5, 0 }, { 1.0, 3 }, { 1.0, -5 },
                              { 1.0, 12 }, { 1.0, -12 }, { 0.7, -2 } };

    // Every engine the median of three runs, which evens out a busy machine.
    for (auto s : timed)
        for (auto e : engines)
            benchmark::RegisterBenchmark (("StretchTime/" + settingName (s) + "/" + engineName (e)).toRawUTF8(),
                                          [e, s] (benchmark::State& st) { timeRender (st, e, s.tempo, s.key); })
                ->Unit (benchmark::kMillisecond)->Iterations (1)->UseRealTime()
                ->Repetitions (3)->ReportAggregatesOnly (true);

    for (auto s : timed)
        benchmark::RegisterBenchmark (("StretchTimePair/" + settingName (s)).toRawUTF8(),
                                      [s] (benchmark::State& st) { timePair (st, s.tempo, s.key); })
            ->Unit (benchmark::kMillisecond)->Iterations (1)->UseRealTime();

    for (double tempo : { 0.7, 1.5 })
        for (double hz : { 41.2, 55.0, 82.41, 110.0, 196.0 })
            for (auto layout : { benchaudio::Layout::both, benchaudio::Layout::leftOnly, benchaudio::Layout::rightOnly })
                for (bool sixteenBits : { false, true })
                    for (auto e : engines)
                        benchmark::RegisterBenchmark (("StretchQuality/tempo" + juce::String (tempo, 2) + "/"
                                                       + juce::String (hz, 2) + "Hz/" + benchaudio::layoutName (layout)
                                                       + (sixteenBits ? "/16bit/" : "/float/") + engineName (e)).toRawUTF8(),
                                                      [e, tempo, hz, layout, sixteenBits] (benchmark::State& st)
                                                      { stretchQuality (st, e, tempo, hz, layout, sixteenBits); })
                            ->Unit (benchmark::kMillisecond)->Iterations (1)->UseRealTime();

    const Setting keyed[] = { { 1.0, 3 }, { 1.0, -5 }, { 1.0, 12 }, { 1.0, -12 }, { 0.7, -2 } };

    for (auto s : keyed)
        for (auto e : engines)
            benchmark::RegisterBenchmark (("KeyQuality/" + settingName (s) + "/" + engineName (e)).toRawUTF8(),
                                          [e, s] (benchmark::State& st) { keyQuality (st, e, s.tempo, s.key); })
                ->Unit (benchmark::kMillisecond)->Iterations (1)->UseRealTime();

    return true;
}();
}
