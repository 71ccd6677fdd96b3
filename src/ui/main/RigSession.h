#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <functional>
#include <memory>

#include "rig/Preset.h"
#include "rig/RigContext.h"
#include "rig/SceneEngine.h"
#include "platform/Hook.h"

class OutputMutePolicy;
class PluginChain;
class RigLoader;
class SessionWriter;

// The rig that plays in both chains. It loads a preset or the session into
// the chains (at once, or plug-in by plug-in in the background), keeps the
// values around the chains (gains, the two paths, the keys MIDI input),
// captures the live rig as a preset, and writes the session and scene files
// on the session writer thread. The main component's 30 Hz timer calls tick()
// for the chains' upkeep: finished crossfade tails are let go, plug-in faults
// told and a timed session save run.
//
// It reports to the RigListener of its context and asks the main component,
// through the hooks below, whether the start-up runs and which library preset
// is selected. Message thread only.
class RigSession
{
public:
    RigSession (RigContext&, OutputMutePolicy&);
    ~RigSession();

    //==============================================================================
    // Hooks set after construction: the start-up coordinator sets isStarting
    // and the two start-up hooks, the main component the others.
    // The deferred start-up runs: plug-ins load in the background and nothing is saved.
    Hook<bool()> isStarting;
    // A preset write runs: session saves wait for its end.
    Hook<bool()> isPresetWriteRunning;
    // The selected library preset's name, empty when none.
    Hook<juce::String()> getSelectedPresetName;
    // The start-up's background load: progress texts, and its end with the
    // messages about plug-ins that did not load.
    Hook<void (const juce::String&)> onStartupProgress;
    Hook<void (const juce::StringArray&)> onStartupLoadFinished;

    // True while the deferred start-up runs, as the hook says.
    bool isStartupPending() const                        { return starting(); }

    //==============================================================================
    // Rebuilds both chains from the preset and takes its values. Messages about
    // plug-ins that could not load are added to unavailable.
    void loadRig (const Preset&, juce::StringArray& unavailable);
    // A load that leaves the slots of missing plug-ins loading in the
    // background while it runs.
    void loadInBackground (const std::function<void()>& load);
    bool isBackgroundLoadAsked() const noexcept          { return backgroundLoadAsked; }
    // Background loading: the chains are disabled and the guitar is quiet
    // until every plug-in is there.
    void showLoadingProgress();
    void setChainsLoading (bool on);
    bool areChainsLoading() const noexcept               { return chainsLoading; }
    void startDeferredLoad();
    // A slot of either chain still shows "Loading...".
    bool isAnySlotLoading() const;

    // The live rig as a preset, without name or group.
    Preset captureRig();
    SceneEngine::RigValues getRigValues() const;

    // Tells the player which plug-ins did not load.
    void showUnavailable (const juce::StringArray& unavailable);

    //==============================================================================
    // The values around the chains. Gains are kept as the knobs show them,
    // on their 0.1 dB steps.
    static juce::NormalisableRange<double> inputGainRange()    { return { -24.0, 24.0, 0.1 }; }
    static juce::NormalisableRange<double> outputGainRange()   { return { -60.0, 12.0, 0.1 }; }
    static juce::NormalisableRange<double> keysLevelRange()    { return { -60.0, 12.0, 0.1 }; }

    double getInputGainDb() const noexcept               { return inputGainDb; }
    double getOutputGainDb() const noexcept              { return outputGainDb; }
    double getKeysLevelDb() const noexcept               { return keysLevelDb; }
    bool isGuitarPathOn() const noexcept                 { return guitarPathOn; }
    bool isKeysPathOn() const noexcept                   { return keysRigOn; }

    // The gain knobs, as the captured rig and the fingerprint hold them: the
    // engine plays the new value at once and the rig is marked modified. The
    // instrument level also saves the session once the knob has rested for
    // half a second.
    void setInputGainDb (double db);
    void setOutputGainDb (double db);
    void setKeysLevelDb (double db);

    // The player's path switches: the engine follows, the rig is marked and saved.
    void setGuitarPathOn (bool on);
    void setKeysPathOn (bool on);
    // The first plug-in of an empty keys chain plays at once.
    void keysPluginAdded();
    // The keys rig plays only while its tabs and dot are shown, so that it can
    // always be muted where it is heard; hidden, the rig keeps its keys path
    // setting for the session and the presets.
    void setKeysRigShown (bool shown);
    bool isKeysRigShown() const noexcept                 { return keysRigShown; }
    // The keys rig's MIDI input (empty: every input) and channel (0: every
    // channel), kept with the rig; KeysMidiInput applies them.
    const juce::String& getKeysMidiDevice() const noexcept   { return keysMidiDevice; }
    int getKeysMidiChannel() const noexcept              { return keysMidiChannel; }
    void setKeysMidiInput (const juce::String& deviceId, int channel)
    {
        keysMidiDevice = deviceId;
        keysMidiChannel = juce::jlimit (0, 16, channel);
    }

    //==============================================================================
    // The session files. A save waits while a preset write, the start-up or
    // a preset load runs, and after safe mode until a chain holds a plug-in.
    void queueSessionSave();
    // After a scene switch: only the scene file when nothing else changed.
    void persistSceneSelection();
    void cancelTimedSessionSave() noexcept               { sessionSaveDeadline = 0; }
    void holdSavesUntilAPluginIsAdded() noexcept         { safeModeHold = true; }
    SessionWriter* getSessionWriter() const noexcept     { return sessionWriter.get(); }
    // Waits until the queued session writes are on disk (before a backup).
    void flushSessionSaves();
    // The profile's files were replaced: neither a timed save nor a write
    // still queued carries the rig of before into them.
    void discardQueuedSaves();

    // Before the main component goes: the last session save, whose writer
    // thread ends once it is written, then the chains let go of the loader
    // and the scanned list. With abandonWriter nothing is saved and the writer
    // is left to the end of the process, for a preset write that never ended.
    void shutDown (bool abandonWriter);

    //==============================================================================
    // The chains' upkeep of one timer tick.
    void tick();

private:
    void applyRigSettings (const Preset&);
    void updateEngineKeys();
    void onDeferredLoadFinished (const juce::StringArray& unavailable);
    void finishDeferredRigLoad (const juce::StringArray& unavailable);
    void showPluginFaultNotices();
    void releaseChains();
    bool starting() const                                { return isStarting != nullptr && isStarting(); }

    RigContext& context;
    AudioEngine& engine;
    SceneEngine& scenes;
    OutputMutePolicy& mute;
    std::unique_ptr<RigLoader> rigLoader;
    std::unique_ptr<SessionWriter> sessionWriter;

    bool chainsLoading = false, backgroundLoadAsked = false, safeModeHold = false;
    double inputGainDb = 0.0, outputGainDb = 0.0;
    float keysLevelDb = 0.0f, guitarGainDb = 0.0f;
    bool guitarPathOn = true, keysRigOn = false, keysRigShown = false;
    juce::String keysMidiDevice;
    int keysMidiChannel = 0;
    juce::int64 sessionSaveDeadline = 0;   // ms, 0 for none

    JUCE_DECLARE_NON_COPYABLE (RigSession)
};
