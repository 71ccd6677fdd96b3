// The PRESET element with its plug-in state texts, as every file that holds
// a rig (presets.xml, last_session.xml, Tonmarr FX's project state) reads it.

#include "FuzzInput.h"
#include "platform/SafeXml.h"
#include "rig/Preset.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    auto root = SafeXml::parse (data, size, 1 << 20);

    if (root == nullptr)
        return 0;

    auto readAndWrite = [] (const juce::XmlElement& element)
    {
        Preset preset;

        if (! readPresetElement (element, preset))
            return;

        // What was read is written back the same way, as a save would.
        juce::XmlElement parent ("PRESETS");
        writePresetElement (parent, preset);
        Preset again;

        if (! readPresetElement (*parent.getChildElement (0), again)
             || again.guitarSlots.size() != preset.guitarSlots.size()
             || again.keysSlots.size() != preset.keysSlots.size())
            __builtin_trap();
    };

    if (root->hasTagName ("PRESET"))
        readAndWrite (*root);

    for (auto* element : root->getChildWithTagNameIterator ("PRESET"))
        readAndWrite (*element);

    return 0;
}
