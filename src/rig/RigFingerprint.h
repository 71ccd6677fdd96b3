#pragma once

#include "rig/SceneEngine.h"

class PluginChain;

// The rig fingerprint: one block holding what a saved rig is made of (the
// gains, the scene names, each slot's plug-in, scenes, bypass and values,
// the keys chain), compared with the saved one to tell an unsaved edit.
// Scene states are written as hashes, cached in their slot's record.
struct RigFingerprint
{
    // FNV-1a of a state block.
    static juce::uint64 hashState (const juce::MemoryBlock& state);
    // The hash of a scene's state, shared with the record's scenes of equal state.
    static juce::uint64 cachedStateHash (SceneEngine::LiveSlotScenes& record, int scene);
    // The fingerprint of the rig, leaving out the data (not who it is) of skipSlot.
    static juce::MemoryBlock make (SceneEngine& scenes, PluginChain& chain, int skipSlot,
                                   const SceneEngine::RigValues& values, PluginChain* keysChain);
};
