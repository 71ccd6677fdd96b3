#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// The error a chain gives for a plug-in that is not in the scanned list.
inline constexpr const char* pluginNotInListError = "Plugin is not in the scanned plugin list";

// Short status and player's sentence for a plug-in that did not load.
juce::String getUnavailableStatus (const juce::PluginDescription& description, const juce::String& error);
juce::String describeUnavailablePlugin (const juce::PluginDescription& description,
                                        const juce::String& status, const juce::String& error);
