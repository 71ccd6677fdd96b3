/*
 * Keeps two lists indexed by chain slot in step with the chain: an insertion, removal or move of a
 * slot has to be repeated here with the same index, or a slot is compared with another's baseline.
 */
#include "fxplugin/FxSlotTracking.h"

void FxSlotTracking::insert (int index, const juce::MemoryBlock& state)
{
    baseline.insert (index, state);
    sceneMarkers.insert (index, false);
}

void FxSlotTracking::remove (int index)
{
    // Checked apart, since rebuildMarkers sizes only the markers and the lists can differ in
    // length.
    if (juce::isPositiveAndBelow (index, baseline.size()))       baseline.remove (index);
    if (juce::isPositiveAndBelow (index, sceneMarkers.size()))   sceneMarkers.remove (index);
}

void FxSlotTracking::move (int from, int to)
{
    baseline.move (from, to);
    sceneMarkers.move (from, to);
}

void FxSlotTracking::clear()
{
    baseline.clear();
    sceneMarkers.clear();
}

void FxSlotTracking::rebuildMarkers (const Preset& rig, int numSlots)
{
    sceneMarkers.clear();

    for (int i = 0; i < numSlots; ++i)
    {
        bool differs = false;

        if (juce::isPositiveAndBelow (i, rig.guitarSlots.size()))
        {
            const auto& slot = rig.guitarSlots.getReference (i);

            // Pairs of scenes are compared until one differs; equal states with unequal bypass
            // count as different, a scene without data does not.
            for (int j = 0; j < Preset::numScenes && ! differs; ++j)
                for (int k = j + 1; k < Preset::numScenes && ! differs; ++k)
                {
                    const auto& a = slot.sceneStates[(size_t) j];
                    const auto& b = slot.sceneStates[(size_t) k];

                    differs = ! a.isEmpty() && ! b.isEmpty()
                           && (a != b || slot.sceneBypassed[(size_t) j] != slot.sceneBypassed[(size_t) k]);
                }
        }

        sceneMarkers.add (differs);
    }
}
