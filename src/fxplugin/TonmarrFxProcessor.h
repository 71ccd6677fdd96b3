#pragma once

#include "audio/PluginChain.h"
#include "fxplugin/FxAudioPath.h"
#include "fxplugin/FxHandOver.h"
#include "fxplugin/FxMessageLink.h"
#include "fxplugin/FxRigScenes.h"
#include "fxplugin/FxSlotStatus.h"
#include "fxplugin/FxSlotTracking.h"
#include "fxplugin/FxStateBlocks.h"
#include "fxplugin/FxStateExchange.h"
#include "fxplugin/HostedEditorWindows.h"
#include "fxplugin/PluginInventory.h"
#include "fxplugin/RigLibrary.h"
#include "rig/Preset.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <atomic>
#include <memory>

// The build's version, from the project (CMake).
#ifndef TONMARR_FX_VERSION
 #error "TONMARR_FX_VERSION comes from the build"
#endif

// The audio processor of Tonmarr FX, the VST3 effect that plays one rig of
// the Tonmarr preset library inside a DAW. The DAW makes one per plug-in
// instance, prepares it, feeds it blocks on its audio thread, asks for its
// latency and tail, stores and restores its project state and opens its
// editor (TonmarrFxEditor).
//
// It owns a PluginChain (the application's chain engine) run inside an
// FxAudioPath, and the rig: a Preset whose guitar slot i always describes
// chain slot i, with its scenes (FxRigScenes) and its project state
// (FxStateExchange). Every operation that changes the rig, a scene, a slot or the
// status runs on the message thread, returns an error text where it can fail
// (empty on success), sets the status text with a severity (0 information,
// 1 warning, 2 error) and ends with one change message of getChangeBroadcaster(),
// on which the editor refreshes. The editor holds no rig state of its own.
//
// Threads: the audio thread only runs processBlock/processBlockBypassed
// (atomics and the chain's published slots). prepareToPlay and the state calls may
// come on any DAW thread; off the message thread they only copy blocks and set
// flags, and hand the rest to the message thread through the asynchronous
// update, waiting a bounded time for it where the DAW relies on the result:
// prepareToPlay until the chain is prepared and a state set before it is
// restored, a state request until the message thread has built the current
// block (else the last one built is served, under a short lock of its own).
// Scenes the DAW automates are queued in order, lock-free, and switched by
// the message thread's timer; an offline render (isNonRealtime) waits before
// each block until the scenes asked for up to it are in place, and switches
// them itself when the message thread does not come within a bounded time
// (FxRigScenes::StatePath::direct), so every export sounds the same.
// Lock order: the processor lock, then the chain's edits, the state lock or
// the library, inventory and log locks.
//
// The DAW may destroy it on any thread. Off the message thread (without its
// lock) it never waits for that thread: the message thread's callbacks are
// cut off (FxMessageLink), and the hosted windows and plug-ins are handed to
// the message thread, which lets them go when it next runs.
class TonmarrFxProcessor : public juce::AudioProcessor,
                           public juce::AudioProcessorParameter::Listener,
                           private FxRigScenes::Host,
                           private FxStateExchange::Host,
                           private FxMessageLink::Target
{
public:
    static constexpr const char* versionText = TONMARR_FX_VERSION;
    static constexpr int numScenes = Preset::numScenes;

    // What the editor shows for one slot.
    using SlotStatus = FxSlotStatus;

    TonmarrFxProcessor();
    ~TonmarrFxProcessor() override;

    //==============================================================================
    // The DAW's side
    const juce::String getName() const override       { return "Tonmarr FX"; }
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    void processBlockBypassed (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using juce::AudioProcessor::processBlock;
    using juce::AudioProcessor::processBlockBypassed;

    double getTailLengthSeconds() const override      { return tail.load(); }
    bool acceptsMidi() const override                 { return true; }
    bool producesMidi() const override                { return false; }

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override                   { return true; }

    // One program; hosts treat a program without a name as an error.
    int getNumPrograms() override                     { return 1; }
    int getCurrentProgram() override                  { return 0; }
    void setCurrentProgram (int) override             {}
    const juce::String getProgramName (int) override  { return "Default"; }
    void changeProgramName (int, const juce::String&) override {}

    void getStateInformation (juce::MemoryBlock& dest) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    void parameterValueChanged (int parameterIndex, float newValue) override;
    void parameterGestureChanged (int, bool) override {}

    //==============================================================================
    // The rig (message thread)
    bool loadPresetFromLibrary (const juce::String& name);
    juce::String saveToLibrary (const juce::String& name, const juce::String& group);
    void clearRig() override;
    juce::String addPlugin (const juce::PluginDescription& description, int position);
    void removePlugin (int slot);
    void moveSlot (int from, int to);
    void renameSlot (int slot, const juce::String& name);
    void setSlotBypassed (int slot, bool bypassed);
    juce::String openPluginEditor (int slot);
    SlotStatus getSlotStatusText (int slot) const;
    juce::Array<juce::PluginDescription> getAvailableEffects();
    // True when the library's copy of the source preset changed since it was
    // loaded or saved here. The library view is not reloaded.
    bool isLibraryCopyNewer() const;

    //==============================================================================
    // Scenes (message thread)
    void switchScene (int scene)                      { scenes.switchScene (scene); }
    juce::String renameScene (int scene, const juce::String& name) { return scenes.renameScene (scene, name); }
    void removeScene (int scene)                      { scenes.removeScene (scene); }
    bool hasScenes() const                            { return scenes.hasScenes(); }
    bool isSceneNamed (int scene) const               { return scenes.isSceneNamed (scene); }
    int firstUnnamedScene() const                     { return scenes.firstUnnamedScene(); }
    juce::String getSceneLabel (int scene) const      { return scenes.getSceneLabel (scene); }
    bool slotHasSceneMarker (int slot) const          { return scenes.slotHasSceneMarker (slot); }

    //==============================================================================
    // Project state (message thread; FxStateExchange does the work)
    bool restoreState (const juce::MemoryBlock& block)  { return projectState.restoreState (block); }

    //==============================================================================
    // What the editor reads (message thread)
    void setStatus (const juce::String& text, int severity) override;
    juce::String getStatusText() const                { return statusText; }
    int getStatusSeverity() const                     { return statusSeverity; }
    bool isRigPresent() const override                { return rigPresent; }
    juce::String getRigName() const                   { return rig.name; }
    juce::String getRigGroup() const                  { return rig.group; }
    int getActiveScene() const                        { return rig.activeScene; }
    bool isEdited() const                             { return edited; }
    juce::String getSourcePresetName() const          { return sourceName; }
    int getInstanceNumber() const noexcept            { return instanceNumber; }
    double getLastSampleRate() const                  { return lastSampleRate; }

    PluginChain& getChain()                           { return chain; }
    std::shared_ptr<RigLibrary> getLibrary() const    { return library; }
    std::shared_ptr<PluginInventory> getInventory() const { return inventory; }
    HostedEditorWindows& getHostedWindows()           { return *hostedWindows; }
    juce::ChangeBroadcaster& getChangeBroadcaster()   { return link->getChanges(); }

    // The largest levels since the last call, then 0 (any thread).
    float takeInputPeak() noexcept                    { return audio.takeInputPeak(); }
    float takeOutputPeak() noexcept                   { return audio.takeOutputPeak(); }

    // The descriptions that name Tonmarr FX itself, by name or identity.
    static bool isTonmarrFx (const juce::PluginDescription& description);

private:
    //==============================================================================
    class ForwardingPlayHead : public juce::AudioPlayHead
    {
    public:
        explicit ForwardingPlayHead (TonmarrFxProcessor& p) : owner (p) {}
        juce::Optional<PositionInfo> getPosition() const override;

    private:
        TonmarrFxProcessor& owner;
    };

    //==============================================================================
    // FxMessageLink::Target
    void asyncUpdate() override;
    void timerTick() override;

    void prepareChain();
    bool needsMessageThread() const noexcept;
    void awaitMessageThread();
    void processInChunks (juce::AudioBuffer<float>&, juce::MidiBuffer&, bool hostBypass);
    void announceFaults();

    void releaseRig();
    void detectEdits();
    PluginChain::RestoreOptions restoreOptions() const;

    // FxRigScenes::Host
    bool isLiveSlot (int slot) const override;
    juce::String getSlotTitle (int slot) const override;
    void resetEditBaseline() override;
    void updateLatencyAndTail() override;
    void markEdited() override;
    void log (const juce::String& text) const override;
    void send() override;
    void sendLater() override;
    void sceneLabelsChanged() override;
    void requestSceneUpdate() override;

    // FxStateExchange::Host
    void activateRig (const Preset& preset, const juce::String& source) override;
    Preset captureRig() override;
    void resetToEmptyRig() override;
    void wakeMessageThread() override                 { link->trigger(); }
    void recacheState()                               { projectState.recacheState(); }


    //==============================================================================
    FxMessageLink::Ptr link { new FxMessageLink (*this) };
    const int instanceNumber;
    std::shared_ptr<RigLibrary> library;
    std::shared_ptr<PluginInventory> inventory;
    juce::AudioPluginFormatManager formats;
    ForwardingPlayHead forwardingPlayHead { *this };
    PluginChain chain { PluginChain::guitar };
    std::unique_ptr<HostedEditorWindows> hostedWindows { std::make_unique<HostedEditorWindows>() };
    juce::CriticalSection processorLock;

    Preset rig;
    bool rigPresent = false;
    juce::String sourceName;
    juce::int64 libraryHash = 0;
    juce::String statusText;
    int statusSeverity = 0;

    FxStateBlocks stateBlocks;

    double lastSampleRate = 0.0;
    int lastBlockSize = 0;
    std::atomic<bool> preparePending { false };
    FxHandOver handOver { [this] { link->trigger(); } };
    // An offline render switched scenes itself; the change is sent later.
    std::atomic<bool> switchingOffMessageThread { false }, changedOffMessageThread { false };

    bool edited = false;
    FxSlotTracking tracking;
    int tickCount = 0;

    FxRigScenes scenes { *this, rig, chain, tracking, processorLock };

    FxAudioPath audio;
    std::atomic<double> tail { 0.0 };

    FxStateExchange projectState { *this, stateBlocks, handOver, processorLock, sourceName, libraryHash, audio.muted,
                                   versionText };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TonmarrFxProcessor)
};
