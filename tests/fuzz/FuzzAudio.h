#pragma once

// The audio-file readers the take and jam-part targets open their input
// with: the program's basic formats (those takes and jam parts are read
// with), less MP3, whose decoder is the backing track's and is left to its
// target.

#include "audio/ExtraAudioFormats.h"

namespace fuzzinput
{
    inline std::unique_ptr<juce::AudioFormatReader> basicReaderWithoutMp3 (const uint8_t* data, size_t size)
    {
        static auto* formats = []
        {
            auto* manager = new juce::AudioFormatManager();
            registerBasicAudioFormats (*manager);
            return manager;
        }();

        for (int i = 0; i < formats->getNumKnownFormats(); ++i)
        {
            auto* format = formats->getKnownFormat (i);

            if (format->getFormatName() == "MP3 file")
                continue;

            if (auto* reader = format->createReaderFor (new juce::MemoryInputStream (data, size, false), true))
                return std::unique_ptr<juce::AudioFormatReader> (reader);
        }

        return {};
    }
}
