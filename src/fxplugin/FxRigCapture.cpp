/*
 * Works on a copy of the rig, so the caller's stays as it was, and overwrites each available slot
 * with what the chain reports. State and bypass are read once per slot, then go to the slot
 * itself, the current scene and the named scenes still empty, so that these agree.
 */
#include "fxplugin/FxRigCapture.h"

Preset FxRigCapture::capture (const Preset& rig, PluginChain& chain)
{
    auto p = rig;
    // Clamped because it indexes the per-scene arrays below; p.activeScene itself keeps its value.
    const auto current = juce::jlimit (0, Preset::numScenes - 1, p.activeScene);
    const auto names = normaliseSceneNames (rig.sceneNames);
    const auto n = juce::jmin (p.guitarSlots.size(), chain.getNumSlots());

    for (int i = 0; i < n; ++i)
    {
        if (chain.isSlotUnavailable (i))
            continue;

        auto& slot = p.guitarSlots.getReference (i);
        juce::MemoryBlock state;
        chain.getSlotState (i, state);

        if (chain.getInstance (i) != nullptr)
        {
            // JUCE stamps a live plug-in's description with the time of asking;
            // the rig keeps the time it was listed, so an unchanged rig is
            // saved as the same bytes.
            const auto listed = slot.description.lastInfoUpdateTime;
            chain.getSlotDescription (i, slot.description);
            slot.description.lastInfoUpdateTime = listed;
        }

        const auto bypassed = chain.isSlotBypassed (i);
        slot.state = state;
        slot.bypassed = bypassed;

        const auto hasCurrent = slot.scenesEnabled && ! slot.sceneStates[(size_t) current].isEmpty();

        if (hasCurrent || names[current].isNotEmpty())
        {
            slot.scenesEnabled = true;
            slot.sceneStates[(size_t) current] = state;
            slot.sceneBypassed[(size_t) current] = bypassed;
        }

        // With scenes 0 and 1 named, 0 active and scene 1 empty, the playing state goes to both;
        // another scene that has data is left alone.
        for (int k = 0; k < Preset::numScenes; ++k)
        {
            if (k == current || names[k].isEmpty() || ! slot.sceneStates[(size_t) k].isEmpty())
                continue;

            slot.scenesEnabled = true;
            slot.sceneStates[(size_t) k] = state;
            slot.sceneBypassed[(size_t) k] = bypassed;
        }
    }

    return p;
}
