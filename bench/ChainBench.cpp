// The chain of two hosted gain plug-ins against the same two called directly,
// the cost of a chain reset's notes-off, and the plug-in state text with and
// without the per-thread cache.

#include "BenchPlugins.h"
#include "audio/PluginChain.h"
#include "rig/Preset.h"
#include "rig/StateTextCache.h"
#include <benchmark/benchmark.h>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <numeric>
#include <vector>

namespace
{
    constexpr int chainBlock = 128;

    // A 110 Hz and a 165 Hz sine, one in each channel, from the given frame on.
    void writeInput (juce::AudioBuffer<float>& buffer, juce::int64 frame)
    {
        for (int c = 0; c < buffer.getNumChannels(); ++c)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                buffer.setSample (c, i, 0.1f * (float) std::sin (juce::MathConstants<double>::twoPi * (110.0 + 55.0 * c)
                                                                 * (double) (frame + i) / 48000.0));
    }

    // The largest difference between two buffers of the same shape.
    float largestDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
    {
        float worst = 0.0f;

        for (int c = 0; c < a.getNumChannels(); ++c)
            for (int i = 0; i < a.getNumSamples(); ++i)
            {
                const auto d = std::abs (a.getSample (c, i) - b.getSample (c, i));
                worst = std::isfinite (d) ? std::max (worst, d) : std::numeric_limits<float>::infinity();
            }

        return worst;
    }
}

// The chain's own work: a block through a chain of two hosted gain plug-ins
// (the published slots, bypass ramps, MIDI hand-over, fault guard, non-finite check, tail
// and scene fade included) against the same two plug-ins called one after the
// other, interleaved: rounds of 64 blocks through each in turn, the order
// swapped every round, the same input written into both before every block
// and every output compared with the other's. "chain_us" and "direct_us" are
// the mean block times, "ratio" the chain's against the direct calls' (the
// median of the rounds' ratios, so that a round the machine interrupted
// weighs no more than any other), "mean_ratio" the ratio of the means.
static void BM_ChainTwoGainsAgainstDirect (benchmark::State& state)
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
    chain.prepareToPlay (48000.0, chainBlock, 2);
    std::unique_ptr<juce::AudioPluginInstance> direct[2];

    for (auto& plugin : direct)
    {
        if (const auto error = chain.insertPlugin (*found[0], formats, {}, false, -1); error.isNotEmpty())
        {
            state.SkipWithError (error.toRawUTF8());
            return;
        }

        juce::String error;
        plugin = formats.createPluginInstance (*found[0], 48000.0, chainBlock, error);

        if (plugin == nullptr)
        {
            state.SkipWithError (error.toRawUTF8());
            return;
        }

        plugin->prepareToPlay (48000.0, chainBlock);
    }

    constexpr int roundBlocks = 64, rounds = 4000, warmUpRounds = 200;
    juce::AudioBuffer<float> chainBuffer (2, chainBlock), directBuffer (2, chainBlock);
    juce::MidiBuffer chainMidi, directMidi;
    std::vector<double> ratios;
    ratios.reserve (rounds);
    double chainTotal = 0.0, directTotal = 0.0;
    float worstDifference = 0.0f, peak = 0.0f;
    juce::int64 frame = 0;

    using clock = std::chrono::steady_clock;

    auto runChain = [&] (juce::int64 at)
    {
        double seconds = 0.0;

        for (int b = 0; b < roundBlocks; ++b)
        {
            writeInput (chainBuffer, at + b * chainBlock);
            const auto start = clock::now();
            chain.process (chainBuffer, chainMidi, nullptr);
            seconds += std::chrono::duration<double> (clock::now() - start).count();
            benchmark::DoNotOptimize (chainBuffer.getReadPointer (1));
        }

        return seconds;
    };

    auto runDirect = [&] (juce::int64 at)
    {
        double seconds = 0.0;

        for (int b = 0; b < roundBlocks; ++b)
        {
            writeInput (directBuffer, at + b * chainBlock);
            const auto start = clock::now();
            direct[0]->processBlock (directBuffer, directMidi);
            direct[1]->processBlock (directBuffer, directMidi);
            seconds += std::chrono::duration<double> (clock::now() - start).count();
            benchmark::DoNotOptimize (directBuffer.getReadPointer (1));
        }

        return seconds;
    };

    for (auto _ : state)
    {
        for (int r = 0; r < warmUpRounds + rounds; ++r)
        {
            const bool chainFirst = (r % 2) == 0;
            const double first = chainFirst ? runChain (frame) : runDirect (frame);
            const double second = chainFirst ? runDirect (frame) : runChain (frame);
            const double chainSeconds = chainFirst ? first : second;
            const double directSeconds = chainFirst ? second : first;
            frame += roundBlocks * chainBlock;

            // Both ran the same last block: the outputs must agree.
            worstDifference = std::max (worstDifference, largestDifference (chainBuffer, directBuffer));
            peak = std::max ({ peak, chainBuffer.getMagnitude (0, 0, chainBlock), chainBuffer.getMagnitude (1, 0, chainBlock) });

            if (r < warmUpRounds)
                continue;

            chainTotal += chainSeconds;
            directTotal += directSeconds;
            ratios.push_back (chainSeconds / directSeconds);
        }

        state.SetIterationTime (chainTotal / (rounds * roundBlocks));
    }

    if (! (worstDifference <= 1.0e-6f) || peak <= 0.0f)
    {
        state.SkipWithError ("the chain's output differs from the direct calls' or stayed silent");
        return;
    }

    std::sort (ratios.begin(), ratios.end());
    state.counters["chain_us"] = 1.0e6 * chainTotal / (rounds * roundBlocks);
    state.counters["direct_us"] = 1.0e6 * directTotal / (rounds * roundBlocks);
    state.counters["ratio"] = ratios[ratios.size() / 2];
    state.counters["mean_ratio"] = chainTotal / directTotal;
    state.counters["output_peak"] = peak;

    for (auto& plugin : direct)
        plugin->releaseResources();
}
BENCHMARK (BM_ChainTwoGainsAgainstDirect)->Iterations (1)->UseManualTime()->Unit (benchmark::kMicrosecond);

// What a chain reset costs: a block that carries the notes-off set (sustain
// off, all notes off and all sound off on channels 1-16) to every slot, against
// the plain blocks between, on a chain of 1 or 8 hosted gain plug-ins. A VST3
// plug-in gets MIDI controllers as parameter changes, so each slot sees 48 of
// them; with "evict" set, 64 MB are written before each reset block, as the
// rest of a callback does between two scene changes. Every output is compared
// with the first plain block's (the same input each time).
static void BM_ChainNotesOffBlock (benchmark::State& state)
{
    juce::AudioPluginFormatManager formats;
    formats.addFormat (new juce::VST3PluginFormat());
    juce::KnownPluginList known;
    PluginChain chain (PluginChain::guitar);
    chain.prepareToPlay (48000.0, chainBlock, 2);

    if (const auto error = benchsupport::addGains (chain, formats, known, (int) state.range (0)); ! error.empty())
    {
        state.SkipWithError (error.c_str());
        return;
    }

    constexpr int blocks = 20000, resetEvery = 10;
    const bool evict = state.range (1) != 0;
    std::vector<int> eviction (evict ? 16 * 1024 * 1024 : 0);
    juce::AudioBuffer<float> buffer (2, chainBlock), reference (2, chainBlock);
    juce::MidiBuffer midi;
    std::vector<double> plainTimes, resetTimes;
    plainTimes.reserve (blocks);
    resetTimes.reserve (blocks / resetEvery + 1);
    float worstDifference = 0.0f;

    using clock = std::chrono::steady_clock;

    for (auto _ : state)
    {
        for (int b = 0; b < blocks; ++b)
        {
            const bool reset = b % resetEvery == resetEvery / 2;

            if (reset)
            {
                for (size_t i = 0; i < eviction.size(); i += 16)
                    ++eviction[i];

                chain.requestReset();
            }

            writeInput (buffer, 0);
            const auto start = clock::now();
            chain.process (buffer, midi, nullptr);
            const auto micros = std::chrono::duration<double, std::micro> (clock::now() - start).count();
            (reset ? resetTimes : plainTimes).push_back (micros);

            if (b == 0)
                reference.makeCopyOf (buffer);
            else
                worstDifference = std::max (worstDifference, largestDifference (buffer, reference));
        }

        state.SetIterationTime (1.0e-6 * std::accumulate (resetTimes.begin(), resetTimes.end(), 0.0) / (double) resetTimes.size());
    }

    benchmark::DoNotOptimize (eviction.data());

    if (! (worstDifference <= 1.0e-6f) || reference.getMagnitude (0, chainBlock) <= 0.0f)
    {
        state.SkipWithError ("a reset block's output differs from a plain block's or stayed silent");
        return;
    }

    const auto budgetMicros = 1.0e6 * chainBlock / 48000.0;

    auto report = [&] (std::vector<double>& times, const std::string& name)
    {
        std::sort (times.begin(), times.end());
        state.counters[name + "_mean_percent"] = 100.0 * std::accumulate (times.begin(), times.end(), 0.0) / (double) times.size() / budgetMicros;
        state.counters[name + "_p999_percent"] = 100.0 * times[std::min (times.size() - 1, (size_t) ((double) times.size() * 0.999))] / budgetMicros;
        state.counters[name + "_worst_percent"] = 100.0 * times.back() / budgetMicros;
    };

    report (plainTimes, "plain");
    report (resetTimes, "reset");
}
BENCHMARK (BM_ChainNotesOffBlock)->ArgNames ({ "slots", "evict" })->Args ({ 1, 0 })->Args ({ 8, 0 })->Args ({ 8, 1 })
    ->Iterations (1)->UseManualTime()->Unit (benchmark::kMicrosecond);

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
