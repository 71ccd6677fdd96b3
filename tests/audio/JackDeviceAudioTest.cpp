// A real audio device: the JACK server with the dummy driver that the test
// command starts, opened through JUCE.

#include "support/TestSupport.h"
#include <juce_audio_devices/juce_audio_devices.h>
#include <gtest/gtest.h>
#include <atomic>

using namespace testsupport;

// Opens an output-only JACK device and lets its callback count the frames it is asked for; the
// test thread polls that count while the audio thread adds to it, so the shared fields are atomic.
TEST (JackDeviceAudio, DummyServerRunsTheCallback)
{
    struct Counter : juce::AudioIODeviceCallback
    {
        void audioDeviceIOCallbackWithContext (const float* const*, int, float* const* outs, int numOuts,
                                               int numSamples, const juce::AudioIODeviceCallbackContext&) override
        {
            // JUCE does not promise silent output buffers, so each channel present is zeroed; a
            // null entry is a channel without a buffer.
            for (int ch = 0; ch < numOuts; ++ch)
                if (outs[ch] != nullptr)
                    juce::FloatVectorOperations::clear (outs[ch], numSamples);
            samples += numSamples;
        }
        void audioDeviceAboutToStart (juce::AudioIODevice* d) override { rate = d->getCurrentSampleRate(); }
        void audioDeviceStopped() override {}
        std::atomic<juce::int64> samples { 0 };
        std::atomic<double> rate { 0.0 };
    } counter;

    juce::AudioDeviceManager manager;
    manager.getAvailableDeviceTypes(); // creates the device types
    manager.setCurrentAudioDeviceType ("JACK", true);
    ASSERT_NE (manager.getCurrentDeviceTypeObject(), nullptr);

    auto* type = manager.getCurrentDeviceTypeObject();
    // JUCE requires a scan before the device names are read.
    type->scanForDevices();
    ASSERT_FALSE (type->getDeviceNames (false).isEmpty()) << "no JACK server is running";

    // No inputs, two outputs, no saved setup, and falling back to a default device is allowed.
    const auto error = manager.initialise (0, 2, nullptr, true);
    ASSERT_TRUE (error.isEmpty()) << error;
    ASSERT_NE (manager.getCurrentAudioDevice(), nullptr);

    manager.addAudioCallback (&counter);
    // 48000 frames are one second at the rate expected below; the wait gives up after ten.
    EXPECT_TRUE (pumpUntil ([&] { return counter.samples.load() >= 48000; }, 10000));
    manager.removeAudioCallback (&counter);
    EXPECT_DOUBLE_EQ (counter.rate.load(), 48000.0);
}
