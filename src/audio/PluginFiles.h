#pragma once

#include <juce_core/juce_core.h>

// The plug-in files of a profile folder as both deliverables name and limit
// them: the scanned list (written by the application's scanner) and the
// player's plug-in preferences. Files above the limits are not read.
namespace PluginFiles
{
    constexpr const char* knownListFileName = "plugin_list.xml";
    constexpr const char* prefsFileName = "plugin_prefs.xml";
    constexpr juce::int64 maxKnownListBytes = 64 * 1024 * 1024;
    constexpr juce::int64 maxPrefsBytes = 4 * 1024 * 1024;
}
