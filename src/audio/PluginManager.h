#pragma once

#include "audio/PluginFiles.h"
#include "audio/PluginFormatPreference.h"
#include "audio/PluginScanner.h"
#include <juce_audio_processors/juce_audio_processors.h>
#include <map>


// Knows the installed plug-ins and what the player thinks of them: the known
// list (plugin_list.xml), the scan settings, and the preferences of
// plugin_prefs.xml (favourites, recents, disabled plug-ins, smooth scene
// changes and the format preference). Message thread only.
class PluginManager : private juce::ChangeListener
{
public:
    // profileFolder holds the two XML files; dataRoot the scanner's crash
    // file. The scan settings live beside the data root in "Strumhall".
    PluginManager (const juce::File& profileFolder, const juce::File& dataRoot,
                   PluginScanner::Options scannerOptions = {});
    ~PluginManager() override;

    juce::AudioPluginFormatManager& getFormatManager() noexcept { return formatManager; }
    juce::KnownPluginList& getKnownPluginList() noexcept        { return knownList; }
    juce::PropertiesFile& getScanSettings() noexcept            { return *scanSettings; }
    juce::File getPrefsFile() const;
    juce::File getKnownListFile() const;
    juce::File getScanCrashFile() const;

    void loadKnownPluginList();
    // Error text, empty on success.
    juce::String saveKnownPluginList();
    void reloadKnownPluginList();

    void loadPrefs();
    // Error text, empty on success (also when the file is kept untouched).
    juce::String savePrefs();
    bool arePrefsWritable() const noexcept { return prefsWritable; }

    juce::Array<juce::PluginDescription> getFavourites() const;
    juce::Array<juce::PluginDescription> getRecents() const;
    juce::Array<juce::PluginDescription> getDescriptionsForIds (const juce::StringArray& ids) const;

    bool isFavourite (const juce::PluginDescription&) const;
    void toggleFavourite (const juce::PluginDescription&);
    void addRecent (const juce::PluginDescription&);
    bool isDisabled (const juce::PluginDescription&) const;
    void setDisabled (const juce::PluginDescription&, bool disabled);
    bool getSmoothSceneChanges (const juce::PluginDescription&) const;
    void setSmoothSceneChanges (const juce::PluginDescription&, bool on);

    int getFormatPreference() const noexcept { return formatPreference; }
    juce::Array<juce::PluginDescription> filterByFormatPreference (const juce::Array<juce::PluginDescription>& list) const;

    // Plug-ins that took the application down while scanned inside it last
    // time: they go on the blacklist and are named once.
    juce::StringArray consumeScanCrashFile();

    static constexpr juce::int64 maxPrefsBytes = PluginFiles::maxPrefsBytes;
    static constexpr juce::int64 maxKnownListBytes = PluginFiles::maxKnownListBytes;

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void openScanSettings();
    void setAsideUnreadableList();
    static bool defaultSmoothSceneChanges (const juce::PluginDescription&);

    juce::File profileFolder, dataRoot;

    juce::AudioPluginFormatManager formatManager;
    juce::KnownPluginList knownList;
    std::unique_ptr<juce::PropertiesFile> scanSettings;
    juce::StringArray favourites, recents, disabled;
    std::map<juce::String, bool> smoothSceneChanges;
    int formatPreference = 0;
    bool prefsWritable = true;
    bool knownListWritable = true;

    JUCE_DECLARE_WEAK_REFERENCEABLE (PluginManager)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginManager)
};
