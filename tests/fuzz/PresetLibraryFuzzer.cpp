// presets.xml: the preset library of a profile, as the application and
// Tonmarr FX load it.

#include "FuzzInput.h"
#include "rig/PresetLibrary.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const auto folder = fuzzinput::emptyFolder ("profile");
    fuzzinput::write (folder.getChildFile ("presets.xml"), data, size);

    PresetLibrary library (folder);

    for (int i = 0; i < library.getNumPresets(); ++i)
        for (int scene = 0; scene < 4; ++scene)
            library.getSceneName (i, scene);

    library.getFavouriteIndexes();
    library.getRecentIndexes();
    return 0;
}
