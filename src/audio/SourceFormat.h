#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

// The device and format the engine's sound sources were last prepared for.
// JUCE's JACK device stops and restarts its callback whenever the
// connections of its ports change, with the same rate and block size: such a
// restart leaves the looper, the drums, the player and the recorder running
// where they are. Only another device, rate or block size prepares them (and
// the transport) afresh.
//
// Message thread: the device's start.
class SourceFormat
{
public:
    // True when the sources must be prepared for this device at this format;
    // the format is remembered either way.
    bool changesTo (const juce::AudioIODevice& device, double sampleRate, int blockSize);

private:
    juce::String deviceId;
    double rate = 0.0;
    int block = 0;
};
