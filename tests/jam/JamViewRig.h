#pragma once

// A Jam view over its own jam engine, transport and metronome, the engine
// called back block by block on a thread of the test's own as a device
// does: the input is a signal the test chooses, the output (the input with
// the drums and loops added) is kept block by block for the test to read.

#include "app/UiSettings.h"
#include "audio/Transport.h"
#include "jam/RiffRecorderComponent.h"
#include "sources/Metronome.h"
#include "sources/RiffRecorder.h"
#include "support/TestSupport.h"
#include "ui/StrumhallLookAndFeel.h"
#include <gtest/gtest.h>
#include <atomic>
#include <mutex>
#include <thread>

namespace jamtest
{
    using namespace testsupport;

    class EngineThread
    {
    public:
        static constexpr int block = 128;
        static constexpr double rate = 48000.0;

        EngineThread (RiffRecorder& e, Transport& t) : engine (e), transport (t)
        {
            transport.prepare (rate);
            engine.prepare (rate, block, 2);
            engine.setAudioThreadRunning (true);
            thread = std::thread ([this] { run(); });
        }

        ~EngineThread()
        {
            running = false;
            thread.join();
            engine.setAudioThreadRunning (false);
        }

        // The input from the next block on: the signal, or silence.
        void setInputOn (bool on)                  { inputOn = on; }
        static float signalAt (juce::int64 frame)  { return 0.1f + 0.3f * (float) ((frame * 7919) % 10007) / 10007.0f; }

        // The loudest output sample of the blocks that start from now on.
        float peakFromNow (int blocks)
        {
            const auto start = frames.load();
            pumpUntil ([&] { return frames.load() >= start + (juce::int64) blocks * block; }, 30000);
            std::lock_guard<std::mutex> lock (peakMutex);
            return recentPeak;
        }

        juce::int64 getFrames() const              { return frames.load(); }

    private:
        void run()
        {
            juce::AudioBuffer<float> buffer (2, block);
            juce::int64 frame = 0;
            float windowPeak = 0.0f;
            int inWindow = 0;

            while (running.load())
            {
                for (int i = 0; i < block; ++i)
                {
                    const auto v = inputOn.load() ? signalAt (frame + i) : 0.0f;
                    buffer.setSample (0, i, v);
                    buffer.setSample (1, i, v);
                }

                engine.processInput (buffer.getArrayOfReadPointers(), 2, block, &transport);

                // What goes out beyond the rig: the drums and the loops.
                buffer.clear();
                engine.render (buffer.getArrayOfWritePointers(), 2, block, &transport);
                transport.advance (block);
                windowPeak = juce::jmax (windowPeak, buffer.getMagnitude (0, block));

                // The peak over the last 16 blocks.
                if (++inWindow == 16)
                {
                    std::lock_guard<std::mutex> lock (peakMutex);
                    recentPeak = windowPeak;
                    windowPeak = 0.0f;
                    inWindow = 0;
                }

                frame += block;
                frames = frame;
                std::this_thread::sleep_for (std::chrono::microseconds (600));
            }
        }

        RiffRecorder& engine;
        Transport& transport;
        std::atomic<bool> running { true }, inputOn { true };
        std::atomic<juce::int64> frames { 0 };
        std::mutex peakMutex;
        float recentPeak = 0.0f;
        std::thread thread;
    };

    struct JamViewRig
    {
        JamViewRig()
        {
            // Each test starts from one loop with drums, whatever earlier tests left.
            UiSettings::setJamSectionBEnabled (false);
            UiSettings::setJamDrumsA (true);
            UiSettings::setJamDrumsB (true);
            UiSettings::setJamDrumFills (true);
            juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);
            view = std::make_unique<RiffRecorderComponent> (engine, transport, metronome);
            view->setSize (view->getPreferredWidth(), view->getBaseHeight());
        }

        ~JamViewRig()
        {
            juce::PopupMenu::dismissAllActiveMenus();
            view.reset();
            device.reset();
            juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
        }

        void start()                               { device = std::make_unique<EngineThread> (engine, transport); }

        bool waitForState (int state, int timeoutMs = 30000)
        {
            return pumpUntil ([&] { return engine.getState() == state; }, timeoutMs);
        }

        void click (juce::Button& b)
        {
            ASSERT_TRUE (b.isEnabled()) << b.getTitle() << " " << b.getButtonText();
            b.triggerClick();
            pump (30);
        }

        bool press (int keyCode)
        {
            const auto used = view->keyPressed (juce::KeyPress (keyCode));
            pump (30);
            return used;
        }

        StrumhallLookAndFeel lookAndFeel;
        Transport transport;
        Metronome metronome;
        RiffRecorder engine;
        std::unique_ptr<RiffRecorderComponent> view;
        std::unique_ptr<EngineThread> device;
    };
}
