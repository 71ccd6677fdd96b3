/*
 * Answers every query from the numbers given at construction or with a constant, and opens no
 * hardware. It counts as open and playing from the start, and the calls that open, start, stop or
 * close it change nothing.
 */
#pragma once

// An audio device that only reports a setup (channels, a rate of 48 kHz
// unless given, one block size), for driving an AudioIODeviceCallback by
// hand in tests and benches.

#include <juce_audio_devices/juce_audio_devices.h>

namespace testsupport
{
    class FakeAudioDevice : public juce::AudioIODevice
    {
    public:
        FakeAudioDevice (int numInputs, int numOutputs, int blockSize, double sampleRate = 48000.0)
            : AudioIODevice ("Fake", "Fake"), block (blockSize), rate (sampleRate)
        {
            // Sets the lowest bits, one per channel: two inputs give binary 11, and zero leaves
            // the set empty.
            inputs.setRange (0, numInputs, true);
            outputs.setRange (0, numOutputs, true);
        }

        // Names stay empty whatever the channel count, so a callback has to take its channels from
        // the active sets below.
        juce::StringArray getOutputChannelNames() override { return {}; }
        juce::StringArray getInputChannelNames() override { return {}; }
        juce::Array<double> getAvailableSampleRates() override { return { rate }; }
        juce::Array<int> getAvailableBufferSizes() override { return { block }; }
        int getDefaultBufferSize() override { return block; }
        // An empty text means success; the requested channels, rate and block size are ignored.
        juce::String open (const juce::BigInteger&, const juce::BigInteger&, double, int) override { return {}; }
        void close() override {}
        bool isOpen() override { return true; }
        // The callback is not kept or told of the start, so the test must make those calls itself.
        void start (juce::AudioIODeviceCallback*) override {}
        void stop() override {}
        bool isPlaying() override { return true; }
        juce::String getLastError() override { return {}; }
        int getCurrentBufferSizeSamples() override { return block; }
        double getCurrentSampleRate() override { return rate; }
        int getCurrentBitDepth() override { return 32; }
        juce::BigInteger getActiveOutputChannels() const override { return outputs; }
        juce::BigInteger getActiveInputChannels() const override { return inputs; }
        int getOutputLatencyInSamples() override { return 0; }
        int getInputLatencyInSamples() override { return 0; }

    private:
        int block;
        double rate;
        juce::BigInteger inputs, outputs;
    };
}
