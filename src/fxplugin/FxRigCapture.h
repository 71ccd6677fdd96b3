#pragma once

#include "audio/PluginChain.h"
#include "rig/Preset.h"

// The rig as Tonmarr FX plays it now, for the project state and the library:
// the stored rig with every live slot's current state, description and
// bypass taken from the chain (guitar slot i is chain slot i). The playing
// state also becomes the active scene's data when the slot has scene data
// or that scene is named, and fills every named scene that has none yet.
// Placeholders keep what the rig holds. Message thread.
class FxRigCapture
{
public:
    static Preset capture (const Preset& rig, PluginChain& chain);

private:
    FxRigCapture() = delete;
};
