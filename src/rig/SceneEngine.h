#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>
#include "platform/Hook.h"

class PluginChain;
class SceneSwitcher;
struct Preset;

// The live scenes of the guitar chain: beside each slot the data of scenes A
// to D, kept in step with the chain, the rig fingerprint built from them, and
// switching and copying scenes (SceneSwitcher). Message thread only, except
// the plug-in listener flags, which are atomics.
class SceneEngine : private juce::AudioProcessorListener,
                    private juce::AudioProcessorParameter::Listener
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
    ~SceneEngine() override;

    //==============================================================================
    // Hooks from the window: an open plug-in editor, smooth scene changes, the
    // registration of the plug-in listeners, the clock (64-bit ms).
    Hook<bool (int slot)> isEditorOpen;
    Hook<bool (const juce::PluginDescription&)> wantsSmoothSceneChange;
    Hook<juce::int64()> now;
    // The gains and keys settings around the guitar chain, the keys chain.
    Hook<RigValues()> getRigValues;
    PluginChain* keysChain = nullptr;
    // The unsaved marker and the chain rows need drawing again.
    Hook<void()> onModifiedChanged, onRowsChanged;
    // An edit of a rig that was already modified: the Jam view's scene choices.
    Hook<void()> onSceneChoicesChanged;
    // A switch went through: the scene choice is to be stored.
    Hook<void()> onSceneSwitched;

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
    // A plug-in marked for smooth scene changes took a state in this switch.
    bool smoothForScene = false;
    // While the chains load in the background a switch is only remembered.
    bool backgroundLoading = false;
    int pendingScene = -1;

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
    // Switching and copying (SceneSwitcher)
    bool loadSlotScene (int index, int scene, bool skipState);
    void endSceneFade();
    // Loads scene p into every slot that takes part in scenes; on a failure
    // every switched slot is put back and the result says what happened.
    SwitchResult switchScene (int scene);
    // Copies the stored settings of one scene onto another; empty on success.
    // storeNames, when given, stores the scene names the copy ends with (an
    // unnamed scene gets its letter) once the plug-ins took the copy; an error
    // it returns undoes the copy, sound included, and is the result.
    using NameStore = std::function<juce::String (const juce::StringArray& names)>;
    juce::String copyScene (int from, int to, const NameStore& storeNames = {});
    // The scene names after a copy: an unnamed source or destination gets its
    // letter, with 1, 2 ... appended while another scene has that name.
    static juce::StringArray namesForCopy (const juce::StringArray& liveNames, int from, int to);

    //==============================================================================
    // Edit tracking of open plug-in editors
    void watchGuitarPlugins();
    void unwatchGuitarPlugins();
    void beginSlotEdit (int index);
    void pollSlotEdits (int index, bool full);
    void recordSlotEdit (int index, const juce::MemoryBlock* state, const ParameterList& params, bool bypass);
    void commitSlotEdit (int index);
    bool isSlotAtBaseline (int index) const;
    void onSlotBypassToggled (int index);
    // The scene duties of one 30 Hz tick; true when the pause just ended.
    bool tick();

    //==============================================================================
    // The modified state
    bool rigModified = false, forcedModified = false;
    juce::MemoryBlock savedFingerprint;
    int settleTicks = 0, postEditTicks = 0, skipTicks = 0;
    bool loadingPreset = false, presetSelected = false;

    void markRigSaved();
    // The rig's state that many ticks from now becomes the saved reference
    // (markRigSaved), so that what plug-ins change meanwhile, such as
    // following a new tempo, does not count as an unsaved edit.
    void retakeReferenceAfter (int ticks)    { referenceTicks = juce::jmax (1, ticks); }
    int referenceTicks = 0;
    void markRigModified();
    // The rig as it plays is not what the library holds (a restored session
    // that differs from its preset): modified until it is saved or another
    // rig is loaded.
    void markRigUnsaved();
    void updateModifiedState();
    bool isSceneModified (int scene, const Preset* selectedPreset) const;
    juce::MemoryBlock makeRigFingerprint (int skipSlot);

    //==============================================================================
    // Fingerprint (RigFingerprint)
    juce::MemoryBlock makeRigFingerprint (int skipSlot, const RigValues& values, PluginChain* keysChain);

    static bool parametersEqual (const ParameterList& a, const ParameterList& b);

    // The slot's record, null past the list; the slots both the list and the chain hold.
    LiveSlotScenes* recordAt (int index);
    const LiveSlotScenes* recordAt (int index) const;
    int numLiveSlots() const;
    // The clock, 64-bit ms.
    juce::int64 getNow() const;
    // Sets the modified state, telling onModifiedChanged when it changed.
    void setRigModified (bool);

private:
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override   { noteChange(); }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override;
    void parameterValueChanged (int, float) override                                  { noteChange(); }
    void parameterGestureChanged (int, bool) override                                 { noteChange(); }
    void noteChange() noexcept;
    void watch (juce::AudioPluginInstance&);

    PluginChain& chain;
    std::unique_ptr<SceneSwitcher> switcher;
};
