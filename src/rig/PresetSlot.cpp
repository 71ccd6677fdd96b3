/*
 * A scene's own bypass flag counts only when that scene has a non-empty stored state; otherwise
 * the slot's main values apply.
 */
#include "rig/PresetSlot.h"

bool PresetSlot::hasSceneEntry (int scene) const
{
    return scenesEnabled && scene >= 0 && scene < numScenes
        && ! sceneStates[(size_t) scene].isEmpty();
}

const juce::MemoryBlock& PresetSlot::getSceneState (int scene) const
{
    return hasSceneEntry (scene) ? sceneStates[(size_t) scene] : state;
}

bool PresetSlot::getSceneBypassed (int scene) const
{
    return hasSceneEntry (scene) ? sceneBypassed[(size_t) scene] : bypassed;
}
