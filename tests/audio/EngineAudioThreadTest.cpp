// What the engine's audio thread does while the player works the rig: the
// callback runs on a device thread of the test's own, paced like a device,
// while the message thread records, dubs, stops and clears (the recorder and
// the jam looper), switches scenes (with and without a smooth-change
// fade-out), loads presets (the crossfade), edits the chain, restarts the
// device and turns the tuner and the metronome on and off. The audio-thread
// guard counts every allocation, free, mutex lock, wait, sleep and write of
// the device thread: there must be none.

#include "audio/AudioEngine.h"
#include "AudioThreadGuard.h"
#include "audio/InsertFixture.h"
#include "sources/JamLooperModel.h"
#include "support/FakeAudioDevice.h"
#include "support/TestSupport.h"
#include <gtest/gtest.h>
#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <thread>

using namespace testsupport;

namespace
{
    constexpr int blockSize = 128;

    // A device that calls the engine back every 2.67 ms from the guard's
    // audio thread, and can be stopped and started again as a device restarts.
    class PacedDevice
    {
    public:
        explicit PacedDevice (AudioEngine& e) : engine (e)
        {
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < blockSize; ++i)
                    in.setSample (c, i, 0.25f * (float) std::sin (0.05 * (i + 7 * c)));

            start();
        }

        ~PacedDevice()  { stop(); }

        void start()
        {
            // Every device start calls back on a thread of its own.
            audio = std::make_unique<AudioThreadGuard::Thread>();
            engine.audioDeviceAboutToStart (&device);
            running = true;
            driver = std::thread ([this]
            {
                const std::function<void()> block = [this]
                {
                    engine.audioDeviceIOCallbackWithContext (in.getArrayOfReadPointers(), 2,
                                                             out.getArrayOfWritePointers(), 2, blockSize, {});
                    float peak = 0.0f;

                    for (int c = 0; c < 2; ++c)
                        for (int i = 0; i < blockSize; ++i)
                            peak = std::isfinite (out.getSample (c, i)) ? juce::jmax (peak, std::abs (out.getSample (c, i))) : 1.0e9f;

                    lastPeak.store (peak);
                    ++blocks;
                };

                auto next = std::chrono::steady_clock::now();

                while (running.load())
                {
                    audio->run (block);
                    next += std::chrono::microseconds (2667);
                    std::this_thread::sleep_until (next);
                }
            });
        }

        void stop()
        {
            if (! running.exchange (false))
                return;

            driver.join();
            engine.audioDeviceStopped();
        }

        // Lets the device play this many blocks.
        void play (int numBlocks)
        {
            const auto until = blocks.load() + numBlocks;
            pumpUntil ([&] { return blocks.load() >= until; }, 20000);
        }

        AudioEngine& engine;
        FakeAudioDevice device { 2, 2, blockSize };
        juce::AudioBuffer<float> in { 2, blockSize }, out { 2, blockSize };
        std::unique_ptr<AudioThreadGuard::Thread> audio;
        std::atomic<bool> running { false };
        std::atomic<long> blocks { 0 };
        std::atomic<float> lastPeak { 0.0f };
        std::thread driver;
    };

    bool waitFor (const std::function<bool()>& done)
    {
        return pumpUntil (done, 20000);
    }
}

TEST (EngineAudioThread, NeverAllocatesLocksOrWaitsThroughTheRigsTransitions)
{
    TempFolder profile;
    juce::AudioPluginFormatManager formats;
    formats.addDefaultFormats();
    AudioEngine engine (profile.get());
    auto& guitar = engine.getGuitarChain();

    // Registers the sources; the device it opens gives way to the paced one.
    engine.start();
    engine.getDeviceManager().closeAudioDevice();

    for (int i = 0; i < 3; ++i)
        insert (guitar, fixture ("TonmarrTestGain"), formats);

    juce::MemoryBlock quiet, loud;
    guitar.getInstance (0)->getParameters()[0]->setValueNotifyingHost (0.25f);
    guitar.getSlotState (0, quiet);
    guitar.getInstance (0)->getParameters()[0]->setValueNotifyingHost (0.75f);
    guitar.getSlotState (0, loud);

    PacedDevice device (engine);
    engine.setOutputMuted (false);
    device.play (20);

    const AudioThreadGuard guard;
    auto& recorder = engine.getRecorder();
    auto& jam = engine.getRiffRecorder();

    // The recorder: record, overdub, stop, clear.
    ASSERT_TRUE (recorder.startRecording (0, false, {}));
    device.play (40);
    ASSERT_TRUE (recorder.stopRecording());
    ASSERT_TRUE (recorder.startDub (0, false));
    device.play (40);
    ASSERT_TRUE (recorder.stopRecording());
    ASSERT_TRUE (recorder.discardTake());
    device.play (10);

    // The jam looper: a one-bar take, a dub, stop and clear.
    jam.setCountInBars (0);
    jam.setPartBars (0, 1);
    ASSERT_TRUE (jam.record());
    ASSERT_TRUE (waitFor ([&] { return jam.getState() == JamState::playing; }));
    ASSERT_TRUE (jam.dub());
    ASSERT_TRUE (waitFor ([&] { return jam.getState() == JamState::overdubbing; }));
    ASSERT_TRUE (waitFor ([&] { return jam.getState() == JamState::playing; }));
    ASSERT_TRUE (jam.stop());
    device.play (10);
    ASSERT_TRUE (jam.clearAll());
    device.play (10);

    // Scene switches: a smooth change (fade out, states, duck) and a plain one.
    for (const bool smooth : { true, false })
    {
        for (const auto* state : { &quiet, &loud })
        {
            if (smooth)
                guitar.fadeOutAndWait();

            ASSERT_TRUE (guitar.setSlotState (0, *state));
            guitar.setSlotBypassed (2, state == &quiet);
            guitar.duck();
            device.play (20);
        }
    }

    // Preset loads: the crossfade into a new rig, twice, the second cutting the first's tail.
    for (int load = 0; load < 2; ++load)
    {
        PluginChain staging (PluginChain::guitar);
        staging.copyPrepareSettingsFrom (guitar);
        insert (staging, fixture ("TonmarrTestGain"), formats);
        guitar.adoptSlotsFrom (staging);
        device.play (load == 0 ? 10 : 200);
    }

    ASSERT_TRUE (waitFor ([&] { guitar.disposeFinishedTail(); return guitar.getNumTailSlots() == 0; }));

    // Chain edits while it plays.
    insert (guitar, fixture ("TonmarrTestGain"), formats);
    guitar.moveSlot (1, 0);
    guitar.removeSlot (0);
    device.play (10);

    // Tuner and metronome on and off.
    engine.getTuner().setDroneOn (true);
    engine.setTunerMute (true);
    device.play (20);
    engine.getTuner().analyse();
    engine.getTuner().setDroneOn (false);
    engine.setTunerMute (false);
    engine.getMetronome().setPlaying (true, true);
    device.play (40);
    engine.getMetronome().setPlaying (false, false);
    device.play (10);

    // A device restart.
    device.stop();
    device.start();
    device.play (20);

    EXPECT_TRUE (guard.counts().isClean()) << guard.counts().describe();
    EXPECT_GT (device.lastPeak.load(), 0.0f);
    EXPECT_LT (device.lastPeak.load(), 10.0f);
}
