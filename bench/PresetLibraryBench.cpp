// Saving a library of presets with sizeable plug-in states: unchanged
// presets come from the text cache, so a save costs the changed preset only.

#include "rig/PresetLibrary.h"
#include <benchmark/benchmark.h>
#include <cstdlib>

namespace
{
struct LibraryFolder
{
    juce::File root = juce::File::createTempFile ("library-bench");

    LibraryFolder()
    {
        root.createDirectory();
        ::setenv ("XDG_CONFIG_HOME", root.getFullPathName().toRawUTF8(), 1);
    }

    ~LibraryFolder() { root.deleteRecursively(); }
};

Preset benchPreset (int index, int stateBytes, int seed)
{
    Preset p;
    p.name = "Preset " + juce::String (index);

    for (int s = 0; s < 3; ++s)
    {
        PresetSlot slot;
        slot.description.name = "Slot " + juce::String (s);
        slot.description.pluginFormatName = "VST3";
        slot.description.fileOrIdentifier = "/usr/lib/vst3/Bench.vst3";
        slot.state.setSize ((size_t) stateBytes);

        for (int i = 0; i < stateBytes; ++i)
            static_cast<char*> (slot.state.getData())[i] = (char) (i * 31 + index + seed);

        p.guitarSlots.add (slot);
    }

    return p;
}
}

// 100 presets of three 64 KiB states; each save changes one preset.
static void BM_LibrarySaveOneChangedPreset (benchmark::State& state)
{
    LibraryFolder folder;
    PresetLibrary library (folder.root.getChildFile ("profile"), false);

    for (int i = 0; i < 100; ++i)
        library.savePreset (benchPreset (i, 65536, 0));

    int seed = 1;

    for (auto _ : state)
        benchmark::DoNotOptimize (library.savePreset (benchPreset (seed % 100, 65536, seed++)));
}
BENCHMARK (BM_LibrarySaveOneChangedPreset)->Unit (benchmark::kMillisecond);

// The texts of the same 100 presets encoded anew, as without the cache.
static void BM_LibraryEncodeAllTexts (benchmark::State& state)
{
    juce::Array<Preset> presets;

    for (int i = 0; i < 100; ++i)
        presets.add (benchPreset (i, 65536, 0));

    for (auto _ : state)
        for (auto& p : presets)
            benchmark::DoNotOptimize (serialisePresetText (p));
}
BENCHMARK (BM_LibraryEncodeAllTexts)->Unit (benchmark::kMillisecond);
