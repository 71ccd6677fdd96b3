#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// Format preference of plugin_prefs.xml ("bothFormats"): which copy of a
// plug-in the menus show when it is installed in more than one format.
// 0 VST3, 1 Audio Unit, 2 both. Shared by the application and Tonmarr FX.
juce::Array<juce::PluginDescription> filterByFormatPreference (const juce::Array<juce::PluginDescription>& list,
                                                               int preference);
int parseFormatPreference (const juce::String& text);
juce::String formatPreferenceToString (int preference);
