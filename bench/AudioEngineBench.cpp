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
#include <cmath>
#include <string>

namespace
{
    using benchsupport::addGains;

    constexpr int blockSize = 128;
    constexpr double budgetSeconds = blockSize / 48000.0;

    // Both channels: a peak of 0.1 in each.
    void writeInput (juce::AudioBuffer<float>& buffer)
    {
        for (int c = 0; c < buffer.getNumChannels(); ++c)
            for (int i = 0; i < blockSize; ++i)
                buffer.setSample (c, i, 0.1f * std::sin ((float) i * 0.1f + (float) c));
    }

    // The last block's output: finite everywhere, and in every channel 0.1
    // through the slots' gains of 0.5, a sign that every slot ran.
    void checkOutput (benchmark::State& state, const juce::AudioBuffer<float>& out, int slots)
    {
        const auto expected = 0.1f * std::pow (0.5f, (float) slots);
        float peak = 0.0f;

        for (int c = 0; c < out.getNumChannels(); ++c)
        {
            for (int i = 0; i < out.getNumSamples(); ++i)
            {
                if (! std::isfinite (out.getSample (c, i)))
                {
                    state.SkipWithError ("the output was not finite");
                    return;
                }
            }

            const auto channelPeak = out.getMagnitude (c, 0, out.getNumSamples());
            peak = std::max (peak, channelPeak);

            if (std::abs (channelPeak - expected) > 0.02f * expected)
            {
                state.SkipWithError (("channel " + std::to_string (c) + "'s output peak is " + std::to_string (channelPeak)
                                      + ", not " + std::to_string (expected)).c_str());
                return;
            }
        }

        state.counters["output_peak"] = peak;
    }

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
    writeInput (in);

    measure (state, [&]
    {
        engine.audioDeviceIOCallbackWithContext (in.getArrayOfReadPointers(), 2, out.getArrayOfWritePointers(),
                                                 2, blockSize, {});
        benchmark::DoNotOptimize (out.getReadPointer (0));
    });

    // 0.1 through eight gains of 0.5: a sign that every slot ran.
    engine.audioDeviceStopped();
    checkOutput (state, out, slots);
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
        writeInput (buffer);
        chain.process (buffer, midi, nullptr);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    });

    checkOutput (state, buffer, (int) state.range (0));
}
BENCHMARK (BM_ChainAloneBlock)->Arg (8)->UseManualTime()->Unit (benchmark::kMicrosecond);
