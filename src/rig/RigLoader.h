#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <functional>
#include "audio/PluginChain.h"
#include "platform/Hook.h"

struct Preset;
class SceneEngine;

// Turns a preset into the playing rig: both chains are built in staging
// chains and adopted by the engine's chains, and the live scene records are
// made afresh. With deferred loading the plug-ins are left as "Loading..."
// placeholders and created one by one afterwards, a step apart, so that the
// window keeps painting. Message thread only.
class RigLoader : private juce::Timer
{
public:
    RigLoader (PluginChain& guitarChain, PluginChain& keysChain, SceneEngine& scenes,
               juce::AudioPluginFormatManager& formats);
    ~RigLoader() override;

    // Plug-ins are only created from the scanned list behind this lookup.
    PluginChain::PluginLookup lookup;
    Hook<bool (const juce::PluginDescription&)> isDisabled;
    Hook<void (const juce::String&)> log, setActivity;
    // "Loading <name>... (i/n)" before each deferred plug-in.
    Hook<void (const juce::String&)> onProgress;
    // The deferred load ended, with the messages about plug-ins that did not load.
    Hook<void (const juce::StringArray&)> onFinished;
    int stepIntervalMs = 35;

    // Rebuilds both chains from the preset. Messages about plug-ins that could
    // not load are added to unavailable.
    void loadRig (const Preset& preset, bool deferLoading, juce::StringArray& unavailable);

    // Creates the "Loading..." placeholders one per step, then finishes.
    void startDeferredLoad();
    bool isLoading() const noexcept                    { return loading; }
    int getLoadGeneration() const noexcept             { return loadGeneration; }
    const juce::StringArray& getUnavailable() const    { return deferredUnavailable; }

private:
    void timerCallback() override;
    bool findNextLoadingSlot (PluginChain*& chainOut, int& indexOut);
    void loadDeferredStep();
    void finishDeferredLoad();
    PluginChain::RestoreOptions makeOptions (bool defer) const;

    PluginChain& guitar;
    PluginChain& keys;
    SceneEngine& scenes;
    juce::AudioPluginFormatManager& formats;
    int loadGeneration = 0, cursor = 0, timerGeneration = 0;
    bool loading = false;
    juce::StringArray deferredUnavailable;
};
