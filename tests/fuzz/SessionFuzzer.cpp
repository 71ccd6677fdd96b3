// last_session.xml and last_scene.xml: the rig that plays at start-up and its
// scene. The input holds both files, split at "\n#scene\n".

#include "FuzzInput.h"
#include "rig/PresetLibrary.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const auto folder = fuzzinput::emptyFolder ("profile");
    const auto [session, scene] = fuzzinput::split (data, size, "\n#scene\n");
    folder.getChildFile ("last_session.xml").replaceWithData (session.getData(), session.getSize());

    if (! scene.isEmpty())
        folder.getChildFile ("last_scene.xml").replaceWithData (scene.getData(), scene.getSize());

    Preset rig;
    bool outputMuted = false;
    juce::String selectedPreset;

    if (PresetLibrary::readLastSession (folder, rig, outputMuted, selectedPreset)
         && ! juce::isPositiveAndBelow (rig.activeScene, Preset::numScenes))
        __builtin_trap();

    return 0;
}
