/*
 * Turns what devices and driver lists report into combo box items, channel masks, proposals and
 * advice. Nothing is kept between calls: each function works from its arguments, and answers by
 * its result or by changing the box or set-up passed in. Filling the input box and reading a
 * choice back share one numbering of ids, and checkActiveChannels() gives the problem number that
 * describeChannelProblem() puts into words.
 */
#include "settings/AudioSetupHelpers.h"

namespace AudioSetupHelpers
{
void fillInputChannelCombo (juce::ComboBox& box, juce::AudioIODevice& device)
{
    const auto names = device.getInputChannelNames();

    // Ids start at 1 because a ComboBox uses 0 for no selection.
    for (int i = 0; i < names.size(); ++i)
        box.addItem (juce::String (i + 1) + ": " + names[i], i + 1);

    if (names.size() >= 2)
        box.addItem ("1 + 2 (stereo)", stereoInputId);

    const auto active = device.getActiveInputChannels();
    const auto first = active.findNextSetBit (0);

    // The pair is selected only when the first input is active. With just inputs 3 and 4 active,
    // first is 2 and the item with id 3 is selected.
    if (active.countNumberOfSetBits() >= 2 && first == 0)
        box.setSelectedId (stereoInputId, juce::dontSendNotification);
    else if (first < 0)
        box.setSelectedId (0, juce::dontSendNotification);
    else
        box.setSelectedId (first + 1, juce::dontSendNotification);
}

juce::BigInteger channelMaskForComboId (int id)
{
    juce::BigInteger mask;

    // Bits count from 0: the pair sets bits 0 and 1, id 3 sets bit 2, and an id of 0 or less
    // leaves the mask empty.
    if (id == stereoInputId)
        mask.setRange (0, 2, true);
    else if (id > 0)
        mask.setBit (id - 1);

    return mask;
}

juce::Array<int> getBufferSizeChoices (const juce::Array<int>& deviceSizes, int currentSize)
{
    juce::Array<int> choices;

    auto offer = [&] (int size)
    {
        if (deviceSizes.contains (size))
            choices.add (size);
    };

    for (int size = 16; size <= 256; size += 16)
        offer (size);

    for (auto size : { 320, 384, 512, 768, 1024, 2048 })
        offer (size);

    // The current size doesn't count towards the two, as it is added below. Device sizes 64, 100,
    // 128 and 256 with 100 in use give 64, 128, 256 first, and all four once sorted.
    if (choices.size() < 2)
        return deviceSizes;

    if (deviceSizes.contains (currentSize))
        choices.addIfNotAlreadyThere (currentSize);

    choices.sort();
    return choices;
}

juce::String describeDriverChoice (const juce::String& typeName, const juce::String& deviceName,
                                   const juce::Array<DeviceTypeSummary>& types)
{
    const DeviceTypeSummary* jack = nullptr;

    for (auto& type : types)
        if (type.typeName == "JACK")
            jack = &type;

    if (jack == nullptr)
        return {};

    // JUCE's JACK client runs at the server's block size and rate.
    if (typeName == "JACK")
        return "JACK sets the buffer size and rate: change them in your JACK server's settings.";

    // ALSA's sound-server and mixing devices add a buffer of their own.
    const auto lower = deviceName.toLowerCase();
    // Only the start of the name is compared, so "default" would not find "sysdefault".
    for (auto* shared : { "pulse", "pipewire", "dmix", "default", "sysdefault" })
        if (lower.startsWith (shared))
            return "A shared ALSA device. Choose your interface itself for the lowest latency.";

    if (jack->numDevices > 0)
        return "ALSA keeps the interface for Tonmarr alone. Choose JACK to share it with other programs.";

    return "To share the interface with other programs, start a JACK server and choose JACK.";
}

bool pairInputWithOutputDevice (juce::AudioDeviceManager::AudioDeviceSetup& setup, juce::AudioIODeviceType& type)
{
    // Equal names answer false too, so true means that the set-up was changed.
    if (setup.outputDeviceName.isEmpty() || setup.outputDeviceName == setup.inputDeviceName
        || ! type.getDeviceNames (true).contains (setup.outputDeviceName))
        return false;

    setup.inputDeviceName = setup.outputDeviceName;
    setup.useDefaultInputChannels = true;
    return true;
}

int checkActiveChannels (int activeInputs, int activeOutputs)
{
    if (activeOutputs <= 0)
        return noOutput;

    return activeInputs <= 0 ? noInput : channelsOk;
}

juce::String describeChannelProblem (int problem, const juce::String& deviceTypeName)
{
    const auto asio = deviceTypeName == "ASIO";

    if (problem == noOutput)
        return asio ? "Your interface is open but no output is switched on. In the driver's control panel, switch on your "
                      "interface's output (in ASIO4ALL: USB Audio CODEC)."
                    : "Your interface is open but no output is switched on. Choose an OUTPUT, or open Audio Settings.";

    if (problem == noInput)
        return juce::String ("No input is switched on, so your guitar can't be heard. Choose an INPUT")
             + (asio ? ", or switch it on in the driver's control panel." : ".");

    return {};
}

juce::String choosePreferredDeviceType (const juce::Array<DeviceTypeSummary>& types)
{
    // Preference is the outer loop, so JACK with a device wins even when ALSA stands before it in
    // the list.
    for (auto* preferred : { "JACK", "ALSA" })
        for (auto& type : types)
            if (type.typeName == preferred && type.numDevices > 0)
                return type.typeName;

    for (auto& type : types)
        if (type.numDevices > 0)
            return type.typeName;

    return types.isEmpty() ? juce::String() : types.getReference (0).typeName;
}
}
