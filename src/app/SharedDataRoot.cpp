/*
 * Chooses the folder afresh on each call from where a Profiles folder exists at that moment.
 */
#include "app/SharedDataRoot.h"
#include "platform/DataRoot.h"

juce::File getUserAppDataFolder()
{
    return DataRoot::configHome();
}

juce::File getUserDocumentsFolder()
{
    return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
}

juce::File getSharedDataRoot()
{
    const auto appData = DataRoot::get();
    const auto documents = getUserDocumentsFolder().getChildFile ("Tonmarr");

    // With Profiles in both places, or in neither, the application-data folder wins.
    if (! appData.getChildFile ("Profiles").isDirectory()
        && documents.getChildFile ("Profiles").isDirectory())
        return documents;

    return appData;
}
