// The status banner's choice among the audio problems, its tooltips, and the
// channel hints it shares with the audio set-up.

#include "settings/AudioSetupHelpers.h"
#include "ui/StatusBanner.h"

#include <gtest/gtest.h>

namespace
{
    // A baseline with a running, open device and two outputs; fields not set here keep the
    // defaults of Conditions. Tests copy it and then break only the facts they are about, so a
    // banner that appears can be traced to that change.
    StatusBanner::Conditions healthy()
    {
        StatusBanner::Conditions c;
        c.running = true;
        c.deviceOpen = true;
        c.activeOutputs = 2;
        c.openDeviceName = "Built-in Audio";
        c.deviceTypeName = "ALSA";
        return c;
    }
}

TEST (StatusBanner, TheMostUrgentProblemNamesTheBanner)
{
    struct Case
    {
        const char* what;
        bool running, lowMemory, fallback;
        int outputs;
        bool mediaMissing;
        const char* title;
        bool visible;
    };

    // Rows set lower-ranked problems along with the expected winner, so they test the order and
    // not just each title. Row three has low memory, a fallback device, no outputs and a missing
    // folder, and must give LOW MEMORY. The first row shows that a hidden banner still carries the
    // title NO AUDIO DEVICE.
    const Case cases[] = {
        { "all well", true, false, false, 2, false, "NO AUDIO DEVICE", false },
        { "no device, media missing too", false, false, false, 2, true, "NO AUDIO DEVICE", true },
        { "low memory over a missing interface", true, true, true, 0, true, "LOW MEMORY", true },
        { "missing interface over no output", true, false, true, 0, true, "INTERFACE MISSING", true },
        { "no output over a missing media folder", true, false, false, 0, true, "NO AUDIO OUTPUT", true },
        { "media folder missing", true, false, false, 2, true, "MEDIA FOLDER MISSING", true },
        { "low memory without a device counts as no device", false, true, false, 2, false, "NO AUDIO DEVICE", true },
    };

    for (auto& k : cases)
    {
        // Starts afresh for each row, so nothing carries over from the row before.
        auto c = healthy();
        c.running = k.running;
        c.lowMemory = k.lowMemory;
        c.onFallbackDevice = k.fallback;
        c.activeOutputs = k.outputs;
        c.mediaFolderMissing = k.mediaMissing;
        const auto s = StatusBanner::evaluate (c);
        EXPECT_EQ (s.title, k.title) << k.what;
        EXPECT_EQ (s.visible, k.visible) << k.what;
    }
}

TEST (StatusBanner, TooltipsSayWhatToDo)
{
    auto c = healthy();
    c.running = false;
    EXPECT_EQ (StatusBanner::evaluate (c).tooltip, "No audio device is running. Click to open audio settings.");
    // The device's own error replaces the first sentence, while the hint about clicking stays.
    c.lastDeviceError = "The device is busy.";
    EXPECT_EQ (StatusBanner::evaluate (c).tooltip, "The device is busy. Click to open audio settings.");

    c = healthy();
    c.onFallbackDevice = true;
    c.savedDeviceName = "Scarlett 2i2";
    // Built-in Audio comes from openDeviceName in healthy(), Scarlett 2i2 from savedDeviceName.
    EXPECT_EQ (StatusBanner::evaluate (c).tooltip,
               "Scarlett 2i2 isn't available, so Tonmarr is using Built-in Audio. Output is muted so a microphone and "
               "speakers can't feed back. Reconnect it to carry on, press M to play through this device, or click to "
               "choose another.");

    c = healthy();
    c.activeOutputs = 0;
    EXPECT_EQ (StatusBanner::evaluate (c).tooltip,
               "Your interface is open but no output is switched on. Choose an OUTPUT, or open Audio Settings. "
               "Click to open audio settings.");

    // A closed device has no channels to miss.
    c.deviceOpen = false;
    // The output count is still 0 from the case above, so only deviceOpen has changed.
    EXPECT_FALSE (StatusBanner::evaluate (c).visible);

    c = healthy();
    c.mediaFolderMissing = true;
    c.mediaFolder = "/media/usb/Tonmarr";
    // Only the start of the text is compared, so the wording after it may change freely.
    EXPECT_TRUE (StatusBanner::evaluate (c).tooltip.startsWith ("/media/usb/Tonmarr isn't available. Jams and riffs"));
}

TEST (AudioSetupHelpers, ChannelProblemsOutputsFirst)
{
    using namespace AudioSetupHelpers;
    // Inputs come first in the call, outputs second. With both at 0 the missing output is the one
    // reported.
    EXPECT_EQ (checkActiveChannels (0, 0), noOutput);
    EXPECT_EQ (checkActiveChannels (0, 2), noInput);
    EXPECT_EQ (checkActiveChannels (1, 2), channelsOk);

    EXPECT_TRUE (describeChannelProblem (noOutput, "ASIO").contains ("driver's control panel"));
    EXPECT_EQ (describeChannelProblem (noInput, "ASIO"),
               "No input is switched on, so your guitar can't be heard. Choose an INPUT, or switch it on in the driver's control panel.");
    // The same problem as above, but the control panel advice is left out for JACK.
    EXPECT_EQ (describeChannelProblem (noInput, "JACK"), "No input is switched on, so your guitar can't be heard. Choose an INPUT.");
    EXPECT_EQ (describeChannelProblem (channelsOk, "ALSA"), "");
}
