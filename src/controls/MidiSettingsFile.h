#pragma once

#include "controls/MidiControl.h"
#include <vector>

// midi_settings.xml: the MIDI inputs with their roles and every MIDI mapping,
// so that footswitch assignments and routing survive restarts.
//
// Reading refuses a file over maxFileBytes, one that does not parse, has
// another root or comes from a newer version: nothing is read from it, and
// savesAllowed is false so that the caller never writes over it. Elements
// that do not hold a valid device or mapping are dropped one by one. Writing
// goes through a temporary file that replaces the target, so a failed write
// leaves the previous file as it was.
//
// Pure file work, no lock and no state: the MIDI manager calls it on the
// message thread with copies of its lists.
class MidiSettingsFile
{
public:
    static constexpr const char* fileName = "midi_settings.xml";
    static constexpr int formatVersion = 4;
    static constexpr juce::int64 maxFileBytes = 4194304;

    struct Contents
    {
        std::vector<MidiControl::Device> devices;
        std::vector<MidiControl::Mapping> mappings;
        bool savesAllowed = true;
    };

    // A missing file gives empty lists with saving allowed.
    static Contents read (const juce::File& file);
    // The same rules on the file's bytes.
    static Contents parse (const void* data, size_t numBytes);

    static std::unique_ptr<juce::XmlElement> toXml (const std::vector<MidiControl::Device>&,
                                                    const std::vector<MidiControl::Mapping>&);
    // An error text naming the file, empty on success.
    static juce::String write (const juce::File& file, const std::vector<MidiControl::Device>&,
                               const std::vector<MidiControl::Mapping>&);

private:
    MidiSettingsFile() = delete;
};
