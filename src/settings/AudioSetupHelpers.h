#pragma once

#include <juce_core/juce_core.h>

// What is wrong with an open audio device's channels, and the hint the
// banner and the audio set-up show for it. Pure functions; any thread.
namespace AudioSetupHelpers
{
    enum ChannelProblem { channelsOk = 0, noOutput = 1, noInput = 2 };

    // The outputs first: no active output is 1, else no active input is 2,
    // else 0. Callers that only care about the outputs pass 1 input.
    int checkActiveChannels (int activeInputs, int activeOutputs);

    // The hint for a problem on a device of this type; empty for none.
    juce::String describeChannelProblem (int problem, const juce::String& deviceTypeName);
}
