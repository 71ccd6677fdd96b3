// Audio-thread cost of the metronome and the drum kit, and the message-thread
// cost of one tuner analysis.

#include <benchmark/benchmark.h>
#include "BlockBudget.h"
#include "audio/Transport.h"
#include "sources/DrumKitBank.h"
#include "sources/Metronome.h"
#include "sources/TunerEngine.h"
#include <cmath>

// One 128-sample stereo block of the click at 120 BPM, a beat every 24000 samples.
static void BM_MetronomeBlock (benchmark::State& state)
{
    Transport transport;
    transport.prepare (48000.0);
    Metronome metronome;
    metronome.prepare (48000.0, 128, 2);
    metronome.setSound ((int) state.range (0));
    metronome.setSwing (true);
    metronome.setPlaying (true, false);

    juce::AudioBuffer<float> buffer (2, 128);

    benchsupport::measureBlocks (state, 128 / 48000.0, [&]
    {
        buffer.clear();
        metronome.render (buffer.getArrayOfWritePointers(), 2, 128, &transport);
        transport.advance (128);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    });
}
BENCHMARK (BM_MetronomeBlock)->Arg (Metronome::click)->Arg (Metronome::rockKit)->UseManualTime();

// One 128-sample stereo block with all 48 voices sounding.
static void BM_DrumKitFullBlock (benchmark::State& state)
{
    DrumKitBank bank;
    bank.load (48000.0);
    juce::AudioBuffer<float> buffer (2, 128);
    int block = 0;

    for (auto _ : state)
    {
        // Keep the voices busy: long cymbals, re-struck now and then.
        if (block++ % 200 == 0)
            for (int v = 0; v < DrumKitBank::maxVoices; ++v)
                bank.trigger (v % 2 == 0 ? DrumKitBank::crash : DrumKitBank::ride, v, 0.5f, false);

        buffer.clear();
        bank.render (buffer.getArrayOfWritePointers(), 2, 128, 0.8f, 0.0f, 0);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }
}
BENCHMARK (BM_DrumKitFullBlock);

// One detection pass of the tuner on a low E (both YIN windows run).
static void BM_TunerAnalyse (benchmark::State& state)
{
    TunerEngine tuner;
    tuner.prepare (48000.0);

    std::vector<float> tone (TunerEngine::analysisSize);
    for (size_t i = 0; i < tone.size(); ++i)
        tone[i] = 0.3f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 82.407 * (double) i / 48000.0);

    for (auto _ : state)
    {
        tuner.feed (tone.data(), (int) tone.size());
        tuner.analyse();
        benchmark::DoNotOptimize (tuner.getNote());
    }
}
BENCHMARK (BM_TunerAnalyse)->Unit (benchmark::kMillisecond);
