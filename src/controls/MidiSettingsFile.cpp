/*
 * Turns the lists of MIDI devices and mappings into an XML document and back. read() loads the
 * bytes and hands them to parse(), which accepts or refuses the document as a whole, then passes
 * its child elements to readDevice and readMapping; one that fails there is left out while the
 * rest go on. toXml() is the reverse and write() stores its text. The two directions must stay in
 * step: an attribute left out in writing has to equal the default used in reading.
 */
#include "controls/MidiSettingsFile.h"
#include "app/LibraryXml.h"
#include "controls/ShortcutManager.h"
#include "platform/PosixIo.h"
#include "platform/SafeFile.h"
#include "platform/SafeXml.h"

namespace
{
    // The format has two levels; anything far deeper is not ours.
    constexpr int maxElementDepth = 16;

    // Tries the values 0 to count - 1 and returns the first whose name matches exactly, or -1. The
    // count is given by hand at the call, so a value added beyond it would not be recognised on
    // reading.
    template <typename Enum>
    int indexOfName (const juce::String& name, int count, const char* (*nameOf) (Enum))
    {
        for (int i = 0; i < count; ++i)
            if (name == nameOf ((Enum) i))
                return i;

        return -1;
    }

    bool readDevice (const juce::XmlElement& e, MidiControl::Device& d)
    {
        d.id = e.getStringAttribute ("id");

        // The id is the one attribute a device cannot do without; missing roles read as off.
        if (d.id.isEmpty())
            return false;

        d.name = e.getStringAttribute ("name");
        d.host = LibraryXml::readBool (e, "host", false);
        d.plugin = LibraryXml::readBool (e, "plugin", false);
        d.setupOffered = LibraryXml::readBool (e, "setupOffered", false);
        return true;
    }

    // Gives up at the first value that cannot be used, so m may be half filled when this returns
    // false and the caller must discard it.
    bool readMapping (const juce::XmlElement& e, MidiControl::Mapping& m)
    {
        m.device = e.getStringAttribute ("device");

        if (m.device.isEmpty())
            return false;

        const auto type = indexOfName<MidiControl::MessageType> (e.getStringAttribute ("type"), 4, MidiControl::typeName);

        if (type < 0)
            return false;

        m.type = (MidiControl::MessageType) type;
        m.channel = LibraryXml::readInt (e, "channel", 1);

        // An mmc mapping skips this check and keeps whatever channel the file holds. For other
        // types 0 and 17 are refused, since clamping would tie the mapping to a different channel.
        if (m.type != MidiControl::mmc && (m.channel < 1 || m.channel > 16))
            return false;

        m.number = LibraryXml::readInt (e, "number", -1);

        if (m.number < 0 || m.number > 127)
            return false;

        const auto trigger = e.getStringAttribute ("trigger");
        m.trigger = trigger == "release" ? MidiControl::release
                  : trigger == "change"  ? MidiControl::change
                  : trigger == "hold"    ? MidiControl::hold
                                         : MidiControl::press;

        // Hold is accepted for cc alone; with another type the mapping survives as a press, as it
        // does with an unknown trigger.
        if (m.trigger == MidiControl::hold && m.type != MidiControl::cc)
            m.trigger = MidiControl::press;

        // Clamped, not refused: a stored 7 becomes 2, and a missing value becomes 0, which is why
        // toXml may leave out a set of 0.
        m.set = juce::jlimit (0, 2, LibraryXml::readInt (e, "set", 0));

        const auto kind = indexOfName<int> (e.getStringAttribute ("command"), 3, MidiControl::kindName);

        if (kind < 0)
            return false;

        m.command = {};
        m.command.kind = kind;

        if (kind == MidiControl::shortcut)
        {
            const auto id = e.getStringAttribute ("action");
            // -1 marks "not found" and keeps the loop going. Matching by identifier lets the order
            // of the actions change without redirecting saved mappings; an identifier that no
            // action has drops the mapping.
            m.command.action = -1;

            for (int a = 0; a < ShortcutManager::numActions && m.command.action < 0; ++a)
                if (id == ShortcutManager::getActionId (a))
                    m.command.action = a;

            return m.command.action >= 0;
        }

        if (kind == MidiControl::preset)
        {
            m.command.preset = e.getStringAttribute ("preset");
            return m.command.preset.isNotEmpty();
        }

        m.command.slot = LibraryXml::readInt (e, "slot", -1);
        return m.command.slot >= 0;
    }
}

MidiSettingsFile::Contents MidiSettingsFile::read (const juce::File& file)
{
    if (! file.exists())
        return {};

    juce::MemoryBlock data;

    // A file that exists but cannot be read must not look like a missing one: with savesAllowed
    // left true the caller could replace it with empty lists.
    if (PosixIo::readRegularFile (file, (size_t) maxFileBytes, data) != PosixIo::ReadResult::ok)
    {
        Contents refused;
        refused.savesAllowed = false;
        return refused;
    }

    return parse (data.getData(), data.getSize());
}

MidiSettingsFile::Contents MidiSettingsFile::parse (const void* data, size_t numBytes)
{
    Contents contents;
    contents.savesAllowed = false;

    if (numBytes > (size_t) maxFileBytes)
        return contents;

    const auto root = SafeXml::parse (data, numBytes, maxFileBytes, nullptr, maxElementDepth);

    // A root without a version counts as 1. With formatVersion at 4, version 4 passes and 5 is
    // refused.
    if (root == nullptr || ! root->hasTagName ("MIDI_SETTINGS") || LibraryXml::readInt (*root, "version", 1) > formatVersion)
        return contents;

    // Set before the elements are read, so a dropped DEVICE or MAPPING does not block saving.
    contents.savesAllowed = true;

    for (auto* e : root->getChildWithTagNameIterator ("DEVICE"))
    {
        MidiControl::Device d;

        if (readDevice (*e, d))
            contents.devices.push_back (std::move (d));
    }

    for (auto* e : root->getChildWithTagNameIterator ("MAPPING"))
    {
        MidiControl::Mapping m;

        if (readMapping (*e, m))
            contents.mappings.push_back (std::move (m));
    }

    return contents;
}

std::unique_ptr<juce::XmlElement> MidiSettingsFile::toXml (const std::vector<MidiControl::Device>& devices,
                                                           const std::vector<MidiControl::Mapping>& mappings)
{
    auto root = std::make_unique<juce::XmlElement> ("MIDI_SETTINGS");
    root->setAttribute ("version", formatVersion);

    for (const auto& d : devices)
    {
        auto* e = root->createNewChildElement ("DEVICE");
        e->setAttribute ("id", d.id);
        e->setAttribute ("name", d.name);
        // A temporary host role is stored as off, so it does not come back when the file is next
        // read.
        e->setAttribute ("host", d.host && ! d.temporaryHost ? "1" : "0");
        e->setAttribute ("plugin", d.plugin ? "1" : "0");

        if (d.setupOffered)
            e->setAttribute ("setupOffered", "1");
    }

    for (const auto& m : mappings)
    {
        auto* e = root->createNewChildElement ("MAPPING");
        e->setAttribute ("device", m.device);
        e->setAttribute ("channel", m.channel);
        e->setAttribute ("type", MidiControl::typeName (m.type));
        e->setAttribute ("number", m.number);
        // readMapping compares this text with "release", "change" and "hold" and takes anything
        // else as press, so triggerName must keep giving those exact words.
        e->setAttribute ("trigger", MidiControl::triggerName (m.trigger));

        if (m.set != 0)
            e->setAttribute ("set", m.set);

        e->setAttribute ("command", MidiControl::kindName (m.command.kind));

        // The kind decides which one attribute names the target, and readMapping asks for the same
        // one.
        if (m.command.kind == MidiControl::shortcut)
            e->setAttribute ("action", ShortcutManager::getActionId (m.command.action));
        else if (m.command.kind == MidiControl::preset)
            e->setAttribute ("preset", m.command.preset);
        else if (m.command.kind == MidiControl::bypass)
            e->setAttribute ("slot", m.command.slot);
    }

    return root;
}

juce::String MidiSettingsFile::write (const juce::File& file, const std::vector<MidiControl::Device>& devices,
                                      const std::vector<MidiControl::Mapping>& mappings)
{
    // The text holds both lists in full, so the caller must pass everything it wants kept, not
    // just what changed.
    return SafeFile::writeTextIfChanged (file, toXml (devices, mappings)->toString());
}
