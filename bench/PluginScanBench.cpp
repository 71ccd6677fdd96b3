// Scanning the test plug-in kit through a running scan child against scanning
// it inside the process: the cost of crash safety per plug-in file. Items are
// plug-in files, so the ratio of the two items-per-second rates is the ratio
// per plug-in.

#include "audio/PluginScanner.h"
#include <benchmark/benchmark.h>

namespace
{
juce::StringArray kitFiles()
{
    juce::StringArray files;

    for (const auto& entry : juce::RangedDirectoryIterator (juce::File (TONMARR_FIXTURES_DIR), false, "*.vst3",
                                                            juce::File::findDirectories))
        if (! entry.getFile().getFileName().startsWith ("TonmarrTestCreateFault"))
            files.add (entry.getFile().getFullPathName());

    files.sort (false);
    return files;
}

void reportPerPlugin (benchmark::State& state, int filesPerIteration)
{
    state.SetItemsProcessed (state.iterations() * filesPerIteration);
}
}

static void BM_ScanKitInProcess (benchmark::State& state)
{
    const auto files = kitFiles();
    juce::VST3PluginFormat format;

    for (auto _ : state)
    {
        for (auto& file : files)
        {
            juce::OwnedArray<juce::PluginDescription> found;
            format.findAllTypesForFile (found, file);
            benchmark::DoNotOptimize (found.size());
        }
    }

    reportPerPlugin (state, files.size());
}
BENCHMARK (BM_ScanKitInProcess)->Unit (benchmark::kMillisecond)->UseRealTime();

static void BM_ScanKitOutOfProcess (benchmark::State& state)
{
    const auto files = kitFiles();
    juce::VST3PluginFormat format;

    PluginScanner::Options options;
    options.executable = juce::File (TONMARR_APP_EXECUTABLE);
    options.log = [] (const juce::String&) {};
    PluginScanner scanner (options);

    // The child is started once, before the measured part.
    juce::OwnedArray<juce::PluginDescription> warmUp;
    if (scanner.scanOutOfProcess (format, warmUp, files[0]) != PluginScanner::scanned)
    {
        state.SkipWithError ("the scan child did not answer");
        return;
    }

    for (auto _ : state)
    {
        for (auto& file : files)
        {
            juce::OwnedArray<juce::PluginDescription> found;
            if (scanner.scanOutOfProcess (format, found, file) != PluginScanner::scanned)
                state.SkipWithError ("the scan child stopped answering");
            benchmark::DoNotOptimize (found.size());
        }
    }

    scanner.scanFinished();
    reportPerPlugin (state, files.size());
}
BENCHMARK (BM_ScanKitOutOfProcess)->Unit (benchmark::kMillisecond)->UseRealTime();
