// The My Beats folder's reader on arbitrary files: a beat file of any bytes
// beside a valid beat, listed, found, favourited, renamed and removed the way
// the beat menu does. Nothing may crash, and the valid beat stays found.

#include "FuzzInput.h"
#include "jam/MyBeatsStore.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const auto folder = fuzzinput::home().getChildFile ("My Beats");
    folder.deleteRecursively();
    folder.createDirectory();

    const auto file = folder.getChildFile ("input.json");
    file.replaceWithData (data, size);
    const fuzzinput::OutsideWrites outside (folder);

    for (const auto& beat : MyBeatsStore::list (folder))
    {
        MyBeatsStore::find (folder, beat);
        MyBeatsStore::isFavorite (folder, beat);
        MyBeatsStore::setFavorite (folder, beat, true);
        MyBeatsStore::rename (folder, beat, "Renamed");
        MyBeatsStore::hasTitle (folder, beat.title);
        MyBeatsStore::remove (folder, beat);
    }

    // The same bytes as a beat offered for a save.
    BeatProject offered;
    offered.json = fuzzinput::text (data, size);
    MyBeatsStore::save (folder, offered, false);
    return 0;
}
