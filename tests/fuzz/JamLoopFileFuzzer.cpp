// Audio files dropped on a jam part, opened as the looper opens them (see
// FuzzAudio.h) and decoded at the looper's rate into a part of one second
// (so that every input stays quick), straight or through the interpolator.

#include "FuzzAudio.h"
#include "sources/JamLoopFile.h"

#include <cmath>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    constexpr double looperRate = 48000.0;
    constexpr int capacity = 48000;

    // Nothing is written but the input's own file.
    const fuzzinput::OutsideWrites outside (fuzzinput::home().getChildFile ("audio"));
    auto reader = fuzzinput::basicReaderForFile (data, size);

    if (reader == nullptr)
        return 0;

    // One sample past the part on each side tells a write out of bounds.
    constexpr float guard = 12345.0f;
    std::vector<float> left ((size_t) capacity + 1, guard), right ((size_t) capacity + 1, guard);
    JamLoopFile::Decoded decoded;

    if (! JamLoopFile::decode (*reader, looperRate, capacity, left.data(), right.data(), decoded))
        return 0;

    if (decoded.length < 1 || decoded.length > capacity || left[(size_t) capacity] != guard || right[(size_t) capacity] != guard)
        __builtin_trap();

    for (int i = 0; i < decoded.length; ++i)
        if (! std::isfinite (left[(size_t) i]) || ! std::isfinite (right[(size_t) i]))
            __builtin_trap();

    return 0;
}
