// presets.xml as Tonmarr FX reads it from the application's active profile:
// its own reading of the groups and presets it lists in a DAW, through the
// same preset reader as the application's.

#include "FuzzInput.h"
#include "fxplugin/FxPaths.h"
#include "fxplugin/RigLibrary.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    fuzzinput::home();
    static const auto file = FxPaths::getPresetLibraryFile();
    fuzzinput::write (file, data, size);

    RigLibrary library;
    library.reloadIfChanged (true);

    for (const auto& entry : library.getPresetList())
    {
        Preset preset;

        if (! library.getPreset (entry.name, preset) || library.getPresetHash (entry.name) == 0)
            __builtin_trap();
    }

    library.getGroups();
    return 0;
}
