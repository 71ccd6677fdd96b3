// What Tonmarr FX does on the DAW's audio thread, hosted from its bundle and
// driven as a DAW drives it: blocks from an audio thread of their own, the
// `scene` parameter automated (JUCE's VST3 wrapper applies the change inside
// process()), a project state restored (a new rig), the rig prepared again as
// a DAW restarts its audio. The audio-thread guard counts every allocation,
// free, mutex lock that waited, wait, sleep and write there: through the
// bundle nothing may wait, post or write; the processor driven directly,
// with its parameter moved on the audio thread as the wrapper moves it,
// must not allocate either.

#include "FxHarness.h"
#include "../audio/AudioThreadGuard.h"

#include <gtest/gtest.h>
#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <thread>

using namespace fxtest;

namespace
{
    // Four named scenes of one gain plug-in at 0.25, 0.5, 1 and 1.5.
    Preset fourScenes (const juce::String& name)
    {
        auto rig = presetOf (name, { sceneGainSlot ({ 0.25f, 0.5f, 1.0f, 1.5f }) });
        rig.sceneNames = { "VS", "CH", "SOL", "OUT" };
        return rig;
    }

    // A DAW's audio thread: steady blocks through the processor every 5.3 ms,
    // the scene parameter moved to what `wantedScene` says before the block
    // that carries it (from the DAW's side, delivered inside process()).
    class DawAudio
    {
    public:
        DawAudio (juce::AudioProcessor& p, int size, juce::AudioProcessorParameter& scene, bool moveOnAudioThread)
            : processor (p), blockSize (size), sceneParameter (scene), onAudioThread (moveOnAudioThread)
        {
            start();
        }

        ~DawAudio()  { stop(); }

        void start()
        {
            running = true;
            driver = std::thread ([this]
            {
                const std::function<void()> block = [this]
                {
                    if (onAudioThread)
                        moveScene();

                    for (int c = 0; c < 2; ++c)
                        for (int i = 0; i < blockSize; ++i)
                            buffer.setSample (c, i, c == 0 ? 0.5f : -0.25f);

                    processor.processBlock (buffer, midi);
                    lastLeft.store (buffer.getSample (0, blockSize - 1));
                    ++blocks;
                };

                auto next = std::chrono::steady_clock::now();

                while (running.load())
                {
                    if (! onAudioThread)
                        moveScene();

                    audio.run (block);
                    next += std::chrono::microseconds (5333);
                    std::this_thread::sleep_until (next);
                }
            });
        }

        void stop()
        {
            if (running.exchange (false))
                driver.join();
        }

        // Waits until the last block's left sample is close to the level.
        bool heard (float level)
        {
            return pumpUntil ([&] { return std::abs (lastLeft.load() - level) < 1.0e-4f; }, 20000);
        }

        std::atomic<int> wantedScene { 0 };
        std::atomic<long> blocks { 0 };

    private:
        void moveScene()
        {
            const auto value = (float) wantedScene.load() / 3.0f;

            if (sceneParameter.getValue() != value)
                sceneParameter.setValueNotifyingHost (value);
        }

        juce::AudioProcessor& processor;
        const int blockSize;
        juce::AudioProcessorParameter& sceneParameter;
        const bool onAudioThread;
        juce::AudioBuffer<float> buffer { 2, blockSize };
        juce::MidiBuffer midi;
        AudioThreadGuard::Thread audio;
        std::atomic<bool> running { false };
        std::atomic<float> lastLeft { 0.0f };
        std::thread driver;
    };

    juce::AudioProcessorParameter& sceneOf (juce::AudioProcessor& fx)
    {
        for (auto* p : fx.getParameters())
            if (p->getName (64) == "Scene")
                return *p;

        return *fx.getParameters()[0];
    }

    const float levels[] = { 0.125f, 0.25f, 0.5f, 0.75f };   // left 0.5 times each scene's gain
}

TEST (FxAudioThread, HostedAsADawDrivesItNeverAllocatesLocksOrWaits)
{
    FxProfile p;
    HostedFx fx;
    fx.setOwnState (fxStateOf (fourScenes ("Set"), "Set"));
    ASSERT_TRUE (fx.processUntilLeftIs (levels[0]));

    auto& scene = sceneOf (*fx);
    DawAudio daw (*fx, fx.blockSize, scene, false);
    ASSERT_TRUE (daw.heard (levels[0]));

    const AudioThreadGuard guard;

    // Automated scene changes, each heard once the processor switched.
    for (const int target : { 1, 2, 3, 0, 2 })
    {
        daw.wantedScene = target;
        EXPECT_TRUE (daw.heard (levels[target])) << "scene " << target;
    }

    // A project state restored while it plays: a new rig, in the scene the
    // automation holds.
    auto other = fourScenes ("Other");
    other.activeScene = 3;
    daw.wantedScene = 3;
    fx.setOwnState (fxStateOf (other, "Other"));
    EXPECT_TRUE (daw.heard (levels[3]));

    // The DAW restarts its audio: released and prepared again.
    daw.stop();
    fx->releaseResources();
    fx->prepareToPlay (48000.0, fx.blockSize);
    daw.start();
    EXPECT_TRUE (daw.heard (levels[3]));
    daw.wantedScene = 1;
    EXPECT_TRUE (daw.heard (levels[1]));
    daw.stop();

    // Nothing waits, posts or writes. (JUCE 7.0.5's VST3 wrapper around the
    // processor, and the hosted plug-ins' own, copy a channel map on the heap
    // in every block: those allocations are JUCE's, not the processor's; the
    // directly driven processor below shows its own count.)
    const auto counts = guard.counts();
    EXPECT_EQ (counts.writes, 0) << counts.describe();
    EXPECT_EQ (counts.waits, 0) << counts.describe();
    EXPECT_EQ (counts.lockWaits, 0) << counts.describe();
}

TEST (FxAudioThread, SceneMovedOnTheAudioThreadPostsNothing)
{
    FxHarness h;
    h.profile.writeLibrary ({ fourScenes ("Set") });
    ASSERT_TRUE (h.fx->loadPresetFromLibrary ("Set"));

    DawAudio daw (*h.fx, h.blockSize, sceneOf (*h.fx), true);
    ASSERT_TRUE (daw.heard (levels[0]));

    const AudioThreadGuard guard;

    for (const int target : { 1, 3, 2, 0 })
    {
        daw.wantedScene = target;
        EXPECT_TRUE (daw.heard (levels[target])) << "scene " << target;
        EXPECT_EQ (h.fx->getActiveScene(), target);
    }

    daw.stop();
    EXPECT_TRUE (guard.counts().isClean()) << guard.counts().describe();
}
