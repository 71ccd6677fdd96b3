#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// The scanned plug-ins and the formats that create their instances.
class PluginManager
{
public:
    PluginManager()   { formatManager.addDefaultFormats(); }

    juce::AudioPluginFormatManager& getFormatManager()   { return formatManager; }
    juce::KnownPluginList& getKnownPluginList()          { return knownPlugins; }

    void reloadKnownPluginList()   { knownPlugins.clear(); }

private:
    juce::AudioPluginFormatManager formatManager;
    juce::KnownPluginList knownPlugins;

    JUCE_DECLARE_NON_COPYABLE (PluginManager)
};
