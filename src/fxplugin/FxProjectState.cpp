/*
 * Writes the plug-in's state as XML in JUCE's binary block and reads it back. build() leaves out
 * the parts that have no content, and read() sorts a block into a rig, an empty rig or an
 * unreadable state with a message for the user. Bytes in carried travel along in their own
 * element, apart from the rig.
 */
#include "fxplugin/FxProjectState.h"
#include "platform/SafeXml.h"
#include "platform/Utf8.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <algorithm>
#include <limits>

namespace
{
    constexpr juce::uint32 xmlMagic = 0x21324356;

    const char* const damagedText = "The saved Tonmarr FX settings in this project are damaged. They are kept unchanged.";
    const char* const damagedRigText = "The rig saved in this project is damaged. Its settings are kept unchanged.";

    // The XML of a JUCE binary XML block, as juce::AudioProcessor::getXmlFromBinary
    // reads it, parsed only when its nesting is sane.
    std::unique_ptr<juce::XmlElement> parseBlock (const void* data, size_t numBytes)
    {
        // The block starts with 8 bytes, a magic number and the text length, so 8 or fewer hold no
        // text. The upper limit keeps the int casts below from overflowing.
        if (data == nullptr || numBytes <= 8 || numBytes > (size_t) std::numeric_limits<int>::max())
            return {};

        if (juce::ByteOrder::littleEndianInt (data) != xmlMagic)
            return {};

        // A length above the int range turns negative here and is refused with zero.
        const auto declared = (int) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));

        if (declared <= 0)
            return {};

        const auto* text = static_cast<const char*> (data) + 8;
        // The smaller length wins, so a wrong header cannot lead past the data: a 100-byte block
        // declaring 500 is read for 92 bytes, one declaring 50 for 50.
        const auto length = (size_t) juce::jmin ((int) numBytes - 8, declared);

        // The text ends at its terminating zero, as JUCE's UTF-8 conversion does.
        const auto end = std::find (text, text + length, '\0');

        // Broken UTF-8 means a damaged block: it is kept, not repaired.
        if (! Utf8::isValid (text, (size_t) (end - text)))
            return {};

        return SafeXml::parse (juce::String::fromUTF8 (text, (int) (end - text)), (juce::int64) numBytes,
                               nullptr, FxProjectState::maxDepth);
    }

    FxProjectState::ReadResult unreadable (const juce::String& message)
    {
        FxProjectState::ReadResult r;
        r.outcome = FxProjectState::ReadResult::unreadable;
        r.message = message;
        return r;
    }
}

juce::MemoryBlock FxProjectState::build (const Contents& contents, const juce::String& writerVersion)
{
    juce::XmlElement root ("TONMARR_FX");
    root.setAttribute ("stateVersion", stateVersion);
    root.setAttribute ("minReaderVersion", minReaderVersion);
    root.setAttribute ("version", writerVersion);

    // Without a rig neither SOURCE nor PRESET is written, which read() reports as an empty rig.
    if (contents.rig != nullptr)
    {
        auto* source = root.createNewChildElement ("SOURCE");
        source->setAttribute ("preset", contents.source);

        // Zero stands for no hash: a missing attribute reads back as 0. It is stored as text
        // because JUCE's integer attributes hold only an int.
        if (contents.libraryHash != 0)
            source->setAttribute ("libraryHash", juce::String (contents.libraryHash));

        writePresetElement (root, *contents.rig);
    }

    if (! contents.carried.isEmpty())
        root.createNewChildElement ("KEPT")->addTextElement (encodeStateText (contents.carried));

    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (root, block);
    return block;
}

FxProjectState::ReadResult FxProjectState::read (const void* data, size_t numBytes)
{
    const auto xml = parseBlock (data, numBytes);

    if (xml == nullptr || ! xml->hasTagName ("TONMARR_FX"))
        return unreadable (damagedText);

    // Only minReaderVersion decides on refusal, so a higher stateVersion alone still opens. A
    // state without the attribute counts as 1.
    if (xml->getIntAttribute ("minReaderVersion", 1) > readerVersion)
        return unreadable ("This project was saved by a newer Tonmarr FX ("
                           + xml->getStringAttribute ("version", "unknown version")
                           + "). Update Tonmarr FX to open its rig; the saved settings are kept unchanged.");

    ReadResult r;
    r.stateVersion = xml->getIntAttribute ("stateVersion", 1);

    // A KEPT part that cannot be decoded is emptied, and the rig is still read.
    if (! decodeStateText (xml->getChildByName ("KEPT"), r.carried))
        r.carried.reset();

    auto* preset = xml->getChildByName ("PRESET");

    if (preset == nullptr)
    {
        r.outcome = ReadResult::emptyRig;
        return r;
    }

    if (! readPresetElement (*preset, r.preset))
    {
        auto failed = unreadable (damagedRigText);
        // unreadable() starts a fresh result, so the carried bytes must be moved over or they
        // would be lost with r.
        failed.carried = std::move (r.carried);
        return failed;
    }

    // SOURCE is optional; without it the rig still loads and these fields keep their defaults.
    if (auto* source = xml->getChildByName ("SOURCE"))
    {
        r.source = source->getStringAttribute ("preset");
        r.libraryHash = source->getStringAttribute ("libraryHash").getLargeIntValue();
    }

    r.outcome = ReadResult::rig;
    return r;
}
