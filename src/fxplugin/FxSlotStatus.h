#pragma once

#include "audio/PluginChain.h"
#include "rig/Preset.h"

// What the Tonmarr FX editor shows for one chain slot: its title, the
// plug-in's name, a short status with the sentence explaining it, and
// whether it is bypassed and loaded. Message thread.
struct FxSlotStatus
{
    juce::String title;         // the display name, else the plug-in's name
    juce::String pluginName;
    juce::String shortStatus;   // empty, "Crashed", "Disabled" or "Missing Plugin"
    juce::String message;       // the sentence explaining the short status
    bool bypassed = false;
    bool loaded = false;        // a live, not crashed plug-in

    // Of chain slot i, whose rig slot is guitar slot i (for a slot without a
    // live plug-in the rig's description names it). Empty for no such slot.
    static FxSlotStatus of (const PluginChain& chain, const Preset& rig, int i);
};
