/*
 * Gathers the display texts of one slot from the chain, with the rig's description as the fallback
 * for the name; an index outside the chain gives the defaults.
 */
#include "fxplugin/FxSlotStatus.h"

FxSlotStatus FxSlotStatus::of (const PluginChain& chain, const Preset& rig, int i)
{
    FxSlotStatus s;

    if (! juce::isPositiveAndBelow (i, chain.getNumSlots()))
        return s;

    juce::PluginDescription d;

    if (! chain.getSlotDescription (i, d) && juce::isPositiveAndBelow (i, rig.guitarSlots.size()))
        d = rig.guitarSlots.getReference (i).description;

    s.pluginName = d.name;
    const auto displayName = chain.getSlotDisplayName (i);
    s.title = displayName.isNotEmpty() ? displayName : s.pluginName;
    s.bypassed = chain.isSlotBypassed (i);

    // The order matters: a disabled plug-in is also unavailable, so the test for the exact word
    // has to come before the general one, and a crash goes before both. Only the last branch can
    // set loaded.
    if (chain.isSlotCrashed (i))
    {
        s.shortStatus = "Crashed";
        s.message = s.pluginName + " stopped working and was switched off. Remove Tonmarr FX and add it again to reload it.";
    }
    else if (chain.isSlotUnavailable (i) && chain.getSlotStatus (i) == "Disabled")
    {
        s.shortStatus = "Disabled";
        s.message = s.pluginName + " is disabled in Tonmarr (Settings > Plugins).";
    }
    else if (chain.isSlotUnavailable (i))
    {
        s.shortStatus = "Missing Plugin";
        s.message = s.pluginName + ": " + chain.getSlotStatus (i) + ". Its settings are kept and return when the plugin is available.";
    }
    else
    {
        s.loaded = chain.getInstance (i) != nullptr;
    }

    return s;
}
