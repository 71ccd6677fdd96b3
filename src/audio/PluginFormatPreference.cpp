/*
 * Drops a plug-in from a list when the same plug-in is also there in the preferred format, and
 * converts the preference to and from its stored text. A plug-in with one format stays, whichever
 * it is.
 */
#include "audio/PluginFormatPreference.h"
#include <algorithm>

juce::Array<juce::PluginDescription> filterByFormatPreference (const juce::Array<juce::PluginDescription>& list,
                                                               int preference)
{
    if (preference == 2)
        return list;

    const juce::String preferred = preference == 1 ? "AudioUnit" : "VST3";
    const juce::String other     = preference == 1 ? "VST3" : "AudioUnit";

    juce::Array<juce::PluginDescription> kept;

    for (auto& d : list)
    {
        if (d.pluginFormatName == other)
        {
            // The search covers the whole input, so order does not matter. With preference 0, an
            // AudioUnit "Amp" goes when a VST3 "amp" of the same maker and kind exists.
            const auto hasPreferredCopy = std::any_of (list.begin(), list.end(), [&] (const juce::PluginDescription& p)
            {
                return p.pluginFormatName == preferred
                    && p.name.equalsIgnoreCase (d.name)
                    && p.manufacturerName.equalsIgnoreCase (d.manufacturerName)
                    && p.isInstrument == d.isInstrument;
            });

            if (hasPreferredCopy)
                continue;
        }

        kept.add (d);
    }

    return kept;
}

int parseFormatPreference (const juce::String& text)
{
    if (text == "au")   return 1;
    if (text == "both") return 2;
    return 0;
}

juce::String formatPreferenceToString (int preference)
{
    if (preference == 1) return "au";
    if (preference == 2) return "both";
    return "vst3";
}

