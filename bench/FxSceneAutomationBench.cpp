// Tonmarr FX's worst blocks while a DAW automates its `scene` parameter: a
// rig of eight test gain plug-ins with four named scenes (a state of its own
// for each plug-in in each), 128 samples at a time at 48 kHz from an audio thread
// of its own paced in real time, which moves the parameter before the block
// that carries the change (as JUCE's VST3 wrapper applies it inside
// process()); the processor's timer switches the scenes on the message
// thread, which this benchmark runs.
//
// Reported as shares of the 128-sample budget (2.67 ms): the mean, the
// 99.9th percentile and the worst block of the run ("mean_percent",
// "p999_percent", "worst_percent"), the worst of the blocks from each
// change to 0.1 s after it ("worst_change_percent") and the worst block in
// the thread's CPU time ("cpu_worst_percent"); the audio thread runs at
// real-time priority where the system grants it ("real_time_thread" 1).
// Every input block is
// written and every output block checked to be finite and to reach the
// level of the scene asked for.

#include "fxplugin/TonmarrFxProcessor.h"
#include "rig/Preset.h"
#include "RealTimeThread.h"
#include <benchmark/benchmark.h>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <thread>
#include <vector>

namespace
{
    constexpr int blockSize = 128;
    constexpr double rate = 48000.0;
    constexpr double budgetSeconds = blockSize / rate;
    constexpr float sceneGains[] = { 0.25f, 0.5f, 1.0f, 1.5f };

    double percentOfBudget (double seconds)   { return 100.0 * seconds / budgetSeconds; }

    // A profile the processor reads: the gain plug-in scanned, and the rig.
    std::string writeProfile (const juce::File& profile)
    {
        juce::OwnedArray<juce::PluginDescription> found;
        juce::VST3PluginFormat().findAllTypesForFile (
            found, juce::File (TONMARR_FIXTURES_DIR).getChildFile ("TonmarrTestGain.vst3").getFullPathName());

        if (found.isEmpty())
            return "test gain plug-in not built";

        juce::KnownPluginList known;
        known.addType (*found[0]);
        profile.createDirectory();

        if (! known.createXml()->writeTo (profile.getChildFile ("plugin_list.xml")))
            return "plugin_list.xml not written";

        juce::AudioPluginFormatManager formats;
        formats.addFormat (new juce::VST3PluginFormat());
        PluginChain chain (PluginChain::guitar);
        chain.setPluginLookup (PluginChain::lookupIn (known));

        if (chain.insertPlugin (*found[0], formats, {}, false, -1).isNotEmpty())
            return "test gain plug-in not loaded";

        Preset rig;
        rig.name = "Set";
        rig.sceneNames = { "VS", "CH", "SOL", "OUT" };

        // The first plug-in plays each scene's gain, the seven after it unity
        // in every scene (their states change at every switch all the same).
        for (int i = 0; i < 8; ++i)
        {
            PresetSlot slot;
            slot.description = *found[0];
            slot.scenesEnabled = true;

            for (int scene = 0; scene < 4; ++scene)
            {
                chain.getInstance (0)->getParameters()[0]->setValueNotifyingHost ((i == 0 ? sceneGains[scene] : 1.0f) / 2.0f);
                chain.getSlotState (0, slot.sceneStates[(size_t) scene]);
            }

            slot.state = slot.sceneStates[0];
            rig.guitarSlots.add (slot);
        }

        juce::XmlElement root ("PRESETS");
        root.setAttribute ("version", 2);
        writePresetElement (root, rig);
        return root.writeTo (profile.getChildFile ("presets.xml")) ? std::string() : "presets.xml not written";
    }
}

static void BM_FxAutomatedSceneWorstBlock (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getNonexistentChildFile ("tonmarr-fx-scenes", {});
    const auto config = folder.getChildFile ("config");
    setenv ("XDG_CONFIG_HOME", config.getFullPathName().toRawUTF8(), 1);

    for (auto _ : state)
    {
        if (const auto error = writeProfile (config.getChildFile ("Tonmarr/Profiles/Default")); ! error.empty())
        {
            state.SkipWithError (error.c_str());
            break;
        }

        TonmarrFxProcessor fx;
        fx.setRateAndBufferSizeDetails (rate, blockSize);
        fx.prepareToPlay (rate, blockSize);

        if (! fx.loadPresetFromLibrary ("Set"))
        {
            state.SkipWithError ("the rig did not load");
            break;
        }

        auto* scene = fx.getParameters()[0];
        std::atomic<int> wanted { 0 };
        std::atomic<bool> running { true };
        std::atomic<int> nonFinite { 0 };
        std::atomic<float> lastLeft { 0.0f };
        std::vector<double> times, cpuTimes, changeTimes;
        times.reserve (1 << 16);
        cpuTimes.reserve (1 << 16);
        changeTimes.reserve (1 << 16);

        std::atomic<bool> realTime { false };

        std::thread audio ([&]
        {
            // A DAW's audio thread runs at real-time priority.
            realTime = benchsupport::makeRealTime();
            juce::AudioBuffer<float> buffer (2, blockSize);
            juce::MidiBuffer midi;
            using clock = std::chrono::steady_clock;
            const auto period = std::chrono::duration_cast<clock::duration> (std::chrono::duration<double> (budgetSeconds));
            auto next = clock::now();
            int sinceChange = 1 << 20;

            while (running.load())
            {
                for (int i = 0; i < blockSize; ++i)
                {
                    buffer.setSample (0, i, 0.5f);
                    buffer.setSample (1, i, -0.25f);
                }

                const auto start = clock::now();
                const auto cpuStart = benchsupport::threadCpuSeconds();
                const auto value = (float) wanted.load() / 3.0f;

                if (scene->getValue() != value)
                {
                    scene->setValueNotifyingHost (value);
                    sinceChange = 0;
                }

                fx.processBlock (buffer, midi);
                const double seconds = std::chrono::duration<double> (clock::now() - start).count();
                const double cpuSeconds = benchsupport::threadCpuSeconds() - cpuStart;

                if (times.size() < times.capacity())
                {
                    times.push_back (seconds);
                    cpuTimes.push_back (cpuSeconds);
                }

                if (sinceChange++ < (int) (0.1 / budgetSeconds) && changeTimes.size() < changeTimes.capacity())
                    changeTimes.push_back (seconds);

                for (int c = 0; c < 2; ++c)
                    for (int i = 0; i < blockSize; ++i)
                        if (! std::isfinite (buffer.getSample (c, i)))
                            ++nonFinite;

                lastLeft = buffer.getSample (0, blockSize - 1);
                next += period;
                std::this_thread::sleep_until (next);
            }
        });

        std::string error;

        for (int change = 1; change <= 40 && error.empty(); ++change)
        {
            wanted = change % 4;
            const auto level = 0.5f * sceneGains[change % 4];
            const auto until = juce::Time::getMillisecondCounterHiRes() + 5000.0;

            while (std::abs (lastLeft.load() - level) > 1.0e-3f && juce::Time::getMillisecondCounterHiRes() < until)
                juce::MessageManager::getInstance()->runDispatchLoopUntil (5);

            if (std::abs (lastLeft.load() - level) > 1.0e-3f)
                error = "scene " + std::to_string (change % 4) + " was not heard (left " + std::to_string (lastLeft.load())
                      + ", active scene " + std::to_string (fx.getActiveScene()) + ", " + fx.getStatusText().toStdString() + ")";

            juce::MessageManager::getInstance()->runDispatchLoopUntil (150);
        }

        running = false;
        audio.join();

        if (error.empty() && nonFinite.load() > 0)
            error = "output blocks were not finite";

        if (error.empty() && (times.empty() || changeTimes.empty()))
            error = "no block was timed";

        if (! error.empty())
        {
            state.SkipWithError (error.c_str());
            break;
        }

        double total = 0.0;
        for (double t : times)
            total += t;

        std::sort (times.begin(), times.end());
        const auto p999 = times[std::min (times.size() - 1, (size_t) std::ceil (0.999 * (double) times.size()) - 1)];
        state.SetIterationTime (total / (double) times.size());
        state.counters["mean_percent"] = percentOfBudget (total / (double) times.size());
        state.counters["p999_percent"] = percentOfBudget (p999);
        state.counters["worst_percent"] = percentOfBudget (times.back());
        state.counters["worst_change_percent"] = percentOfBudget (*std::max_element (changeTimes.begin(), changeTimes.end()));
        state.counters["cpu_worst_percent"] = percentOfBudget (*std::max_element (cpuTimes.begin(), cpuTimes.end()));
        state.counters["real_time_thread"] = realTime.load() ? 1.0 : 0.0;
        state.counters["blocks"] = (double) times.size();
    }

    folder.deleteRecursively();
}
BENCHMARK (BM_FxAutomatedSceneWorstBlock)->Iterations (1)->UseManualTime()->Unit (benchmark::kMicrosecond);
