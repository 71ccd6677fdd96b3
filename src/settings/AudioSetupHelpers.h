#pragma once

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_gui_basics/juce_gui_basics.h>

// The choices and advice of the audio set-up pages: what is wrong with an open
// device's channels and the hint for it, the input channel choice, the buffer
// sizes worth offering, the hint about the chosen driver type, pairing an
// input device with the chosen output device, and the driver type to propose.
// The functions on combo boxes and devices run on the message thread; the
// rest are pure.
namespace AudioSetupHelpers
{
    // One device type as the callers list it: its name and how many output devices it offers.
    struct DeviceTypeSummary
    {
        juce::String typeName;
        int numDevices = 0;
    };

    // Input choice ids: n (from 1) is the single input channel n - 1, 100 the
    // first two inputs as a stereo pair, 0 no input.
    static constexpr int stereoInputId = 100;

    // Adds one item per input channel of the device ("n: name", id n), and
    // "1 + 2 (stereo)" with two or more, and selects the active one without
    // notification. The caller clears the box first.
    void fillInputChannelCombo (juce::ComboBox& box, juce::AudioIODevice& device);

    // The input channels of a choice id.
    juce::BigInteger channelMaskForComboId (int id);

    // The device's sizes among 16 to 256 in steps of 16, 320, 384, 512, 768,
    // 1024 and 2048, with the current size when the device offers it, sorted;
    // the device's own list when fewer than two of them match.
    juce::Array<int> getBufferSizeChoices (const juce::Array<int>& deviceSizes, int currentSize);

    // A one-line hint about the chosen driver type, or empty text.
    juce::String describeDriverChoice (const juce::String& typeName, const juce::String& deviceName,
                                       const juce::Array<DeviceTypeSummary>& types);

    // When the set-up's output device is also one of the type's input
    // devices under the same name, makes it the input device with default
    // input channels and answers true: a full-duplex interface keeps working
    // when only its output was chosen.
    bool pairInputWithOutputDevice (juce::AudioDeviceManager::AudioDeviceSetup& setup, juce::AudioIODeviceType& type);

    enum ChannelProblem { channelsOk = 0, noOutput = 1, noInput = 2 };

    // The outputs first: no active output is 1, else no active input is 2,
    // else 0. Callers that only care about the outputs pass 1 input.
    int checkActiveChannels (int activeInputs, int activeOutputs);

    // The hint for a problem on a device of this type; empty for none.
    juce::String describeChannelProblem (int problem, const juce::String& deviceTypeName);

    // The driver type to propose: JACK when it lists a device, else ALSA when
    // it does, else the first type that lists one, else the first type's
    // name; empty text for no types.
    juce::String choosePreferredDeviceType (const juce::Array<DeviceTypeSummary>& types);
}
