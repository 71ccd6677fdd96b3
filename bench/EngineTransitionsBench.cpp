// The engine's worst blocks while everything runs at once: the guitar chain of
// eight test gain plug-ins, the backing-track player playing, the metronome,
// the recorder recording and the jam looper looping with drums, called back
// 128 samples at a time at 48 kHz from a device thread of its own, paced in
// real time and at real-time priority where the system grants it
// ("real_time_thread" 1, as a device's callback thread runs), with the
// looper's audio-thread flag set as the device start sets it. The message thread meanwhile records, dubs, records the next
// part, switches parts, stops (a take stopped early among them) and clears,
// each command handed over to the device thread; then switches scenes (with
// a smooth-change fade-out and without, and scenes that change only a
// plug-in's state, without the notes-off a bypass sends), loads presets (the crossfade into a
// new rig of eight plug-ins made while the old one plays) and restarts the
// device.
//
// Reported as shares of the 128-sample budget (2.67 ms): the mean, the
// 99.9th percentile and the worst block of the whole run
// ("mean_percent", "p999_percent", "worst_percent"), and the same of each
// transition ("mean_<transition>_percent", ...), in wall-clock time; the
// same three in the device thread's CPU time ("cpu_..."), which leaves out
// the time a loaded machine kept the thread waiting; for each transition's
// worst block its place in the transition ("worst_<transition>_block") and
// the page faults it took ("..._faults"), and each transition's faults in
// all ("faults_<transition>"). With TONMARR_BENCH_TRACE naming a file, every
// block's times and faults are written there as CSV. Every input channel of
// every block is written, and every output block is checked to be finite.

#include "audio/AudioEngine.h"
#include "BenchAudio.h"
#include "BenchPlugins.h"
#include "RealTimeThread.h"
#include "sources/TakeFile.h"
#include "support/FakeAudioDevice.h"
#include <benchmark/benchmark.h>
#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <numeric>
#include <thread>
#include <sys/resource.h>
#include <vector>

namespace
{
    constexpr int blockSize = 128;
    constexpr double rate = 48000.0;
    constexpr double budgetSeconds = blockSize / rate;

    // Page faults of the calling thread so far.
    long threadPageFaults()
    {
        rusage usage {};
        getrusage (RUSAGE_THREAD, &usage);
        return usage.ru_minflt + usage.ru_majflt;
    }

    using benchsupport::threadCpuSeconds;

    // The stretches of the run, each opened by the command that names it.
    enum Phase { steady, recordA, loopA, dubA, recordNextB, switchParts, stopAll, clearAll,
                 stopTakeEarly, clearPart, sceneSmooth, scenePlain, sceneState, presetLoad, deviceRestart, numPhases };

    constexpr std::array<const char*, numPhases> phaseNames {
        "steady", "record", "loop", "dub", "record_next", "switch_parts", "stop", "clear",
        "stop_take_early", "clear_part", "scene_smooth", "scene_plain", "scene_state", "preset_load", "device_restart"
    };

    // The device: calls the engine back on its own thread at the pace of a
    // real device and times each callback into the phase under way.
    class PacedDevice
    {
    public:
        explicit PacedDevice (AudioEngine& e) : engine (e)
        {
            for (auto& times : phaseTimes)
                times.reserve (1 << 16);

            for (auto& times : phaseCpuTimes)
                times.reserve (1 << 16);

            for (auto& faults : phaseFaults)
                faults.reserve (1 << 16);

            engine.audioDeviceAboutToStart (&device);
            thread = std::thread ([this] { run(); });
        }

        ~PacedDevice()
        {
            running = false;
            thread.join();
            engine.audioDeviceStopped();
        }

        // Stops the device and starts it again, as a change of its setup does.
        void restart()
        {
            paused = true;

            while (! idle.load())
                std::this_thread::yield();

            engine.audioDeviceStopped();
            engine.audioDeviceAboutToStart (&device);
            paused = false;
        }

        std::atomic<int> phase { steady };
        std::atomic<bool> realTime { false };
        std::atomic<juce::int64> blocks { 0 };
        std::atomic<int> nonFiniteBlocks { 0 };
        std::atomic<float> outputPeak { 0.0f };
        std::array<std::vector<double>, numPhases> phaseTimes, phaseCpuTimes;
        std::array<std::vector<long>, numPhases> phaseFaults;

    private:
        void run()
        {
            // A device calls back on a real-time thread: without it the
            // timings would show every other program the machine runs.
            realTime = benchsupport::makeRealTime();

            using clock = std::chrono::steady_clock;
            const auto period = std::chrono::duration_cast<clock::duration> (std::chrono::duration<double> (budgetSeconds));
            auto next = clock::now();
            juce::int64 frame = 0;

            while (running.load())
            {
                if (paused.load())
                {
                    idle = true;
                    next = clock::now();
                    std::this_thread::sleep_for (std::chrono::microseconds (500));
                    continue;
                }

                idle = false;

                for (int c = 0; c < in.getNumChannels(); ++c)
                    for (int i = 0; i < blockSize; ++i)
                        in.setSample (c, i, 0.2f * (float) std::sin (benchaudio::twoPi * (110.0 + 55.0 * c) * (double) (frame + i) / rate));

                const auto faultsBefore = threadPageFaults();
                const auto start = clock::now();
                const double cpuStart = threadCpuSeconds();
                engine.audioDeviceIOCallbackWithContext (in.getArrayOfReadPointers(), in.getNumChannels(),
                                                         out.getArrayOfWritePointers(), out.getNumChannels(),
                                                         blockSize, {});
                const double cpuSeconds = threadCpuSeconds() - cpuStart;
                const double seconds = std::chrono::duration<double> (clock::now() - start).count();
                const auto faults = threadPageFaults() - faultsBefore;

                const auto p = (size_t) phase.load();
                if (phaseTimes[p].size() < phaseTimes[p].capacity())
                {
                    phaseTimes[p].push_back (seconds);
                    phaseCpuTimes[p].push_back (cpuSeconds);
                    phaseFaults[p].push_back (faults);
                }

                bool finite = true;
                float peak = 0.0f;

                for (int c = 0; c < out.getNumChannels(); ++c)
                {
                    for (int i = 0; i < blockSize; ++i)
                    {
                        const float v = out.getSample (c, i);
                        finite = finite && std::isfinite (v);
                        peak = std::max (peak, std::abs (v));
                    }
                }

                if (! finite)
                    ++nonFiniteBlocks;
                else if (peak > outputPeak.load())
                    outputPeak = peak;

                frame += blockSize;
                ++blocks;
                next += period;
                std::this_thread::sleep_until (next);
            }
        }

        AudioEngine& engine;
        testsupport::FakeAudioDevice device { 2, 2, blockSize };
        juce::AudioBuffer<float> in { 2, blockSize }, out { 2, blockSize };
        std::atomic<bool> running { true }, paused { false }, idle { false };
        std::thread thread;
    };

    bool waitFor (const std::function<bool()>& done, double seconds)
    {
        const auto until = juce::Time::getMillisecondCounterHiRes() + seconds * 1000.0;

        while (! done())
        {
            if (juce::Time::getMillisecondCounterHiRes() > until)
                return false;

            juce::Thread::sleep (1);
        }

        return true;
    }

    // Lets the device run for the given audio time.
    void runFor (PacedDevice& device, double seconds)
    {
        const auto until = device.blocks.load() + (juce::int64) (seconds / budgetSeconds);
        waitFor ([&] { return device.blocks.load() >= until; }, seconds * 4.0 + 10.0);
    }

    double percentOfBudget (double seconds)   { return 100.0 * seconds / budgetSeconds; }

    // The 99.9th percentile of the times (a sorted copy).
    double percentile999 (std::vector<double> times)
    {
        std::sort (times.begin(), times.end());
        return times[std::min (times.size() - 1, (size_t) std::ceil (0.999 * (double) times.size()) - 1)];
    }

    // The rig's transitions: scene switches (the first slot's state and the
    // last one's bypass change, with and without a smooth-change fade-out),
    // preset loads and a device restart; an error text, empty when all went.
    std::string runRigTransitions (AudioEngine& engine, PacedDevice& device,
                                   juce::AudioPluginFormatManager& formats, juce::KnownPluginList& known)
    {
        auto& guitar = engine.getGuitarChain();
        juce::MemoryBlock states[2];

        for (int i = 0; i < 2; ++i)
        {
            guitar.getInstance (0)->getParameters()[0]->setValueNotifyingHost (i == 0 ? 0.2f : 0.3f);
            guitar.getSlotState (0, states[i]);
        }

        for (const auto phase : { sceneSmooth, scenePlain, sceneState })
        {
            device.phase = phase;

            for (int change = 0; change < 20; ++change)
            {
                if (phase == sceneSmooth)
                    guitar.fadeOutAndWait();

                if (! guitar.setSlotState (0, states[change % 2]))
                    return "a scene's state was refused";

                // A bypass switched off sends every slot its notes-off.
                if (phase != sceneState)
                    guitar.setSlotBypassed (guitar.getNumSlots() - 1, change % 2 == 0);

                guitar.duck();
                runFor (device, 0.25);
            }
        }

        device.phase = presetLoad;

        for (int load = 0; load < 4; ++load)
        {
            PluginChain staging (PluginChain::guitar);
            staging.copyPrepareSettingsFrom (guitar);

            if (const auto error = benchsupport::addGains (staging, formats, known, 8); ! error.empty())
                return error;

            guitar.adoptSlotsFrom (staging);
            runFor (device, 0.5);
            guitar.disposeFinishedTail();
        }

        device.phase = deviceRestart;

        for (int restart = 0; restart < 4; ++restart)
        {
            device.restart();
            runFor (device, 0.5);
        }

        return {};
    }

    // The scenario; an error text, empty when every command went through.
    std::string runScenario (AudioEngine& engine, PacedDevice& device)
    {
        auto& jam = engine.getRiffRecorder();
        auto enter = [&] (Phase p) { device.phase = p; };
        auto busy = [] (const char* what) { return std::string ("the looper refused to ") + what; };

        enter (steady);
        runFor (device, 1.0);

        // A count-in bar starts each take from stop: the rig's output after
        // eight gains of 0.5 stays below the looper's signal threshold.
        enter (recordA);
        jam.setCountInBars (1);
        jam.setPartBars (0, 1);
        jam.setPartBars (1, 1);
        if (! jam.record())
            return busy ("record");
        if (! waitFor ([&] { return jam.getState() == JamState::playing; }, 10.0))
            return "the take never ended";

        enter (loopA);
        runFor (device, 2.0);

        enter (dubA);
        if (! jam.dub())
            return busy ("dub");
        if (! waitFor ([&] { return jam.getState() == JamState::overdubbing; }, 10.0)
            || ! waitFor ([&] { return jam.getState() == JamState::playing; }, 10.0))
            return "the dub never ended";

        enter (recordNextB);
        if (! jam.recordPartWhilePlaying (1))
            return busy ("record the next part");
        if (! waitFor ([&] { return jam.getState() == JamState::recording && ! jam.isRecordNextPending(); }, 10.0)
            || ! waitFor ([&] { return jam.getState() == JamState::playing; }, 10.0))
            return "the next part's take never ended";

        enter (switchParts);
        if (! jam.setPlayMode (2))
            return busy ("play A then B");
        runFor (device, 4.5);
        if (! jam.setPlayMode (1) || ! jam.setPlayMode (0))
            return busy ("switch parts");
        runFor (device, 1.0);

        enter (stopAll);
        if (! jam.stop())
            return busy ("stop");
        runFor (device, 0.5);

        enter (clearAll);
        if (! jam.clearAll())
            return busy ("clear");
        runFor (device, 0.5);

        // A four-bar take stopped after one bar: the part's loop keeps its
        // four bars.
        enter (stopTakeEarly);
        jam.setPartBars (0, 4);
        if (! jam.record() || ! waitFor ([&] { return jam.getState() == JamState::recording; }, 10.0))
            return busy ("record the long take");
        runFor (device, 2.0);
        if (! jam.stop())
            return busy ("stop the take");
        runFor (device, 0.5);

        enter (clearPart);
        if (! jam.clearPart (0))
            return busy ("clear the part");
        runFor (device, 0.5);
        return {};
    }
}

static void BM_EngineTransitionsWorstBlock (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    juce::AudioPluginFormatManager formats;
    formats.addFormat (new juce::VST3PluginFormat());
    juce::KnownPluginList known;

    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getNonexistentChildFile ("tonmarr-transitions", {});
    folder.createDirectory();

    for (auto _ : state)
    {
        AudioEngine engine { folder.getChildFile ("profile") };

        // Registers the sources; a device it opens gives way to the paced one.
        engine.start();
        engine.getDeviceManager().closeAudioDevice();

        if (const auto error = benchsupport::addGains (engine.getGuitarChain(), formats, known, 8); ! error.empty())
        {
            state.SkipWithError (error.c_str());
            break;
        }

        const auto track = folder.getChildFile ("backing.wav");

        if (TakeFile::writeWav (track, benchaudio::backingTrack (rate, 40.0), rate).isNotEmpty())
        {
            state.SkipWithError ("backing track not written");
            break;
        }

        engine.practicePlayer.load (track, 1.0, 0);

        if (! waitFor ([&] { engine.practicePlayer.pollLoad(); return ! engine.practicePlayer.isLoading(); }, 60.0)
            || engine.practicePlayer.getDurationSeconds() <= 0.0)
        {
            state.SkipWithError ("backing track not loaded");
            break;
        }

        std::string error;
        std::vector<double> all, allCpu;
        std::array<std::vector<double>, numPhases> allPhaseTimes, allPhaseCpuTimes;
        std::array<std::vector<long>, numPhases> allPhaseFaults;

        {
            PacedDevice device (engine);
            engine.setOutputMuted (false);
            engine.practicePlayer.setPlaying (true);
            engine.getMetronome().setPlaying (true, true);

            if (! engine.getRecorder().startRecording (0, false, {}))
                error = "the recorder refused to record";
            else
                error = runScenario (engine, device);

            engine.getRecorder().stopRecording();

            if (error.empty())
                error = runRigTransitions (engine, device, formats, known);
            state.counters["real_time_thread"] = device.realTime.load() ? 1.0 : 0.0;

            if (device.nonFiniteBlocks.load() > 0)
                error = std::to_string (device.nonFiniteBlocks.load()) + " output blocks were not finite";
            else if (device.outputPeak.load() <= 0.0f)
                error = "the output stayed silent";

            device.phase = steady;

            for (size_t p = 0; p < numPhases; ++p)
            {
                const auto& times = device.phaseTimes[p];

                if (times.empty())
                    continue;

                const auto& cpuTimes = device.phaseCpuTimes[p];
                allPhaseTimes[p] = times;
                allPhaseCpuTimes[p] = cpuTimes;
                allPhaseFaults[p] = device.phaseFaults[p];
                all.insert (all.end(), times.begin(), times.end());
                allCpu.insert (allCpu.end(), cpuTimes.begin(), cpuTimes.end());
                state.counters[std::string ("worst_") + phaseNames[p] + "_percent"]
                    = percentOfBudget (*std::max_element (times.begin(), times.end()));
                state.counters[std::string ("mean_") + phaseNames[p] + "_percent"]
                    = percentOfBudget (std::accumulate (times.begin(), times.end(), 0.0) / (double) times.size());
                state.counters[std::string ("p999_") + phaseNames[p] + "_percent"] = percentOfBudget (percentile999 (times));
                state.counters[std::string ("cpu_worst_") + phaseNames[p] + "_percent"]
                    = percentOfBudget (*std::max_element (cpuTimes.begin(), cpuTimes.end()));

                // Where the worst block fell, and the page faults it took
                // (first touches of fresh memory show there).
                const auto worst = (size_t) (std::max_element (times.begin(), times.end()) - times.begin());
                const auto& faults = device.phaseFaults[p];
                state.counters[std::string ("worst_") + phaseNames[p] + "_block"] = (double) worst;
                state.counters[std::string ("worst_") + phaseNames[p] + "_faults"] = (double) faults[worst];
                state.counters[std::string ("faults_") + phaseNames[p]]
                    = (double) std::accumulate (faults.begin(), faults.end(), 0L);
            }
        }

        // Every block's times and faults, for a closer look at the worst.
        if (const auto trace = juce::SystemStats::getEnvironmentVariable ("TONMARR_BENCH_TRACE", {}); trace.isNotEmpty())
        {
            juce::String csv ("phase,block,wall_us,cpu_us,faults\n");

            for (size_t p = 0; p < numPhases; ++p)
                for (size_t b = 0; b < allPhaseTimes[p].size(); ++b)
                    csv << phaseNames[p] << "," << (int) b << "," << 1.0e6 * allPhaseTimes[p][b] << ","
                        << 1.0e6 * allPhaseCpuTimes[p][b] << "," << (int) allPhaseFaults[p][b] << "\n";

            juce::File (trace).replaceWithText (csv);
        }

        if (error.empty() && all.empty())
            error = "no block was timed";

        if (! error.empty())
        {
            state.SkipWithError (error.c_str());
            break;
        }

        // Mean, 99.9th percentile and worst, as shares of the budget.
        auto report = [&] (std::vector<double>& times, const std::string& prefix)
        {
            double total = 0.0;
            for (double t : times)
                total += t;

            state.counters[prefix + "mean_percent"] = percentOfBudget (total / (double) times.size());
            state.counters[prefix + "p999_percent"] = percentOfBudget (percentile999 (times));
            state.counters[prefix + "worst_percent"] = percentOfBudget (*std::max_element (times.begin(), times.end()));
            return total / (double) times.size();
        };

        state.SetIterationTime (report (all, ""));
        report (allCpu, "cpu_");
        state.counters["blocks"] = (double) all.size();
    }

    folder.deleteRecursively();
}
BENCHMARK (BM_EngineTransitionsWorstBlock)->Iterations (1)->UseManualTime()->Unit (benchmark::kMicrosecond);
