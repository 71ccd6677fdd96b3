// The profile files a migration rewrites: every XML file of a profile is
// read, the paths it stores are moved to the new media folders and the file
// is written again, as the media-folder migrations do.

#include "FuzzInput.h"
#include "app/ProfileStore.h"
#include "platform/SafeXml.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const auto file = fuzzinput::emptyFolder ("profile").getChildFile ("presets.xml");
    fuzzinput::write (file, data, size);

    static const std::vector<std::pair<juce::String, juce::String>> pairs {
        { "/home/player/Documents/Strumhall/Recordings", "/home/player/Documents/Tonmarr/Recordings" },
        { "/home/player/Documents/Tonmarr/Loops", "/home/player/Documents/Tonmarr/Jams/Exports" }
    };

    if (auto xml = SafeXml::readFile (file, 1 << 20))
        if (ProfileStore::rewriteLegacyPaths (*xml, pairs, true))
            xml->toString();

    return 0;
}
