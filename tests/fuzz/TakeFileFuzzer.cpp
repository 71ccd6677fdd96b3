// Audio files loaded as the recorder's take: opened by the application's
// formats from a file whose extension picks the format, as the recorder opens
// a take, then decoded to the recorder's rate and cut to its length (here one
// second, so that every input stays quick). The input's last byte chooses the
// extension; the bytes before it are the file.

#include "FuzzInput.h"
#include "audio/ExtraAudioFormats.h"
#include "sources/TakeFile.h"

#include <cmath>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    constexpr double deviceRate = 48000.0;
    constexpr int capacity = 48000;

    static auto* formats = []
    {
        auto* manager = new juce::AudioFormatManager();
        registerAudioFormats (*manager);
        return manager;
    }();

    static const char* const extensions[] = { ".wav", ".aiff", ".flac", ".ogg", ".mp3", ".m4a" };

    if (size < 1)
        return 0;

    const auto file = fuzzinput::home().getChildFile (juce::String ("take") + extensions[data[size - 1] % 6]);
    fuzzinput::write (file, data, size - 1);
    std::unique_ptr<juce::AudioFormatReader> reader (formats->createReaderFor (file));
    file.deleteFile();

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
