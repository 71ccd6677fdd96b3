/*
 * Holds the plug-in list and the player's choices in memory and mirrors them to two XML files.
 * Construction loads the list, opens the scan settings, installs the scanner and then reads the
 * preferences. Later changes to the list arrive through changeListenerCallback, which saves it,
 * while the preference setters save by themselves. Choices are kept as identifier strings and
 * become descriptions by a lookup in the known list. Two flags set while loading stop a save from
 * replacing a file that could not be read, or, for the list, one that could not be copied aside
 * either.
 */
#include "audio/PluginManager.h"
#include "platform/SafeFile.h"
#include "platform/SafeXml.h"

namespace
{
    const char* const knownListFileName = PluginFiles::knownListFileName;
    const char* const prefsFileName = PluginFiles::prefsFileName;
    const char* const scanCrashFileName = "plugin_scan_crash.tmp";
    constexpr int maxRecents = 3;

    juce::String idOf (const juce::PluginDescription& d) { return d.createIdentifierString(); }

    void addIdsFrom (const juce::XmlElement* list, juce::StringArray& ids)
    {
        // A missing element leaves ids as they were. The comparison is case-sensitive, and a
        // repeated identifier keeps its first place.
        if (list != nullptr)
            for (auto* id : list->getChildWithTagNameIterator ("Id"))
                ids.addIfNotAlreadyThere (id->getAllSubText(), false);
    }

    juce::XmlElement* addIdList (juce::XmlElement& root, const char* name, const juce::StringArray& ids)
    {
        auto* list = root.createNewChildElement (name);

        for (auto& id : ids)
            list->createNewChildElement ("Id")->addTextElement (id);

        return list;
    }
}

//==============================================================================
PluginManager::PluginManager (const juce::File& profile, const juce::File& root,
                              PluginScanner::Options scannerOptions)
    : profileFolder (profile), dataRoot (root)
{
    // openScanSettings walks the registered formats, so they must be added first.
    formatManager.addDefaultFormats();
    loadKnownPluginList();
    openScanSettings();
    // Listening starts after the first load, so reading the file does not itself cause it to be
    // written again.
    knownList.addChangeListener (this);
    knownList.setCustomScanner (std::make_unique<PluginScanner> (std::move (scannerOptions)));
    loadPrefs();
}

PluginManager::~PluginManager()
{
    // The listener goes first so that no change message reaches an object being destroyed; the
    // explicit save then covers a change whose message was still waiting.
    knownList.removeChangeListener (this);
    saveKnownPluginList();
}

juce::File PluginManager::getPrefsFile() const     { return profileFolder.getChildFile (prefsFileName); }
juce::File PluginManager::getKnownListFile() const { return profileFolder.getChildFile (knownListFileName); }
juce::File PluginManager::getScanCrashFile() const { return dataRoot.getChildFile (scanCrashFileName); }

void PluginManager::openScanSettings()
{
    juce::PropertiesFile::Options o;
    o.applicationName = "plugin_scan";
    o.filenameSuffix = ".settings";
    o.folderName = "Strumhall";
    o.osxLibrarySubFolder = "Application Support";

    // JUCE would put it in a folder of the home directory on Linux; it belongs
    // in the configuration folder beside the data root.
    const auto file = dataRoot.getSiblingFile (o.folderName).getChildFile (o.applicationName + o.filenameSuffix);
    scanSettings = std::make_unique<juce::PropertiesFile> (file, o);

    for (auto* format : formatManager.getFormats())
    {
        if (format->getName() != "VST3")
            continue;

        const auto key = "lastPluginScanPath_" + format->getName();

        // A stored search path is extended with the format's default folders; where none is
        // stored, nothing is written.
        if (! scanSettings->containsKey (key))
            continue;

        const auto before = scanSettings->getValue (key);
        juce::FileSearchPath path (before);
        const auto defaults = format->getDefaultLocationsToSearch();

        // A stored "/a" with the defaults "/a" and "/b" becomes "/a;/b". Folders already in the
        // path stay, and the settings are saved only if the text has changed.
        for (int i = 0; i < defaults.getNumPaths(); ++i)
            path.addIfNotAlreadyThere (defaults[i]);

        if (path.toString() != before)
        {
            scanSettings->setValue (key, path.toString());
            scanSettings->saveIfNeeded();
        }
    }
}

//==============================================================================
void PluginManager::loadKnownPluginList()
{
    const auto file = getKnownListFile();
    // Each load starts out writable, so a missing file can be created later;
    // setAsideUnreadableList may take the permission away.
    knownListWritable = true;

    if (! file.existsAsFile())
        return;

    if (auto xml = SafeXml::readFile (file, maxKnownListBytes))
        knownList.recreateFromXml (*xml);
    else
        setAsideUnreadableList();
}

void PluginManager::setAsideUnreadableList()
{
    // Every unreadable list is kept: the first as "<name>_unreadable.xml",
    // later ones with the time they were found, so none replaces another.
    const auto file = getKnownListFile();
    auto copy = file.getSiblingFile (file.getFileNameWithoutExtension() + "_unreadable.xml");

    if (copy.exists())
    {
        // Two copies made within the same second share a stamp; getNonexistentSibling then finds a
        // free name.
        const auto stamp = juce::Time::getCurrentTime().formatted ("%Y%m%d-%H%M%S");
        copy = file.getSiblingFile (file.getFileNameWithoutExtension() + "_unreadable_" + stamp + ".xml")
                   .getNonexistentSibling();
    }

    // Without a copy the file is the only record of the list: keep it as it is.
    knownListWritable = file.copyFileTo (copy);

    if (! knownListWritable)
        juce::Logger::writeToLog ("Could not keep a copy of the unreadable " + file.getFullPathName()
                                  + "; it is left as it is");
}

juce::String PluginManager::saveKnownPluginList()
{
    if (! knownListWritable)
        return "The plugin list " + getKnownListFile().getFullPathName() + " is kept as it is";

    auto xml = knownList.createXml();

    if (xml == nullptr)
        return "The plugin list could not be written";

    return SafeFile::writeText (getKnownListFile(), xml->toString());
}

void PluginManager::reloadKnownPluginList()
{
    // Change messages are delivered later by the message loop, so the save they cause sees the
    // reloaded list and not the emptied one.
    knownList.clear();
    loadKnownPluginList();
}

void PluginManager::changeListenerCallback (juce::ChangeBroadcaster*)
{
    saveKnownPluginList();
}

//==============================================================================
void PluginManager::loadPrefs()
{
    // Everything returns to its default first, so an absent file or element leaves no value from
    // an earlier load behind.
    favourites.clear();
    recents.clear();
    disabled.clear();
    smoothSceneChanges.clear();
    formatPreference = 0;

    const auto file = getPrefsFile();

    if (! file.existsAsFile())
    {
        prefsWritable = true;
        return;
    }

    auto xml = SafeXml::readFile (file, maxPrefsBytes, "PluginPrefs");
    // A file that exists but cannot be read turns saving off until a later load finds it readable
    // or gone. Until then changed choices last only in memory.
    prefsWritable = xml != nullptr;

    if (! prefsWritable)
        return;

    formatPreference = parseFormatPreference (xml->getStringAttribute ("bothFormats"));
    addIdsFrom (xml->getChildByName ("Favorites"), favourites);
    addIdsFrom (xml->getChildByName ("Recents"), recents);
    addIdsFrom (xml->getChildByName ("Disabled"), disabled);

    // An Id without an "on" attribute counts as on, and one without text is ignored.
    if (auto* smooth = xml->getChildByName ("SmoothSceneChanges"))
        for (auto* id : smooth->getChildWithTagNameIterator ("Id"))
            if (const auto text = id->getAllSubText(); text.isNotEmpty())
                smoothSceneChanges[text] = id->getBoolAttribute ("on", true);

    // Five stored ids are cut to the first three; with two, the range is clipped and nothing is
    // removed.
    recents.removeRange (maxRecents, recents.size());
}

juce::String PluginManager::savePrefs()
{
    if (! prefsWritable)
        return {};

    juce::XmlElement root ("PluginPrefs");

    // The default 0 is left out, since parseFormatPreference returns 0 for a missing attribute.
    if (formatPreference != 0)
        root.setAttribute ("bothFormats", formatPreferenceToString (formatPreference));

    addIdList (root, "Favorites", favourites);
    addIdList (root, "Recents", recents);
    addIdList (root, "Disabled", disabled);

    auto* smooth = root.createNewChildElement ("SmoothSceneChanges");

    for (auto& [id, on] : smoothSceneChanges)
    {
        auto* e = smooth->createNewChildElement ("Id");
        // Off is written as well as on, because an entry may override a default of on.
        e->setAttribute ("on", on ? "1" : "0");
        e->addTextElement (id);
    }

    return SafeFile::writeText (getPrefsFile(), root.toString());
}

//==============================================================================
juce::Array<juce::PluginDescription> PluginManager::getDescriptionsForIds (const juce::StringArray& ids) const
{
    const auto types = knownList.getTypes();
    juce::Array<juce::PluginDescription> found;

    // The result follows the order of ids, so recents stay newest first. An id with no match in
    // the known list is skipped here but remains stored, and the break takes one description per
    // id.
    for (auto& id : ids)
    {
        for (auto& d : types)
        {
            if (idOf (d) == id)
            {
                found.add (d);
                break;
            }
        }
    }

    return found;
}

juce::Array<juce::PluginDescription> PluginManager::getFavourites() const { return getDescriptionsForIds (favourites); }
juce::Array<juce::PluginDescription> PluginManager::getRecents() const    { return getDescriptionsForIds (recents); }

bool PluginManager::isFavourite (const juce::PluginDescription& d) const { return favourites.contains (idOf (d)); }
bool PluginManager::isDisabled (const juce::PluginDescription& d) const  { return disabled.contains (idOf (d)); }

void PluginManager::toggleFavourite (const juce::PluginDescription& d)
{
    const auto id = idOf (d);

    if (favourites.contains (id))
        favourites.removeString (id);
    else
        favourites.add (id);

    savePrefs();
}

void PluginManager::addRecent (const juce::PluginDescription& d)
{
    const auto id = idOf (d);
    // Removing before inserting moves a repeated plug-in to the front: with A, B, C stored, using
    // C gives C, A, B, and then a new D gives D, C, A.
    recents.removeString (id);
    recents.insert (0, id);
    recents.removeRange (maxRecents, recents.size());
    savePrefs();
}

void PluginManager::setDisabled (const juce::PluginDescription& d, bool shouldBeDisabled)
{
    const auto id = idOf (d);

    // An unchanged state returns before the file is written, and the same id is not added twice.
    if (disabled.contains (id) == shouldBeDisabled)
        return;

    if (shouldBeDisabled)
        disabled.add (id);
    else
        disabled.removeString (id);

    savePrefs();
}

bool PluginManager::defaultSmoothSceneChanges (const juce::PluginDescription& d)
{
    return d.manufacturerName.containsIgnoreCase ("Bogren");
}

bool PluginManager::getSmoothSceneChanges (const juce::PluginDescription& d) const
{
    const auto it = smoothSceneChanges.find (idOf (d));
    // An explicit choice wins; without one the maker's name decides.
    return it != smoothSceneChanges.end() ? it->second : defaultSmoothSceneChanges (d);
}

void PluginManager::setSmoothSceneChanges (const juce::PluginDescription& d, bool on)
{
    if (on == getSmoothSceneChanges (d))
        return;

    // A choice equal to the default is erased rather than stored. For a plug-in that defaults to
    // off, turning it on adds an entry and turning it off again removes it.
    if (on == defaultSmoothSceneChanges (d))
        smoothSceneChanges.erase (idOf (d));
    else
        smoothSceneChanges[idOf (d)] = on;

    savePrefs();
}

juce::Array<juce::PluginDescription> PluginManager::filterByFormatPreference (const juce::Array<juce::PluginDescription>& list) const
{
    return ::filterByFormatPreference (list, formatPreference);
}

//==============================================================================
juce::StringArray PluginManager::consumeScanCrashFile()
{
    const auto file = getScanCrashFile();

    // An oversized file is not read and stays in place.
    if (! file.existsAsFile() || file.getSize() > maxPrefsBytes)
        return {};

    juce::StringArray names;
    names.addLines (file.loadFileAsString());
    names.trim();
    names.removeEmptyStrings();

    if (names.isEmpty())
        return {};

    for (auto& name : names)
        knownList.addToBlacklist (name);

    // The blacklist is saved before the crash file is emptied, so a stop between the two steps
    // leaves the names to be read again next time.
    saveKnownPluginList();
    SafeFile::writeText (file, {});
    return names;
}
