// A block through a plug-in chain of two hosted gain plug-ins (try-lock, fault
// guard and non-finite check included), and the plug-in state text with and
// without the per-thread cache.

#include "audio/PluginChain.h"
#include "rig/Preset.h"
#include "rig/StateTextCache.h"
#include <benchmark/benchmark.h>

static void BM_ChainTwoGainsBlock (benchmark::State& state)
{
    juce::AudioPluginFormatManager formats;
    formats.addFormat (new juce::VST3PluginFormat());
    juce::KnownPluginList known;
    juce::OwnedArray<juce::PluginDescription> found;
    juce::VST3PluginFormat().findAllTypesForFile (found, juce::File (TONMARR_FIXTURES_DIR).getChildFile ("TonmarrTestGain.vst3").getFullPathName());

    if (found.isEmpty())
    {
        state.SkipWithError ("test gain plug-in not built");
        return;
    }

    known.addType (*found[0]);
    PluginChain chain (PluginChain::guitar);
    chain.setPluginLookup (PluginChain::lookupIn (known));
    chain.prepareToPlay (48000.0, 128, 2);

    for (int i = 0; i < 2; ++i)
    {
        const auto error = chain.insertPlugin (*found[0], formats, {}, false, -1);

        if (error.isNotEmpty())
        {
            state.SkipWithError (error.toRawUTF8());
            return;
        }
    }

    juce::AudioBuffer<float> buffer (2, 128);
    buffer.clear();
    juce::MidiBuffer midi;

    for (auto _ : state)
    {
        chain.process (buffer, midi, nullptr);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }
}
BENCHMARK (BM_ChainTwoGainsBlock);

static juce::MemoryBlock largeState()
{
    juce::MemoryBlock block ((size_t) 4 * 1024 * 1024);
    auto* bytes = static_cast<char*> (block.getData());

    for (size_t i = 0; i < block.getSize(); ++i)
        bytes[i] = (char) (i * 31u);

    return block;
}

static void BM_EncodeLargeStateUncached (benchmark::State& state)
{
    const auto block = largeState();

    for (auto _ : state)
    {
        StateTextCache::forThisThread().clear();
        benchmark::DoNotOptimize (encodeStateText (block));
    }
}
BENCHMARK (BM_EncodeLargeStateUncached)->Unit (benchmark::kMillisecond);

static void BM_EncodeLargeStateCached (benchmark::State& state)
{
    const auto block = largeState();
    StateTextCache::forThisThread().clear();
    encodeStateText (block);

    for (auto _ : state)
        benchmark::DoNotOptimize (encodeStateText (block));
}
BENCHMARK (BM_EncodeLargeStateCached)->Unit (benchmark::kMillisecond);
