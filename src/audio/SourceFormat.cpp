/*
 * Compares device type, device name, rate and block size with the previous call's, then stores the
 * new values, so repeating a call unchanged answers false.
 */
#include "audio/SourceFormat.h"

bool SourceFormat::changesTo (const juce::AudioIODevice& device, double sampleRate, int blockSize)
{
    const auto id = device.getTypeName() + "\n" + device.getName();
    const bool changed = id != deviceId || sampleRate != rate || blockSize != block;

    deviceId = id;
    rate = sampleRate;
    block = blockSize;
    return changed;
}
