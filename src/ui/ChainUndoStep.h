#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <memory>

#include "rig/SceneEngine.h"

// What a chain view keeps of a removed plug-in to put it back.
struct RemovedChainPlugin
{
    juce::PluginDescription description;
    juce::MemoryBlock state;
    juce::String displayName, icon;
    bool bypassed = false, midiRouted = false;
    int index = 0;
    std::shared_ptr<SceneEngine::LiveSlotScenes> scenes;
};

// One undo step of a chain view: a removal, an added plug-in (a duplicate),
// or both (a replacement).
struct ChainUndoStep
{
    const juce::AudioPluginInstance* added = nullptr;   // compared by address only
    std::shared_ptr<RemovedChainPlugin> removed;
};
