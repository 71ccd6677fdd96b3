#include "app/SharedDataRoot.h"

#include <cstdlib>

juce::File getUserAppDataFolder()
{
    // JUCE reads XDG_CONFIG_HOME only from user-dirs.dirs, never from the environment.
    if (const char* configHome = std::getenv ("XDG_CONFIG_HOME"))
    {
        const auto path = juce::String::fromUTF8 (configHome);
        if (juce::File::isAbsolutePath (path))
            return juce::File (path);
    }

    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);
}

juce::File getUserDocumentsFolder()
{
    return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
}

juce::File getSharedDataRoot()
{
    const auto appData = getUserAppDataFolder().getChildFile ("Tonmarr");
    const auto documents = getUserDocumentsFolder().getChildFile ("Tonmarr");

    if (! appData.getChildFile ("Profiles").isDirectory()
        && documents.getChildFile ("Profiles").isDirectory())
        return documents;

    return appData;
}
