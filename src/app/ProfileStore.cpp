#include "app/ProfileStore.h"
#include "app/Diagnostics.h"
#include "platform/SafeFile.h"

#include <atomic>

namespace
{
    constexpr juce::int64 storageFileLimit = 1024 * 1024;

    std::atomic<bool> profilesEnsured { false };

    bool isReservedDeviceName (const juce::String& stem)
    {
        const auto upper = stem.trim().toUpperCase();

        for (auto* reserved : { "CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$" })
            if (upper == reserved)
                return true;

        return upper.length() == 4
            && (upper.startsWith ("COM") || upper.startsWith ("LPT"))
            && upper[3] >= '1' && upper[3] <= '9';
    }
}

namespace ProfileStore
{
juce::File getDocumentsFolder()
{
    return getUserDocumentsFolder();
}

juce::File getDefaultMediaFolder()
{
    const auto folder = getDocumentsFolder().getChildFile ("Tonmarr");
    folder.createDirectory();
    return folder;
}

juce::File resolveDataRoot()
{
    const auto appData = DataRoot::get();
    const auto documents = getDefaultMediaFolder();

    if (documents.getChildFile ("Profiles").isDirectory()
        && ! appData.getChildFile ("Profiles").isDirectory())
    {
        juce::String error;
        if (! moveProfilesToAppData (documents, appData, error))
            return documents;   // the next start tries again
    }

    return appData;
}

juce::File getDataRoot()
{
    static const juce::File root = resolveDataRoot();
    root.createDirectory();
    return root;
}

juce::File getProfilesFolder()
{
    const auto folder = getDataRoot().getChildFile ("Profiles");
    folder.createDirectory();
    return folder;
}

juce::File getProfileFolder (const juce::String& profileName)
{
    const auto profiles = getProfilesFolder();
    return isValidProfileName (profileName) ? profiles.getChildFile (profileName) : juce::File();
}

bool isSafeFileName (const juce::String& name)
{
    if (name.isEmpty() || name == "." || name == ".."
        || name.endsWithChar ('.') || name.endsWithChar (' '))
        return false;

    for (auto c : name)
        if (c < 32 || c == 127)
            return false;

    return ! isReservedDeviceName (name.upToFirstOccurrenceOf (".", false, false));
}

bool isValidProfileName (const juce::String& name)
{
    return name == name.trim()
        && name.length() <= 128
        && ! name.containsAnyOf ("\"#@,;:<>*^|?\\/")
        && isSafeFileName (name);
}

juce::String getActiveProfileName()
{
    ensureProfiles();

    const auto name = SafeFile::readMarker (getDataRoot().getChildFile ("active_profile.txt"));

    if (isValidProfileName (name) && getProfilesFolder().getChildFile (name).isDirectory())
        return name;

    return "Default";
}

void setActiveProfileName (const juce::String& profileName)
{
    if (SafeFile::writeMarker (getDataRoot().getChildFile ("active_profile.txt"), profileName).isNotEmpty())
        Diagnostics::log ("Could not save the active profile name.");
}

juce::File getActiveProfileFolder()
{
    ensureProfiles();

    const auto folder = getProfileFolder (getActiveProfileName());
    folder.createDirectory();
    return folder;
}

juce::File getMediaFolder()
{
    if (isDemoProfile())
    {
        const auto media = getActiveProfileFolder().getChildFile ("Media");
        media.createDirectory();
        return media;
    }

    const auto configured = readConfiguredMediaFolder();
    if (configured != juce::File())
        return configured;

    return getDefaultMediaFolder();
}

void ensureProfiles()
{
    if (profilesEnsured.exchange (true))
        return;

    // The first run: the profiles folder with its Default profile and the
    // Backups folder beside the media.
    getProfilesFolder().getChildFile ("Default").createDirectory();
    getDefaultMediaFolder().getChildFile ("Backups").createDirectory();
}

bool moveProfilesToAppData (const juce::File& from, const juce::File& to, juce::String& error)
{
    // Moving an older data root is not available yet: keep using it where it is.
    juce::ignoreUnused (from, to);
    error = "Moving the profiles is not available in this version.";
    return false;
}

bool migrateActiveProfileToDefault (juce::String& error)
{
    error.clear();
    ensureProfiles();
    return getActiveProfileName() == "Default";
}

bool runAutomaticBackup (juce::String& error, bool force)
{
    // Backups are not made by this version: there is nothing to report.
    juce::ignoreUnused (force);
    error.clear();
    return true;
}

}

juce::File readConfiguredMediaFolder()
{
    const auto storage = ProfileStore::getDataRoot().getChildFile ("storage.xml");
    if (! storage.existsAsFile() || storage.getSize() > storageFileLimit)
        return {};

    const auto xml = juce::parseXML (storage);
    if (xml == nullptr)
        return {};

    const auto path = xml->getStringAttribute ("mediaFolder").trim();
    if (! juce::File::isAbsolutePath (path))
        return {};

    // Media deletions act inside this folder: never the file-system root or the data root.
    const juce::File folder (path);
    if (folder == juce::File ("/") || folder == ProfileStore::getDataRoot())
        return {};

    return folder;
}

bool isMediaFolderMissing()
{
    if (isDemoProfile())
        return false;

    const auto configured = readConfiguredMediaFolder();
    return configured != juce::File() && ! configured.isDirectory();
}

bool isDemoProfile()
{
    return ProfileStore::getActiveProfileFolder().getChildFile ("demo_profile.xml").existsAsFile();
}

void recordAppLocation (const juce::File& executable)
{
    if (! executable.existsAsFile())
        return;

    const auto root = getSharedDataRoot();
    const auto record = root.getChildFile ("app_location.txt");

    if (SafeFile::readMarker (record) == executable.getFullPathName())
        return;

    root.createDirectory();
    if (SafeFile::writeMarker (record, executable.getFullPathName()).isNotEmpty())
        Diagnostics::log ("Could not record the Tonmarr location for Tonmarr FX.");
}
