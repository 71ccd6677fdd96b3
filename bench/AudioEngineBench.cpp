// One 128-sample block through the engine's device callback: with empty
// chains, with eight hosted gain plug-ins, and the same eight-slot chain on
// its own, so that the engine's overhead shows against the chain alone. The
// "budget_percent" counter is the block's share of its real-time budget at 48 kHz
// (128 / 48000 s = 2.67 ms).

#include "audio/AudioEngine.h"
#include "BenchPlugins.h"
#include "BlockBudget.h"
#include "support/FakeAudioDevice.h"
#include <benchmark/benchmark.h>

namespace
{
    using benchsupport::addGains;

    constexpr int blockSize = 128;
    constexpr double budgetSeconds = blockSize / 48000.0;

    template <typename Block>
    void measure (benchmark::State& state, Block&& block)
    {
        benchsupport::measureBlocks (state, budgetSeconds, block);
    }
}

static void BM_EngineCallbackBlock (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    juce::AudioPluginFormatManager formats;
    formats.addFormat (new juce::VST3PluginFormat());
    juce::KnownPluginList known;

    AudioEngine engine { juce::File::getSpecialLocation (juce::File::tempDirectory) };
    const auto slots = (int) state.range (0);

    if (const auto error = addGains (engine.getGuitarChain(), formats, known, slots); ! error.empty())
    {
        state.SkipWithError (error.c_str());
        return;
    }

    testsupport::FakeAudioDevice device (2, 2, blockSize);
    engine.audioDeviceAboutToStart (&device);
    engine.setOutputMuted (false);

    juce::AudioBuffer<float> in (2, blockSize), out (2, blockSize);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < blockSize; ++i)
            in.setSample (c, i, 0.1f * std::sin ((float) i * 0.1f + (float) c));

    measure (state, [&]
    {
        engine.audioDeviceIOCallbackWithContext (in.getArrayOfReadPointers(), 2, out.getArrayOfWritePointers(),
                                                 2, blockSize, {});
        benchmark::DoNotOptimize (out.getReadPointer (0));
    });

    // 0.1 through eight gains of 0.5: a sign that every slot ran.
    state.counters["output_peak"] = out.getMagnitude (0, 0, blockSize);
    engine.audioDeviceStopped();
}
BENCHMARK (BM_EngineCallbackBlock)->Arg (0)->Arg (8)->UseManualTime()->Unit (benchmark::kMicrosecond);

static void BM_ChainAloneBlock (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    juce::AudioPluginFormatManager formats;
    formats.addFormat (new juce::VST3PluginFormat());
    juce::KnownPluginList known;

    PluginChain chain (PluginChain::guitar);
    chain.prepareToPlay (48000.0, blockSize, 2);

    if (const auto error = addGains (chain, formats, known, (int) state.range (0)); ! error.empty())
    {
        state.SkipWithError (error.c_str());
        return;
    }

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;

    measure (state, [&]
    {
        for (int i = 0; i < blockSize; ++i)
            buffer.setSample (0, i, 0.1f * std::sin ((float) i * 0.1f));
        chain.process (buffer, midi, nullptr);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    });
}
BENCHMARK (BM_ChainAloneBlock)->Arg (8)->UseManualTime()->Unit (benchmark::kMicrosecond);
