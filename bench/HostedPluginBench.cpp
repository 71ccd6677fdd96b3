// Cost of one 128-sample block through a hosted VST3 plug-in (the test gain
// plug-in): the floor under every chain slot.

#include <benchmark/benchmark.h>
#include <juce_audio_processors/juce_audio_processors.h>

// Scans for the plug-in, loads and prepares it once, then times processBlock alone, so set-up
// stays out of the figure. The main function runs every registered benchmark with JUCE already
// initialised.
static void BM_HostedGainBlock (benchmark::State& state)
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, juce::File (TONMARR_FIXTURES_DIR).getChildFile ("TonmarrTestGain.vst3").getFullPathName());

    if (found.isEmpty())
    {
        state.SkipWithError ("test gain plug-in not built");
        return;
    }

    juce::String error;
    auto plugin = format.createInstanceFromDescription (*found[0], 48000.0, 128, error);
    if (plugin == nullptr)
    {
        state.SkipWithError (error.toRawUTF8());
        return;
    }

    // Must come before the first processBlock, with a block size no smaller than the buffer's 128
    // samples.
    plugin->prepareToPlay (48000.0, 128);
    juce::AudioBuffer<float> buffer (2, 128);
    buffer.clear();
    juce::MidiBuffer midi;

    for (auto _ : state)
    {
        // Works in place without a refill, so each pass takes the previous output as its input.
        plugin->processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    plugin->releaseResources();
}
BENCHMARK (BM_HostedGainBlock);

int main (int argc, char** argv)
{
    // Declared first so that it outlives the benchmarks and their plug-in instances.
    juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
