#pragma once

// The application's one audio object: it opens the audio interface, remembers
// the preferred one in audio_settings.xml, and runs the device callback that
// takes the guitar through the guitar chain, mixes in the latency-aligned keys
// chain and the auxiliary sources, and feeds the meters, the tuner and the
// spectrum analyser.
//
// The MIDI manager belongs to it: started with the device, stopped before the
// device closes, and drained into both chains' device MIDI once per block.
// The device manager's own MIDI inputs stay unused.
//
// Settings, gains and flags are set on the message thread (each a single
// atomic store). The device callback runs on the device's thread and neither
// allocates, locks nor logs: its buffers, and (through the chains) the fault
// guard's stack for that thread, are made in audioDeviceAboutToStart.

#include "audio/AnalyserTap.h"
#include "audio/AuxMixer.h"
#include "audio/BlockBuffer.h"
#include "audio/EngineDeviceManager.h"
#include "audio/PluginChain.h"
#include "audio/TimerChime.h"
#include "audio/Transport.h"
#include "controls/MidiManager.h"
#include "sources/AudioRecorder.h"
#include "sources/Metronome.h"
#include "sources/PracticePlayer.h"
#include "sources/RiffRecorder.h"
#include "sources/TunerEngine.h"
#include <juce_audio_devices/juce_audio_devices.h>
#include <atomic>

class AudioEngine : public juce::AudioIODeviceCallback,
                    public juce::ChangeBroadcaster,
                    private juce::ChangeListener
{
public:
    // Takes the rig after the output gain, before the auxiliary sources: the
    // input of the recorder and the jam looper.
    class OutputCapture
    {
    public:
        virtual ~OutputCapture() = default;
        virtual void captureOutput (const float* const* channels, int numChannels, int numSamples,
                                    Transport& transport) = 0;
    };

    static constexpr int maxLatencyDelay = 32768;

    // The profile folder holds audio_settings.xml and midi_settings.xml. The
    // MIDI ports are the system's unless a test gives its own.
    explicit AudioEngine (const juce::File& profileFolder, std::shared_ptr<MidiPorts> midiPorts = {});
    ~AudioEngine() override;

    //==============================================================================
    // Message thread
    // The work of start() that needs no device, done ahead on threads of
    // their own (the JACK server's ports, the drum kits at the preferred
    // rate) while the window is built; call it before start().
    void prepareStart();
    void start();
    // Opens the device audio_settings.xml names again; the error text when
    // that failed (the default device may then play), empty on success.
    juce::String reloadAudioSettings();
    void saveAudioSettings();

    bool hasSavedDeviceState();
    bool isSavedDeviceAvailable();
    bool isOnFallbackDevice();
    bool hasNonMicrophoneInput();
    juce::String getSavedDeviceName();
    juce::String getLastDeviceError() const;

    // The device stopped without being asked (a JACK server that quit, an
    // interface that failed) or could not be opened: nothing plays. Not so
    // when the player chose no device.
    bool isDeviceLost() const;
    // While the device is lost: lets go of the dead one, lists every type's
    // devices again and tells whether the saved device (or, without one,
    // any output) is listed, so that reloadAudioSettings can open it.
    bool lookForLostDevice();

    juce::File getSettingsFile() const;

    void setInputGainDb (float dB)      { inputGain.store (dbToGain (dB)); }
    void setOutputGainDb (float dB)     { outputGain.store (dbToGain (dB)); }
    void setGuitarGainDb (float dB)     { guitarGain.store (dbToGain (dB)); }
    void setKeysGainDb (float dB)       { keysGain.store (dbToGain (dB)); }
    float getInputGain() const noexcept  { return inputGain.load(); }
    float getOutputGain() const noexcept { return outputGain.load(); }
    float getGuitarGain() const noexcept { return guitarGain.load(); }
    float getKeysGain() const noexcept   { return keysGain.load(); }

    void setGuitarBypassed (bool shouldBeBypassed);
    bool isGuitarBypassed() const noexcept { return guitarBypassed.load(); }
    void setKeysEnabled (bool shouldBeEnabled);
    bool isKeysEnabled() const noexcept { return keysEnabled.load(); }
    // After a chain edit: the next block re-aligns the guitar and keys paths.
    void requestDelayReset() noexcept   { delayResetRequest.store (true); }
    void setOutputMuted (bool shouldBeMuted)  { outputMuted.store (shouldBeMuted); }
    bool isOutputMuted() const noexcept       { return outputMuted.load(); }
    void setTunerMute (bool shouldBeMuted)    { tunerMute.store (shouldBeMuted); }
    bool isTunerMuted() const noexcept        { return tunerMute.load(); }

    // Set before start(); not owned.
    void setOutputCapture (OutputCapture* capture)  { outputCapture = capture; }

    //==============================================================================
    // Any thread
    float getInputLevel (int channel) const noexcept;
    float getOutputLevel (int channel) const noexcept;
    int getNumInputChannels() const noexcept  { return numInputChannels.load(); }
    int getNumOutputChannels() const noexcept { return numOutputChannels.load(); }
    bool isRunning() const noexcept           { return running.load(); }

    juce::AudioDeviceManager& getDeviceManager() noexcept { return deviceManager; }
    PluginChain& getGuitarChain() noexcept                { return guitarChain; }
    PluginChain& getKeysChain() noexcept                  { return keysChain; }
    MidiManager& getMidiManager() noexcept                { return midiManager; }
    Transport& getTransport() noexcept                    { return transport; }
    Metronome& getMetronome() noexcept                    { return metronome; }
    RiffRecorder& getRiffRecorder() noexcept              { return riffRecorder; }
    TunerEngine& getTuner() noexcept                      { return tuner; }
    AudioRecorder& getRecorder() noexcept                 { return recorder; }

    //==============================================================================
    // Delays the first two channels of a buffer through a ring by up to
    // maxLatencyDelay samples (and less than the ring's length).
    static void applyLatencyDelay (juce::AudioBuffer<float>& buffer, juce::AudioBuffer<float>& ring,
                                   int& writePosition, int numSamples, int delay) noexcept;

    // Device callbacks.
    void audioDeviceIOCallbackWithContext (const float* const* inputs, int numInputs,
                                           float* const* outputs, int numOutputs, int numSamples,
                                           const juce::AudioIODeviceCallbackContext& context) override;
    void audioDeviceAboutToStart (juce::AudioIODevice* device) override;
    void audioDeviceStopped() override;
    void audioDeviceError (const juce::String& errorMessage) override;

    // The saved device state of audio_settings.xml, or null when there is
    // none. An unreadable file is set aside beside it; when that fails,
    // fileBlocked is set so that the file is never overwritten.
    static std::unique_ptr<juce::XmlElement> readSettingsFile (const juce::File& file, bool& fileBlocked);

private:
    static float dbToGain (float dB) noexcept;

    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void reportDeviceError (const juce::String& text);
    juce::String initialiseDevice (const juce::XmlElement* state, bool withPreferredSetup);
    std::unique_ptr<juce::XmlElement> currentDeviceState() const;
    void refreshSavedDeviceState();
    bool isDeviceStateAvailable (const juce::XmlElement& state);
    void writeAudioSettings();

    juce::File profileFolder;

    EngineDeviceManager deviceManager;
    std::unique_ptr<juce::XmlElement> keptDeviceState;
    juce::String lastDeviceIdentity;

    std::atomic<float> inputGain { 1.0f }, outputGain { 1.0f }, guitarGain { 1.0f }, keysGain { 1.0f };
    std::atomic<bool> guitarBypassed { false }, keysEnabled { false };
    std::atomic<bool> outputMuted { true }, running { false };
    // A lost device was closed to look for it again: still lost until one plays.
    std::atomic<bool> deviceLetGo { false };

    juce::CriticalSection lock;
    juce::String lastDeviceError;

    bool started = false, sourcesRegistered = false, settingsSavable = false, preparedAhead = false;
    std::shared_ptr<const void> drumKitsAhead;
    // The settings file failed to load and could not be set aside: never overwrite it.
    bool settingsFileBlocked = false;

    std::atomic<bool> tunerMute { false };
    // Audio thread: where the tuner's and the output's mute ramps stand (1 = heard).
    float rigMuteGain = 1.0f, outputMuteGain = 0.0f, muteRampStep = 1.0f;
    bool mutesSettled = false;
    std::atomic<int> numInputChannels { 0 }, numOutputChannels { 0 };
    std::atomic<float> inputPeaks[2] {}, outputPeaks[2] {};

    // The audio work area, sized at device start.
    BlockBuffer workBuffer, keysBuffer;
    juce::AudioBuffer<float> bypassScratch, guitarRing, keysRing;
    int guitarRingPosition = 0, keysRingPosition = 0;
    std::atomic<bool> delayResetRequest { false };
    juce::MidiBuffer guitarChainMidi, guitarDeviceMidi, keysDeviceMidi, keysChainMidi;

    PluginChain guitarChain { PluginChain::guitar };

public:
    PluginChain keysChain { PluginChain::keys };

private:
    // A device that stops on a thread of its own (libjack's, when the server
    // quits) only marks itself stopped there: the plug-ins are released on
    // the message thread, which may be inside them at that moment.
    struct DeferredRelease : juce::AsyncUpdater
    {
        explicit DeferredRelease (AudioEngine& e) : engine (e) {}
        void handleAsyncUpdate() override;
        AudioEngine& engine;
    };

    void releaseChains();

    DeferredRelease deferredRelease { *this };
    MidiManager midiManager;
    Transport transport;
    Metronome metronome;
    RiffRecorder riffRecorder;
    AuxMixer auxMixer;
    TunerEngine tuner;
    AudioRecorder recorder;
    OutputCapture* outputCapture = nullptr;

public:
    AnalyserTap analyserTap;
    PracticePlayer practicePlayer;
    TimerChime timerChime;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioEngine)
};
