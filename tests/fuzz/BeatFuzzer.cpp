// The beat reader on arbitrary input, the way files, jams and links reach it.
// The first byte chooses the path: the text as beat JSON, the text as a beat
// link, or the text carried inside a link (so that it meets the link's own
// checks and then the JSON reader).

#include "FuzzInput.h"
#include "sources/BeatProject.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;

    // Reading writes nothing.
    const fuzzinput::OutsideWrites outside;

    const auto mode = data[0] % 3;
    const auto* bytes = reinterpret_cast<const char*> (data + 1);
    const auto length = size - 1;

    BeatProject beat;

    if (mode == 2)
    {
        static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
        juce::String link ("tonmarr://beats/import?data=");
        uint32_t accumulator = 0;
        int bits = 0;

        for (size_t i = 0; i < length; ++i)
        {
            accumulator = (accumulator << 8) | (uint8_t) bytes[i];
            for (bits += 8; bits >= 6; bits -= 6)
                link << alphabet[(accumulator >> (bits - 6)) & 0x3f];
        }

        if (bits > 0)
            link << alphabet[(accumulator << (6 - bits)) & 0x3f];

        readBeatImportLink (link, beat);
        return 0;
    }

    const auto text = fuzzinput::text (data + 1, length);

    if (mode == 0)
    {
        if (readBeatProject (text, beat).isEmpty())
        {
            // What a jam stores must read back to the same beat.
            BeatProject again;
            if (readBeatProject (beat.json, again).isNotEmpty() || again != beat)
                __builtin_trap();
        }
    }
    else
    {
        readBeatImportLink (text, beat);
    }

    return 0;
}
