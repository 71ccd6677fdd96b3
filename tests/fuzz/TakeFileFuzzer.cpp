// Audio files loaded as the recorder's take: opened as the recorder opens a
// take (see FuzzAudio.h), then decoded to the recorder's rate and cut to its
// length (here one second, so that every input stays quick).

#include "FuzzAudio.h"
#include "sources/TakeFile.h"

#include <cmath>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    constexpr double deviceRate = 48000.0;
    constexpr int capacity = 48000;

    // Nothing is written but the input's own file.
    const fuzzinput::OutsideWrites outside (fuzzinput::home().getChildFile ("audio"));
    auto reader = fuzzinput::basicReaderForFile (data, size);

    if (reader == nullptr)
        return 0;

    TakeFile::Decoded decoded;

    if (! TakeFile::decode (*reader, deviceRate, capacity, decoded))
        return 0;

    if (decoded.length < 1 || decoded.length > capacity || decoded.audio.getNumSamples() < decoded.length
        || decoded.audio.getNumChannels() != 2)
        __builtin_trap();

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < decoded.length; ++i)
            if (! std::isfinite (decoded.audio.getSample (c, i)))
                __builtin_trap();

    return 0;
}
