/*
 * Saves a rig by reading the whole preset library, editing its XML tree in memory and writing it
 * back. saveRigToLibrary trims the names and proves that the rig survives a write and a read, then
 * takes the user lock and calls writeLocked. That loads or creates the root, has placePreset
 * change it, and checks the size before the file is touched. Each step reports failure as text,
 * and an empty string lets the next one run.
 */
#include "fxplugin/LibraryWriter.h"
#include "fxplugin/FxPaths.h"
#include "platform/SafeFile.h"
#include "platform/SafeXml.h"
#include "platform/UserLock.h"

namespace
{
    // Counts children of every tag, since the insert position in the tree is counted that way too.
    int indexOfChild (const juce::XmlElement& root, const juce::XmlElement* child)
    {
        int index = 0;

        for (auto* e : root.getChildIterator())
        {
            if (e == child)
                return index;

            ++index;
        }

        return -1;
    }

    juce::XmlElement* lastChildNamed (juce::XmlElement& root, const char* tag)
    {
        juce::XmlElement* last = nullptr;

        for (auto* e : root.getChildWithTagNameIterator (tag))
            last = e;

        return last;
    }

    // Writes the rig to a scratch element and reads it with the library's own reader, so a preset
    // that could not be loaded later is refused before it gets into the file.
    bool readsBack (const Preset& rig)
    {
        juce::XmlElement scratch ("PRESETS");
        writePresetElement (scratch, rig);
        Preset check;
        auto* written = scratch.getChildByName ("PRESET");
        return written != nullptr && readPresetElement (*written, check);
    }

    std::unique_ptr<juce::XmlElement> newPresetElement (const Preset& rig)
    {
        juce::XmlElement holder ("HOLDER");
        writePresetElement (holder, rig);
        auto* element = holder.getChildByName ("PRESET");
        // Detached without being deleted; the returned pointer becomes its owner, and the holder's
        // destructor no longer touches it.
        holder.removeChildElement (element, false);
        return std::unique_ptr<juce::XmlElement> (element);
    }

    // Edits the parsed or new library in memory; an error text when it may not change.
    juce::String placePreset (juce::XmlElement& root, std::unique_ptr<juce::XmlElement> preset,
                              const juce::String& name, const juce::String& group)
    {
        int count = 0;
        juce::XmlElement* sameName = nullptr;

        for (auto* e : root.getChildWithTagNameIterator ("PRESET"))
        {
            ++count;

            // The first match wins. The stored name is trimmed for the comparison because the
            // given one already is.
            if (sameName == nullptr && e->getStringAttribute ("name").trim() == name)
                sameName = e;
        }

        if (sameName != nullptr)
        {
            // Tested before the limit, so a library with 1024 presets can still update one of
            // them. The old element is deleted by the replacement.
            root.replaceChildElement (sameName, preset.release());
        }
        else if (count >= LibraryWriter::maxPresets)
        {
            return "Your Tonmarr library is full (" + juce::String (LibraryWriter::maxPresets) + " presets).";
        }
        else
        {
            auto* after = lastChildNamed (root, "PRESET");

            if (after == nullptr)
                after = lastChildNamed (root, "GROUP");

            // With a group at 0 and presets at 1 and 2, the new preset goes in at 3, ahead of
            // whatever follows. Without presets it goes after the last group, and without groups
            // -1 appends it.
            const auto at = after != nullptr ? indexOfChild (root, after) + 1 : -1;
            root.insertChildElement (preset.release(), at);
        }

        if (group.isEmpty())
            return {};

        for (auto* g : root.getChildWithTagNameIterator ("GROUP"))
            if (g->getStringAttribute ("name").trim() == group)
                return {};

        auto* newGroup = new juce::XmlElement ("GROUP");
        newGroup->setAttribute ("name", group);
        auto* lastGroup = lastChildNamed (root, "GROUP");
        // Groups stay together: the new one follows the last, or becomes the first child when
        // there is none. The position is looked up after the preset went in, so it is current.
        root.insertChildElement (newGroup, lastGroup != nullptr ? indexOfChild (root, lastGroup) + 1 : 0);
        return {};
    }

    juce::String writeLocked (const Preset& rig)
    {
        const auto file = FxPaths::getPresetLibraryFile();
        std::unique_ptr<juce::XmlElement> root;

        if (file.existsAsFile())
        {
            // Checked apart from the read to give an oversized file its own message.
            if (file.getSize() > LibraryWriter::maxFileBytes)
                return "Your Tonmarr library is too large to update.";

            root = SafeXml::readFile (file, LibraryWriter::maxFileBytes, "PRESETS");

            // Stopping here matters: going on with a new root would overwrite the player's
            // presets.
            if (root == nullptr)
                return "Your Tonmarr library could not be read, so it was left unchanged.";

            // A missing version counts as 1, so versions 1 and 2 are accepted and 3 is refused.
            if (root->getIntAttribute ("version", 1) >= LibraryWriter::refusedVersion)
                return "Your Tonmarr library was saved by a newer Tonmarr. Update Tonmarr FX to save into it.";
        }
        else
        {
            if (! file.getParentDirectory().isDirectory())
                return "Tonmarr's profile folder was not found. Start Tonmarr once, then save again.";

            root = std::make_unique<juce::XmlElement> ("PRESETS");
            root->setAttribute ("version", 2);
            root->setAttribute ("ungroupedLabel", "Ungrouped");
        }

        if (auto error = placePreset (*root, newPresetElement (rig), rig.name, rig.group); error.isNotEmpty())
            return error;

        const auto text = root->toString();
        // Points into text, which must therefore live until the write is done. The size is in
        // bytes, not characters, and leaves out the final zero.
        const auto bytes = text.toUTF8();
        const auto size = (juce::int64) text.getNumBytesAsUTF8();

        // The same limit as for reading, so the next save can still open what this one writes.
        if (size > LibraryWriter::maxFileBytes)
            return "Your Tonmarr library would become too large.";

        if (SafeFile::write (file, bytes.getAddress(), (size_t) size).isNotEmpty())
            return "Could not write your Tonmarr library.";

        return {};
    }
}

juce::String saveRigToLibrary (const Preset& given)
{
    auto rig = given;
    rig.name = rig.name.trim();
    rig.group = rig.group.trim();

    if (rig.name.isEmpty())
        return "Give the preset a name.";

    if (! readsBack (rig))
        return "This rig cannot be saved (a plugin's settings are too large or damaged).";

    // Held from the read to the write. Otherwise a preset saved by the application in between
    // would be lost when this older copy is written back.
    UserLock lock (UserLock::presetLibrary);

    if (lock.enter (UserLock::presetLibraryTimeoutMs).isNotEmpty())
        return "Your Tonmarr library is busy. Try again in a moment.";

    const auto error = writeLocked (rig);
    lock.exit();
    return error;
}
