// plugin_prefs.xml: favourite, recent and disabled plug-ins and those with
// smooth scene changes, as the plug-in manager loads them.

#include "FuzzInput.h"
#include "audio/PluginManager.h"

#include <juce_events/juce_events.h>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    static juce::ScopedJuceInitialiser_GUI juce;

    const auto profile = fuzzinput::emptyFolder ("profile");
    fuzzinput::write (profile.getChildFile ("plugin_prefs.xml"), data, size);

    PluginManager manager (profile, fuzzinput::emptyFolder ("root"));

    juce::PluginDescription description;
    description.name = "Amp";
    description.pluginFormatName = "VST3";
    description.fileOrIdentifier = "/usr/lib/vst3/Amp.vst3";
    manager.isFavourite (description);
    manager.isDisabled (description);
    return 0;
}
