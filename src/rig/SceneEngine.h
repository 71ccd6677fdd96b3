#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

class PluginChain;

// The live scenes of the guitar chain: beside each slot the data of scenes A
// to D, kept in step with the chain, the rig fingerprint built from them, and
// switching and copying scenes. Message thread only, except the plug-in
// listener flags, which are atomics.
class SceneEngine
{
public:
    static constexpr int numScenes = 4;
    using ParameterList = std::vector<float>;

    struct LiveSlotScenes
    {
        bool hasScenes = true;
        bool variesByScene = false;
        bool liveEditPending = false;
        bool variesAtEditStart = false;
        bool rigModifiedAtEditStart = false;
        bool baselineTaken = false;
        bool captured = false;
        juce::int64 editStartTime = 0;     // ms, 0 for none
        juce::int64 editRetryUntil = 0;    // ms, 0 for none
        bool baselineBypass = false;
        bool editStartBypass = false;
        juce::MemoryBlock baselineState;
        juce::MemoryBlock restOfRigFingerprint;
        juce::MemoryBlock editStartState;
        ParameterList baselineParams;
        ParameterList editStartParams;
        std::array<juce::MemoryBlock, numScenes> sceneState;
        std::array<std::shared_ptr<const juce::MemoryBlock>, numScenes> stateHashSource;
        std::array<juce::uint64, numScenes> stateHash {};
        std::array<bool, numScenes> sceneBypass {};
        std::array<ParameterList, numScenes> sceneParams;
    };

    // The values of the rig around the guitar chain that the fingerprint holds.
    struct RigValues
    {
        double inputGainDb = 0.0, outputGainDb = 0.0;
        bool guitarBypassed = false;
        double keysGainDb = 0.0;
        bool keysEnabled = false;
        juce::String keysMidiDevice;
        int keysMidiChannel = 0;
    };

    struct SwitchResult
    {
        bool switched = false;
        juce::String logLine;      // empty on success
        juce::String alertTitle;   // "Scene not changed" on failure
        juce::String alertText;
    };

    explicit SceneEngine (PluginChain& guitarChain);

    //==============================================================================
    // Hooks from the window: an open plug-in editor, smooth scene changes, the
    // registration of the plug-in listeners, the clock (64-bit ms).
    std::function<bool (int slot)> isEditorOpen;
    std::function<bool (const juce::PluginDescription&)> wantsSmoothSceneChange;
    std::function<void (int slot)> watchSlot;
    std::function<juce::int64()> now;

    //==============================================================================
    juce::StringArray liveSceneNames { "", "", "", "" };
    int activeScene = 0;
    std::vector<LiveSlotScenes> liveSlotScenes;
    int pauseTicks = 0;
    std::atomic<bool> pluginChangeFlag { false };
    std::atomic<int> stateLoadsInProgress { 0 };
    juce::int64 sceneSettleDeadline = 0;
    int sceneChangeCounter = 0;
    bool fadedForScene = false;

    void setSceneNames (const juce::StringArray& names);
    bool isSceneDefined (int scene) const;
    int firstDefinedScene() const;

    //==============================================================================
    // List upkeep
    void ensureLiveSlotScenes();
    void onChainSlotsChanged();
    void insertSlotScenesCopy (int from, int to);
    void removeSlotScenes (int index);
    void moveSlotScenes (int from, int to);
    std::shared_ptr<LiveSlotScenes> snapshotSlotScenes (int index) const;
    void restoreSlotScenes (const std::shared_ptr<LiveSlotScenes>& record, int index);
    bool slotHasScenes (int index) const;

    //==============================================================================
    // Capture and fill
    ParameterList collectParameterValues (int index) const;
    ParameterList collectAllParameterValues (int index) const;
    void storeSlotScene (int index, int scene);
    void captureActiveSceneParameters (bool force);
    static void shareSceneParameters (LiveSlotScenes& record, int activeScene);
    void refreshSceneMarkers();

    bool slotHasSceneVariations (int index) const;
    bool sceneDiffersFromFirst (int index, int scene) const;
    bool isSlotBeingEdited (int index, juce::int64 time) const;

    //==============================================================================
    // Switching and copying
    bool loadSlotScene (int index, int scene, bool skipState);
    void endSceneFade();
    // Loads scene p into every slot that takes part in scenes; on a failure
    // every switched slot is put back and the result says what happened.
    SwitchResult switchScene (int scene, bool rigModified);
    // Copies the stored settings of one scene onto another; empty on success.
    juce::String copyScene (int from, int to);

    //==============================================================================
    // Fingerprint
    static juce::uint64 hashState (const juce::MemoryBlock& state);
    static juce::uint64 cachedStateHash (LiveSlotScenes& record, int scene);
    juce::MemoryBlock makeRigFingerprint (int skipSlot, const RigValues& values, PluginChain* keysChain);

    static bool parametersEqual (const ParameterList& a, const ParameterList& b);

private:
    juce::int64 getNow() const;
    LiveSlotScenes* recordAt (int index);
    const LiveSlotScenes* recordAt (int index) const;
    int numLiveSlots() const;

    PluginChain& chain;
};
