// plugin_list.xml: the scanned plug-ins, as the plug-in manager loads them.

#include "FuzzInput.h"
#include "audio/PluginManager.h"

#include <juce_events/juce_events.h>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    // Static, so JUCE starts once and outlives the manager built for each input.
    static juce::ScopedJuceInitialiser_GUI juce;

    const auto profile = fuzzinput::emptyFolder ("profile");
    fuzzinput::write (profile.getChildFile ("plugin_list.xml"), data, size);

    // Nothing below asks for a load, so the file must already be written.
    PluginManager manager (profile, fuzzinput::emptyFolder ("root"));

    // The answers are dropped; no result here traps.
    for (const auto& description : manager.getKnownPluginList().getTypes())
        manager.isDisabled (description);

    return 0;
}
