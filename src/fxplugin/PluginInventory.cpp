/*
 * Mirrors the application's plug-in list and preferences in memory and answers questions about
 * them under one lock. refresh compares each file's path and snapshot with the last ones and
 * parses again only what changed; until it has run, the list is empty. The queries then work on
 * that copy: resolve finds a moved plug-in, findKnown looks up a scanned one, and
 * getAvailableEffects filters and sorts the list for display.
 */
#include "fxplugin/PluginInventory.h"
#include "audio/PluginChain.h"
#include "audio/PluginFiles.h"
#include "audio/PluginFormatPreference.h"
#include "fxplugin/FxPaths.h"
#include "fxplugin/ProcessWide.h"
#include "platform/SafeXml.h"

#include <algorithm>

std::shared_ptr<PluginInventory> PluginInventory::getShared()
{
    return getProcessWide<PluginInventory>();
}

PluginInventory::PluginInventory() = default;

void PluginInventory::refresh()
{
    const auto newListFile = FxPaths::getPluginListFile();
    const auto newPrefsFile = FxPaths::getPluginPrefsFile();
    // Taken before the files are read. A file that changes after this point will differ from the
    // stored snapshot and be read again next time; the other order could miss the change.
    const auto newListSnapshot = PresetLibrary::snapshotOf (newListFile);
    const auto newPrefsSnapshot = PresetLibrary::snapshotOf (newPrefsFile);

    const juce::ScopedLock sl (lock);

    if (newListFile != listFile || newListSnapshot != listSnapshot)
    {
        listFile = newListFile;
        listSnapshot = newListSnapshot;
        // Emptied before the read, so an unreadable file leaves no plug-ins instead of outdated
        // ones. Its snapshot is already stored, so it is not tried again until it changes.
        knownPlugins.clear();

        if (auto xml = SafeXml::readFile (listFile, PluginFiles::maxKnownListBytes))
        {
            juce::KnownPluginList list;
            list.recreateFromXml (*xml);
            knownPlugins = list.getTypes();
        }
    }

    if (newPrefsFile != prefsFile || newPrefsSnapshot != prefsSnapshot)
    {
        prefsFile = newPrefsFile;
        prefsSnapshot = newPrefsSnapshot;
        // Both settings return to their defaults first, so an entry that has gone from the file
        // does not linger.
        disabledIds.clear();
        formatPreference = 0;

        if (auto xml = SafeXml::readFile (prefsFile, PluginFiles::maxPrefsBytes, "PluginPrefs"); xml != nullptr)
        {
            formatPreference = parseFormatPreference (xml->getStringAttribute ("bothFormats"));

            if (auto* disabled = xml->getChildByName ("Disabled"))
                for (auto* id : disabled->getChildWithTagNameIterator ("Id"))
                    disabledIds.addIfNotAlreadyThere (id->getAllSubText());
        }
    }
}

// Returns a copy, which the caller can walk through without the lock while refresh replaces the
// list.
juce::Array<juce::PluginDescription> PluginInventory::getKnownPlugins() const
{
    const juce::ScopedLock sl (lock);
    return knownPlugins;
}

int PluginInventory::getKnownPluginCount() const
{
    const juce::ScopedLock sl (lock);
    return knownPlugins.size();
}

int PluginInventory::getFormatPreference() const
{
    const juce::ScopedLock sl (lock);
    return formatPreference;
}

bool PluginInventory::isDisabled (const juce::PluginDescription& description) const
{
    const auto id = description.createIdentifierString();
    const juce::ScopedLock sl (lock);
    return disabledIds.contains (id);
}

juce::PluginDescription PluginInventory::resolve (const juce::PluginDescription& saved) const
{
    const auto& path = saved.fileOrIdentifier;

    // Just a path that starts with a slash and whose file is gone is looked up. The extra test is
    // needed because JUCE also counts a path starting with a tilde as absolute.
    if (! juce::File::isAbsolutePath (path) || ! path.startsWithChar ('/') || juce::File (path).exists())
        return saved;

    const juce::ScopedLock sl (lock);

    for (const auto& k : knownPlugins)
    {
        // Zero stands for no id and must not match, or two plug-ins that both lack one would seem
        // the same. With uniqueId 0 and deprecatedUid 1234, only the second pair can decide.
        const bool sameId = (saved.uniqueId != 0 && saved.uniqueId == k.uniqueId)
                         || (saved.deprecatedUid != 0 && saved.deprecatedUid == k.deprecatedUid);

        // An id alone is not enough: format and name must agree too, and the candidate's file must
        // exist, or one dead path would replace another. The first such entry is taken.
        if (k.pluginFormatName == saved.pluginFormatName && sameId && k.name.equalsIgnoreCase (saved.name)
            && juce::File::isAbsolutePath (k.fileOrIdentifier) && juce::File (k.fileOrIdentifier).exists())
            return k;
    }

    return saved;
}

bool PluginInventory::findKnown (const juce::PluginDescription& wanted, juce::PluginDescription& known) const
{
    const juce::ScopedLock sl (lock);
    return PluginChain::findScanned (knownPlugins, wanted, known);
}

juce::Array<juce::PluginDescription> PluginInventory::getAvailableEffects (juce::AudioPluginFormatManager& formats,
                                                                          const std::function<bool (const juce::PluginDescription&)>& refused) const
{
    juce::Array<juce::PluginDescription> kept;

    // Loops over a copy, so the refused callback runs without the lock; isDisabled takes it
    // briefly for each entry.
    for (const auto& d : getKnownPlugins())
    {
        if (d.isInstrument || isDisabled (d) || refused (d))
            continue;

        bool loadable = false;

        // A plug-in counts as loadable when the manager has a format of the same name.
        for (auto* format : formats.getFormats())
            loadable = loadable || format->getName() == d.pluginFormatName;

        if (loadable)
            kept.add (d);
    }

    // Applied after the checks above, so a disabled or unloadable entry has no influence on which
    // format is chosen.
    auto list = filterByFormatPreference (kept, getFormatPreference());

    // Sorts by maker, then by name, both ignoring case, so two spellings of one maker form a
    // single group. Entries equal in both keep the order of the list.
    std::stable_sort (list.begin(), list.end(), [] (const juce::PluginDescription& a, const juce::PluginDescription& b)
    {
        if (const auto c = a.manufacturerName.compareIgnoreCase (b.manufacturerName); c != 0)
            return c < 0;

        return a.name.compareIgnoreCase (b.name) < 0;
    });

    return list;
}
