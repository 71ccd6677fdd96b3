#pragma once

#include "rig/SceneEngine.h"

class PluginChain;

// Switching and copying the live scenes of the guitar chain: loads a scene
// into every slot that takes part in scenes (the chain fades out around the
// states that heard plug-ins take), puts every switched slot back when one fails,
// and copies one scene's stored settings onto another. It works on the
// scene engine's live records, which own it. Message thread only.
class SceneSwitcher
{
public:
    SceneSwitcher (SceneEngine& scenes, PluginChain& guitarChain);

    bool loadSlotScene (int index, int scene, bool skipState);
    void endSceneFade();
    SceneEngine::SwitchResult switchScene (int scene);
    juce::String copyScene (int from, int to, const SceneEngine::NameStore& storeNames);
    static juce::StringArray namesForCopy (const juce::StringArray& liveNames, int from, int to);

private:
    SceneEngine& scenes;
    PluginChain& chain;

    JUCE_DECLARE_NON_COPYABLE (SceneSwitcher)
};
