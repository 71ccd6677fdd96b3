#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <array>

// One slot of a saved rig: which plug-in, its state and flags, and its
// settings per scene (guitar slots only).
struct PresetSlot
{
    static constexpr int numScenes = 4;

    juce::PluginDescription description;
    juce::String displayName;
    juce::String icon;
    juce::MemoryBlock state;
    bool bypassed = false;
    bool midiRouted = false;
    bool scenesEnabled = false;
    std::array<juce::MemoryBlock, numScenes> sceneStates;
    std::array<bool, numScenes> sceneBypassed {};

    // The state the slot plays in a scene: the scene's own when the slot keeps
    // per-scene settings and that scene has a stored state, else the main one.
    const juce::MemoryBlock& getSceneState (int scene) const;
    bool getSceneBypassed (int scene) const;

private:
    bool hasSceneEntry (int scene) const;
};
