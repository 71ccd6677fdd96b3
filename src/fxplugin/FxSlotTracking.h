#pragma once

#include "rig/Preset.h"

// What Tonmarr FX remembers per chain slot beside the rig: the edit baseline
// (the state the slot had when the rig was loaded, saved or switched to a
// scene, to tell an edit) and the scene marker (the slot sounds different
// in at least two scenes). The processor keeps both lists in step with the
// chain's slots. Message thread.
struct FxSlotTracking
{
    juce::Array<juce::MemoryBlock> baseline;
    juce::Array<bool> sceneMarkers;

    void insert (int index, const juce::MemoryBlock& state);
    void remove (int index);
    void move (int from, int to);
    void clear();
    int size() const   { return juce::jmin (baseline.size(), sceneMarkers.size()); }

    // One marker per chain slot from the rig's scene data: slot i is marked
    // when two of its scenes both hold data that differs in state or bypass.
    void rebuildMarkers (const Preset& rig, int numSlots);
};
