#include "settings/AudioSetupHelpers.h"

namespace AudioSetupHelpers
{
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
}
