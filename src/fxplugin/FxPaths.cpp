/*
 * Builds paths below the shared data root and reads two small marker files, one for the active
 * profile and one for the application's location. The marker text is checked before it is used as
 * a path, with the Default profile or an empty file as the fallback.
 */
#include "fxplugin/FxPaths.h"
#include "app/SharedDataRoot.h"
#include "audio/PluginFiles.h"
#include "platform/ChildPath.h"
#include "platform/SafeFile.h"

#include <sys/stat.h>
#include <unistd.h>

namespace
{
    // The marker files hold one line; anything longer is not ours.
    constexpr size_t maxMarkerBytes = 4096;

    juce::File profilesFolder()
    {
        return getSharedDataRoot().getChildFile ("Profiles");
    }

    bool isExecutableRegularFile (const juce::File& file)
    {
        struct stat info {};
        const auto path = file.getFullPathName();

        // The regular-file test is needed because directories usually carry the execute bit as
        // well. stat follows symbolic links, so a link to an executable passes.
        return ::stat (path.toRawUTF8(), &info) == 0
            && S_ISREG (info.st_mode)
            && ::access (path.toRawUTF8(), X_OK) == 0;
    }
}

namespace FxPaths
{
juce::File getLogFolder()   { return getSharedDataRoot().getChildFile ("Logs"); }
juce::File getLogFile()     { return getLogFolder().getChildFile ("tonmarrfx.log"); }

bool isUsableProfileName (const juce::String& name)
{
    // JUCE strips characters a file name cannot hold, so a name that comes back changed is
    // refused: "a/b" becomes "ab".
    return juce::File::createLegalFileName (name) == name
        && ChildPath::checkName (name).isEmpty();
}

juce::File getActiveProfileFolder()
{
    const auto profiles = profilesFolder();
    const auto name = SafeFile::readMarker (getSharedDataRoot().getChildFile ("active_profile.txt"), maxMarkerBytes);

    if (isUsableProfileName (name))
        if (const auto folder = ChildPath::make (profiles, name); folder.isDirectory())
            return folder;

    return profiles.getChildFile ("Default");
}

juce::File getPresetLibraryFile()   { return getActiveProfileFolder().getChildFile ("presets.xml"); }
juce::File getPluginListFile()      { return getActiveProfileFolder().getChildFile (PluginFiles::knownListFileName); }
juce::File getPluginPrefsFile()     { return getActiveProfileFolder().getChildFile (PluginFiles::prefsFileName); }

bool isApplicationFileName (const juce::String& fileName)
{
    return fileName == "Tonmarr" || fileName == "tonmarr";
}

juce::File findApplicationExecutable()
{
    const auto text = SafeFile::readMarker (getSharedDataRoot().getChildFile ("app_location.txt"), maxMarkerBytes);

    // JUCE also takes a path starting with "~" as absolute, hence the second test. Both come
    // before the juce::File is made, which expects an absolute path.
    if (! juce::File::isAbsolutePath (text) || ! text.startsWithChar ('/'))
        return {};

    const juce::File file (text);

    if (! isApplicationFileName (file.getFileName()) || ! isExecutableRegularFile (file))
        return {};

    return file;
}
}
