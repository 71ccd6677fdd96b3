// practice.xml as the library loads it: from the profile folder, or from a
// restored backup.

#include "FuzzInput.h"
#include "practice/PracticeLibrary.h"

#include <cmath>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    // A file that does not exist: the library starts empty and never writes.
    static const auto nowhere = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                    .getChildFile ("tonmarr-fuzz-no-such-folder/practice.xml");
    PracticeLibrary library (nowhere);
    library.loadFromData (data, size);

    // A library that loaded holds values within their bounds, and stores
    // every loop that reads back in a form that reads back.
    if (library.readError.isEmpty())
    {
        for (const auto& song : library.songs)
        {
            if (song.id.isEmpty() || ! std::isfinite (song.speed) || ! std::isfinite (song.viewZoom)
                 || song.loopB < song.loopA || song.key < -12 || song.key > 12)
                __builtin_trap();

            for (const auto& loop : song.webLoops)
            {
                WebLoop stored;
                juce::String error;

                if (isReReadable (loop) && ! parseWebLoopJson (webLoopToJsonText (loop, false), stored, error))
                    __builtin_trap();
            }
        }

        if (library.recent.size() > PracticeLibrary::maxRecent)
            __builtin_trap();
    }

    return 0;
}
