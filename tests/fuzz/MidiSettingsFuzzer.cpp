// midi_settings.xml as the MIDI manager loads it: from the profile folder, or
// from a restored backup.

#include "FuzzInput.h"
#include "controls/MidiSettingsFile.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const auto contents = MidiSettingsFile::parse (data, size);

    if (! contents.savesAllowed)
    {
        if (! contents.devices.empty() || ! contents.mappings.empty())
            __builtin_trap();

        return 0;
    }

    // What loaded is within the format's bounds, and writes back to the same.
    for (const auto& m : contents.mappings)
        if (m.device.isEmpty() || m.number < 0 || m.number > 127 || m.set < 0 || m.set > 2
             || (m.type != MidiControl::mmc && (m.channel < 1 || m.channel > 16))
             || (m.trigger == MidiControl::hold && m.type != MidiControl::cc))
            __builtin_trap();

    const auto text = MidiSettingsFile::toXml (contents.devices, contents.mappings)->toString().toStdString();
    const auto again = MidiSettingsFile::parse (text.data(), text.size());

    if (! again.savesAllowed || again.devices.size() != contents.devices.size()
         || again.mappings.size() != contents.mappings.size())
        __builtin_trap();

    for (size_t i = 0; i < again.mappings.size(); ++i)
        if (again.mappings[i].command != contents.mappings[i].command || again.mappings[i].trigger != contents.mappings[i].trigger)
            __builtin_trap();

    return 0;
}
