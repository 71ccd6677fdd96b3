// The jam looper inside the audio engine, on a device thread of the test's
// own: it takes the rig after the output gain, its loops and drums are added
// after it, the metronome clicks its count-in, and its audio path allocates
// nothing while it records, dubs and plays.

#include "audio/AudioEngine.h"
#include "AllocationCounter.h"
#include "sources/JamLoopSeam.h"
#include "support/FakeAudioDevice.h"
#include "support/TestSupport.h"
#include <gtest/gtest.h>
#include <atomic>
#include <thread>

using namespace testsupport;

namespace
{
float signalAt (juce::int64 frame)
{
    return 0.05f + 0.4f * (float) ((frame * 7919) % 10007) / 10007.0f;
}

// Calls the engine back block by block on a thread of its own, as a device
// does, and keeps what went out and what the looper reported.
class DeviceThread
{
public:
    static constexpr int block = 128;

    // The engine is started first, so that it registers its sources; the
    // machine has no audio device of its own (see hasNoDevice).
    DeviceThread (AudioEngine& e, double seconds)
        : engine (e), device (1, 2, block), out (2, (int) (48000 * seconds)), in (1, block), scratch (2, block),
          restarts ((size_t) (out.getNumSamples() / block), 0)
    {
        out.clear();
        engine.start();
        noDevice = engine.getDeviceManager().getCurrentAudioDevice() == nullptr;

        if (noDevice)
        {
            engine.audioDeviceAboutToStart (&device);
            thread = std::thread ([this] { run(); });
        }
    }

    bool hasNoDevice() const                { return noDevice; }

    ~DeviceThread()
    {
        stop();
    }

    void stop()
    {
        running = false;
        if (thread.joinable())
            thread.join();
    }

    // Blocks after the first few (a new thread's start-up is not the callback's).
    long allocations() const                { return allocationCount.load(); }
    juce::int64 frames() const              { return frameCount.load(); }
    bool waitForFrames (juce::int64 f) const
    {
        return pumpUntil ([&] { return frames() >= f; }, 30000);
    }

    AudioEngine& engine;
    FakeAudioDevice device;
    juce::AudioBuffer<float> out, in, scratch;
    std::vector<int> restarts;      // 1 where the looper's count-in began
    std::function<float (juce::int64)> input = signalAt;

private:
    void run()
    {
        std::unique_ptr<AllocationCounter> counter;
        int blocks = 0;

        while (running.load() && frameCount.load() + block <= out.getNumSamples())
        {
            const auto frame = frameCount.load();
            for (int i = 0; i < block; ++i)
                in.setSample (0, i, input (frame + i));

            scratch.clear();
            engine.audioDeviceIOCallbackWithContext (in.getArrayOfReadPointers(), 1, scratch.getArrayOfWritePointers(),
                                                     2, block, {});
            restarts[(size_t) (frame / block)] = engine.getRiffRecorder().getCountInReportRestart() ? 1 : 0;

            for (int c = 0; c < 2; ++c)
                out.copyFrom (c, (int) frame, scratch, c, 0, block);

            if (++blocks == 8)
                counter = std::make_unique<AllocationCounter>();
            else if (counter != nullptr)
                allocationCount = counter->getAllocations();

            frameCount = frame + block;
            std::this_thread::sleep_for (std::chrono::microseconds (300));
        }
    }

    std::atomic<bool> running { true };
    bool noDevice = false;
    std::atomic<juce::int64> frameCount { 0 };
    std::atomic<long> allocationCount { 0 };
    std::thread thread;
};

// The state reached, with a loop that closed blended into its start.
bool waitForState (RiffRecorder& jam, int state)
{
    return pumpUntil ([&] { return jam.getState() == state && ! jam.isClosingLoop(); }, 30000);
}

const int fade = JamLoopSeam::fadeLengthFor (48000.0);

// The first frame from which the input, at a gain, continues as the samples
// do past the blend at their start.
juce::int64 inputFrameOf (const float* samples, float gain, juce::int64 searchEnd)
{
    for (juce::int64 f = 0; f < searchEnd; ++f)
    {
        bool same = true;
        for (int k = fade; k < fade + 16 && same; ++k)
            same = samples[k] == signalAt (f + k) * gain;
        if (same)
            return f;
    }
    return -1;
}
}

TEST (JamLooperEngine, TakesTheRigAfterTheOutputGainAndAddsItsLoopsAfterIt)
{
    TempFolder profile;
    AudioEngine engine (profile.get());
    auto& jam = engine.getRiffRecorder();
    engine.setOutputMuted (false);
    engine.setOutputGainDb (-6.0f);
    const float outputGain = engine.getOutputGain();
    jam.setLoopLevelDb (0.0f);
    jam.setPartBars (0, 1);

    DeviceThread device (engine, 20.0);
    if (! device.hasNoDevice())
        GTEST_SKIP() << "an audio device of the machine would call the engine back";
    ASSERT_TRUE (jam.record());
    ASSERT_TRUE (waitForState (jam, JamState::playing));

    // The take holds the input at the output gain, without a sample lost.
    const int length = jam.getPartLoopLength (0);
    ASSERT_EQ (length, 96000);
    const float* part = jam.getPartSamples (0, 0);
    const auto first = inputFrameOf (part, outputGain, device.frames());
    ASSERT_GE (first, 0);
    for (int k = 0; k < length; ++k)
    {
        const auto taken = signalAt (first + k) * outputGain;
        const auto expected = k < fade ? taken * JamLoopSeam::fadeInGain (k, fade)
                                             + signalAt (first + length + k) * outputGain * JamLoopSeam::fadeOutGain (k, fade)
                                       : taken;
        ASSERT_EQ (part[k], expected) << k;
    }

    // A dub, then playback with the drums; the rig silenced, only the looper
    // is heard, at its own level.
    ASSERT_TRUE (jam.dub());
    ASSERT_TRUE (waitForState (jam, JamState::overdubbing));
    ASSERT_TRUE (waitForState (jam, JamState::playing));
    jam.setPartDrums (0, false);
    engine.setOutputGainDb (-100.0f);
    const auto from = device.frames() + 4 * DeviceThread::block;
    ASSERT_TRUE (device.waitForFrames (from + length + DeviceThread::block));

    const auto* heard = device.out.getReadPointer (0, (int) from);
    const float* dubbed = jam.getPartSamples (0, 0);
    int phase = -1;
    for (int p = 0; p < length && phase < 0; ++p)
        if (heard[0] == dubbed[p] && heard[1] == dubbed[(p + 1) % length] && heard[2] == dubbed[(p + 2) % length])
            phase = p;
    ASSERT_GE (phase, 0);
    for (int k = 0; k < length; ++k)
        ASSERT_EQ (heard[k], dubbed[(phase + k) % length]) << k;

    jam.setPartDrums (0, true);
    ASSERT_TRUE (device.waitForFrames (device.frames() + 48000));
    device.stop();
    EXPECT_EQ (device.allocations(), 0);
}

TEST (JamLooperEngine, TheMetronomeClicksTheCountInOnTheLoopersGrid)
{
    TempFolder profile;
    AudioEngine engine (profile.get());
    auto& jam = engine.getRiffRecorder();
    auto& metronome = engine.getMetronome();
    engine.setOutputMuted (false);
    engine.setOutputGainDb (-100.0f);
    jam.setPartDrums (0, false);
    jam.setCountInBars (1);
    metronome.setSound (Metronome::cowbell);
    metronome.setLevelDb (0.0f);
    metronome.setPlaying (true, true);

    DeviceThread device (engine, 12.0);
    if (! device.hasNoDevice())
        GTEST_SKIP() << "an audio device of the machine would call the engine back";
    ASSERT_TRUE (device.waitForFrames (10000));
    ASSERT_TRUE (jam.record());
    ASSERT_TRUE (waitForState (jam, JamState::recording));
    ASSERT_TRUE (device.waitForFrames (device.frames() + 1000));
    device.stop();

    juce::int64 anchor = -1;
    for (size_t b = 0; b < device.restarts.size() && anchor < 0; ++b)
        if (device.restarts[b] != 0)
            anchor = (juce::int64) b * DeviceThread::block;
    ASSERT_GE (anchor, 0);

    // Four beats from the block where the count-in began, each the Drums
    // accent click whatever the sound.
    const auto& click = metronome.getAccentClick (Metronome::drums);
    const float centre = DrumKitBank::channelGain (0, 2, 0.0f);
    for (int beat = 0; beat < 4; ++beat)
    {
        const auto at = anchor + std::llround (beat * 24000.0);
        for (int i = 0; i < 200; ++i)
            ASSERT_NEAR (device.out.getSample (0, (int) (at + i)), click[(size_t) i] * centre, 1.0e-5f)
                << "beat " << beat << " sample " << i;
    }
}
