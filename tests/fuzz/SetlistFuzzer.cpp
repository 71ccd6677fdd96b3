// setlists.xml: the setlists with their songs.

#include "FuzzInput.h"
#include "tools/SetlistManager.h"

#include <juce_events/juce_events.h>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    static juce::ScopedJuceInitialiser_GUI juce;

    const auto file = fuzzinput::emptyFolder ("profile").getChildFile ("setlists.xml");
    fuzzinput::write (file, data, size);

    SetlistManager setlists (file);

    // No selection, or one that exists.
    const auto selected = setlists.getSelectedSetlist();

    if (selected != -1 && ! juce::isPositiveAndBelow (selected, setlists.getNumSetlists()))
        __builtin_trap();

    return 0;
}
