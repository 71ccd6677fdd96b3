#pragma once

// The audio files the take and jam-part targets read, opened as the recorder
// and the jam looper open a file the player gives them: by the program's
// basic formats (MP3 through FFmpeg included; M4A is refused there), from a
// file whose extension picks the format.

#include "FuzzInput.h"
#include "audio/ExtraAudioFormats.h"

namespace fuzzinput
{
    // The input's last byte chooses the extension; the bytes before it are
    // the file, in home()'s "audio" folder. The file is gone again when the
    // reader is returned.
    inline std::unique_ptr<juce::AudioFormatReader> basicReaderForFile (const uint8_t* data, size_t size)
    {
        static auto* formats = []
        {
            auto* manager = new juce::AudioFormatManager();
            registerBasicAudioFormats (*manager);
            return manager;
        }();

        static const char* const extensions[] = { ".wav", ".aiff", ".flac", ".ogg", ".mp3", ".m4a" };

        if (size < 1)
            return {};

        const auto file = home().getChildFile ("audio").getChildFile (juce::String ("input") + extensions[data[size - 1] % 6]);
        write (file, data, size - 1);
        std::unique_ptr<juce::AudioFormatReader> reader (formats->createReaderFor (file));
        file.deleteFile();
        return reader;
    }
}
