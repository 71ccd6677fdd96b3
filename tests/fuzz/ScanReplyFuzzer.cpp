// The reply of a plug-in scan child: the child has run a plug-in's code, so
// the plug-in descriptions it sends back are outside input.

#include "FuzzInput.h"
#include "audio/PluginScanner.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    juce::OwnedArray<juce::PluginDescription> found;
    parseScanReply (juce::MemoryBlock (data, size), "/usr/lib/vst3/Amp.vst3", found);
    return 0;
}
