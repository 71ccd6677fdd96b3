// storage.xml: where the player moved the media folder.

#include "FuzzInput.h"
#include "app/ProfileStore.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    fuzzinput::home();
    const auto root = ProfileStore::getDataRoot();
    fuzzinput::write (root.getChildFile ("storage.xml"), data, size);

    const auto folder = readConfiguredMediaFolder();

    // Media deletions act inside this folder.
    if (folder == juce::File ("/") || folder == root)
        __builtin_trap();

    return 0;
}
