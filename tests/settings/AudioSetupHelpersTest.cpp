// The audio set-up's choices: the buffer sizes worth offering, the input
// channels behind a choice, and the hint about the chosen driver.

#include "settings/AudioSetupHelpers.h"

#include <gtest/gtest.h>

using namespace AudioSetupHelpers;

// Runs the set-up's decision functions over fixed tables of device types, buffer sizes and channel
// choices, with no audio device opened. This first table gives what the device offers, the size in
// use and the list expected: an unusual size such as 441 stays only while it is the current one, a
// current size the device lacks is not added, and the result comes out in ascending order.
TEST (AudioSetupHelpers, BufferSizeChoicesKeepTheListedSizesAndTheCurrentOne)
{
    struct Case { juce::Array<int> device; int current; juce::Array<int> expected; };
    const Case cases[] = {
        { { 64, 128, 256, 441, 512 }, 441, { 64, 128, 256, 441, 512 } },   // the current size stays
        { { 64, 128, 256, 441, 512 }, 1000, { 64, 128, 256, 512 } },       // one the device lacks does not
        { { 32, 64, 96, 100, 128 }, 64, { 32, 64, 96, 128 } },
        { { 32, 64, 96, 100, 128 }, 100, { 32, 64, 96, 100, 128 } },
        { { 441, 882 }, 441, { 441, 882 } },                               // too few listed: the device's own
        { { 100, 128, 4096 }, 100, { 100, 128, 4096 } },
        { { 2048, 1024, 16 }, 16, { 16, 1024, 2048 } },
        { {}, 0, {} },
    };

    for (auto& c : cases)
        EXPECT_EQ (getBufferSizeChoices (c.device, c.current), c.expected)
            << "device " << c.device.size() << " sizes, current " << c.current;
}

TEST (AudioSetupHelpers, AnInputChoiceOpensItsChannels)
{
    // Choice n opens the single channel at bit n - 1, so 1 gives binary 1 and 2 gives binary 10.
    // The stereo choice opens the first two together, and zero or a negative id opens none.
    EXPECT_EQ (channelMaskForComboId (stereoInputId).toString (2), "11");
    EXPECT_EQ (channelMaskForComboId (1).toString (2), "1");
    EXPECT_EQ (channelMaskForComboId (2).toString (2), "10");
    EXPECT_TRUE (channelMaskForComboId (0).isZero());
    EXPECT_TRUE (channelMaskForComboId (-1).isZero());
}

TEST (AudioSetupHelpers, TheDriverHintNamesWhatTheChosenTypeMeans)
{
    // ALSA is in each list. A negative count leaves JACK out altogether, 0 lists it without a
    // device, as when no server runs, and 1 gives it one device.
    auto types = [] (int jackDevices)
    {
        juce::Array<DeviceTypeSummary> list;
        list.add ({ "ALSA", 2 });
        if (jackDevices >= 0)
            list.add ({ "JACK", jackDevices });
        return list;
    };
    const auto both = types (1), noServer = types (0);

    // With no JACK type in the list there is nothing to recommend, so the same ALSA device that
    // gets a hint below gets empty text here.
    EXPECT_EQ (describeDriverChoice ("ALSA", "USB Audio CODEC", types (-1)), "");
    EXPECT_TRUE (describeDriverChoice ("JACK", "system", both).contains ("JACK server"));
    EXPECT_TRUE (describeDriverChoice ("ALSA", "pulse", both).startsWith ("A shared ALSA device"));
    EXPECT_TRUE (describeDriverChoice ("ALSA", "USB Audio CODEC", both).contains ("Choose JACK"));
    EXPECT_TRUE (describeDriverChoice ("ALSA", "USB Audio CODEC", noServer).contains ("start a JACK server"));
}

TEST (AudioSetupHelpers, ThePreferredDriverIsJackThenAlsaWhenTheyListDevices)
{
    // The order of the types must not decide between JACK and ALSA, but a type without devices
    // loses to one that has some: in the third row Other wins with its one device. With no types
    // at all the answer is an empty name.
    struct Case { std::vector<DeviceTypeSummary> types; const char* expected; };
    const Case cases[] = {
        { { { "ALSA", 2 }, { "JACK", 1 } }, "JACK" },
        { { { "ALSA", 2 }, { "JACK", 0 } }, "ALSA" },         // no server running
        { { { "JACK", 0 }, { "Other", 1 }, { "ALSA", 0 } }, "Other" },
        { { { "ALSA", 0 }, { "JACK", 0 } }, "ALSA" },         // none lists a device: the first
        { {}, "" },
    };

    for (auto& c : cases)
        EXPECT_EQ (choosePreferredDeviceType (juce::Array<DeviceTypeSummary> (c.types.data(), (int) c.types.size())),
                   juce::String (c.expected)) << c.expected;
}
