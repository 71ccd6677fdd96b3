// jams.xml as the jam library loads it: from the profile folder, or from a
// restored backup. riffs.xml goes through the same reader.

#include "FuzzInput.h"
#include "sources/RiffManager.h"

#include <cmath>
#include <unordered_set>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    // A root that does not exist: no media folder is found, nothing is written.
    static const auto nowhere = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                    .getChildFile ("tonmarr-fuzz-no-such-folder");
    // Reading writes nothing.
    const fuzzinput::OutsideWrites outside;
    RiffManager library (nowhere);
    library.loadJamsFromData (data, size);

    // A library that loaded holds named, distinct jams with values in range.
    if (library.getUnreadableFiles().isEmpty())
    {
        std::unordered_set<std::string> names;

        for (int i = 0; i < library.getNumJams(); ++i)
        {
            const auto jam = *library.getJam (i);

            if (jam.name.isEmpty() || jam.name != jam.name.trim()
                 || ! names.insert (jam.name.toLowerCase().toStdString()).second
                 || jam.barsA < 1 || jam.barsA > 12 || jam.barsB < 1 || jam.barsB > 12
                 || jam.styleA < 0 || jam.styleA > 180 || jam.styleB < 0 || jam.styleB > 180
                 || jam.drumKit < 0 || jam.drumKit > 6 || jam.drumKit == 4
                 || ! (jam.bpm >= 40.0 && jam.bpm <= 300.0) || ! std::isfinite (jam.loopDb) || ! std::isfinite (jam.drumDb)
                 || jam.sceneA < -1 || jam.sceneA > 3 || jam.countIn < 0 || jam.countIn > 2
                 || (jam.storageId.isNotEmpty() && ! RiffManager::isEntryId (jam.storageId)))
                __builtin_trap();
        }

        if (library.getSelectedJam() >= library.getNumJams())
            __builtin_trap();
    }

    return 0;
}
