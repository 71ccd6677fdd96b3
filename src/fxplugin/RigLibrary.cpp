/*
 * Parses the application's preset file into a Contents value and answers lookups from it by exact
 * name. reloadIfChanged() compares the file's snapshot with the stored one, lets read() build a
 * new Contents without holding the lock, then swaps it in under the lock. The queries find a
 * preset through indexOf(), whose index fits both the presets and the hashes array.
 */
#include "fxplugin/RigLibrary.h"
#include "fxplugin/FxPaths.h"
#include "fxplugin/ProcessWide.h"
#include "platform/SafeXml.h"

std::shared_ptr<RigLibrary> RigLibrary::getShared()
{
    return getProcessWide<RigLibrary>();
}

RigLibrary::RigLibrary() = default;

// Hashes the preset as written back to XML, not the text in the file, so spacing and line breaks
// there do not matter. A hash of 0 becomes 1, because getPresetHash() returns 0 for an unknown
// name.
juce::int64 RigLibrary::hashOf (const Preset& preset)
{
    juce::XmlElement holder ("H");
    writePresetElement (holder, preset);
    const auto text = holder.toString (juce::XmlElement::TextFormat().singleLine());
    const auto hash = text.hashCode64();
    return hash != 0 ? hash : 1;
}

RigLibrary::Contents RigLibrary::read (const juce::File& libraryFile, juce::int64 size)
{
    Contents c;

    if (size < 0)
    {
        c.error = "No rig library yet. Save a preset in Tonmarr first.";
        return c;
    }

    if (size > maxFileBytes)
    {
        c.error = "The rig library is too large to read.";
        return c;
    }

    // The limit is passed again because size was measured earlier and the file may have grown
    // since.
    const auto root = SafeXml::readFile (libraryFile, maxFileBytes, "PRESETS");

    if (root == nullptr)
    {
        c.error = "The rig library could not be read.";
        return c;
    }

    if (const auto label = root->getStringAttribute ("ungroupedLabel").trim(); label.isNotEmpty())
        c.ungroupedLabel = label;

    for (auto* group : root->getChildWithTagNameIterator ("GROUP"))
        if (const auto name = group->getStringAttribute ("name").trim(); name.isNotEmpty())
            c.groups.addIfNotAlreadyThere (name);

    // The count is tested first, so elements beyond maxPresets are not parsed; they add to
    // skipped, as do unreadable and nameless ones.
    for (auto* element : root->getChildWithTagNameIterator ("PRESET"))
    {
        Preset p;

        if (c.presets.size() < maxPresets && readPresetElement (*element, p) && p.name.isNotEmpty())
        {
            if (p.group.isNotEmpty())
                c.groups.addIfNotAlreadyThere (p.group);

            c.presets.add (std::move (p));
        }
        else
        {
            ++c.skipped;
        }
    }

    for (const auto& p : c.presets)
        c.hashes.add (hashOf (p));

    return c;
}

bool RigLibrary::reloadIfChanged (bool force)
{
    const auto libraryFile = FxPaths::getPresetLibraryFile();
    const auto now = PresetLibrary::snapshotOf (libraryFile);

    {
        const juce::ScopedLock sl (lock);

        if (! force && libraryFile == file && now == snapshot)
            return false;
    }

    // The snapshot was taken before this read, so a write in between makes the next call read
    // again. A failed read is stored too: the old presets go and the error text is set.
    auto fresh = read (libraryFile, now.size);

    const juce::ScopedLock sl (lock);
    file = libraryFile;
    snapshot = now;
    contents = std::move (fresh);
    return true;
}

// Takes no lock itself: the caller must hold it until it is done with the index.
int RigLibrary::indexOf (const juce::String& name) const
{
    for (int i = 0; i < contents.presets.size(); ++i)
        if (contents.presets.getReference (i).name == name)
            return i;

    return -1;
}

bool RigLibrary::contains (const juce::String& name) const
{
    const juce::ScopedLock sl (lock);
    return indexOf (name) >= 0;
}

bool RigLibrary::getPreset (const juce::String& name, Preset& out) const
{
    const juce::ScopedLock sl (lock);
    const auto i = indexOf (name);

    if (i < 0)
        return false;

    out = contents.presets.getReference (i);
    return true;
}

juce::int64 RigLibrary::getPresetHash (const juce::String& name) const
{
    const juce::ScopedLock sl (lock);
    const auto i = indexOf (name);
    return i >= 0 ? contents.hashes[i] : 0;
}

juce::Array<RigLibrary::Entry> RigLibrary::getPresetList() const
{
    const juce::ScopedLock sl (lock);
    juce::Array<Entry> list;

    for (const auto& p : contents.presets)
        list.add ({ p.name, p.group });

    return list;
}

juce::StringArray RigLibrary::getGroups() const          { const juce::ScopedLock sl (lock); return contents.groups; }
juce::String RigLibrary::getUngroupedLabel() const       { const juce::ScopedLock sl (lock); return contents.ungroupedLabel; }
int RigLibrary::getSkippedCount() const                  { const juce::ScopedLock sl (lock); return contents.skipped; }
juce::String RigLibrary::getErrorText() const            { const juce::ScopedLock sl (lock); return contents.error; }
juce::File RigLibrary::getLibraryFile() const            { const juce::ScopedLock sl (lock); return file; }
