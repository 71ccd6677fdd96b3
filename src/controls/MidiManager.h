#pragma once

#include "controls/MidiControl.h"
#include "controls/MidiDeviceWorker.h"
#include "controls/MidiLearn.h"
#include "controls/MidiQueue.h"
#include <array>
#include <atomic>
#include <functional>
#include <vector>
#include "platform/Hook.h"

// The MIDI side of the control layer. It keeps the MIDI inputs with their two
// roles (Host: may run commands and MIDI learn; Plugins: its other MIDI goes
// to the guitar chain), the mappings from MIDI controls to commands in two
// control sets, and the keys rig's MIDI filter. It turns matching messages
// into commands for the message thread, and forwards everything else to the
// guitar and keys chains through two lock-free queues that the audio thread
// drains. Notes and sustain forwarded are tracked per device, so that a
// device switched off, unplugged or interrupted by MIDI learn never leaves a
// note hanging. The inputs and mappings persist in midi_settings.xml.
//
// The audio engine owns one: start() when it opens the device, stop() before
// it closes it, takePluginMidi() and takeKeysMidi() once per block.
//
// Threads: messages arrive on the driver's callback thread through the
// "MIDI devices" worker; the device list changes on the worker's thread;
// the audio thread only takes from the queues, without locks or allocation;
// everything else runs on the message thread, where onCommand and onChange
// are always called, outside the lock. Lock order: the worker's lock, then
// this manager's.
class MidiManager : private MidiDeviceWorker::Owner,
                    private juce::AsyncUpdater,
                    private juce::Timer
{
public:
    using MessageType = MidiControl::MessageType;
    using Trigger = MidiControl::Trigger;
    using CommandKind = MidiControl::CommandKind;
    using Command = MidiControl::Command;
    using Mapping = MidiControl::Mapping;
    using Device = MidiControl::Device;
    using CommandEvent = MidiControl::CommandEvent;
    using LearnedChange = MidiControl::LearnedChange;

    // Commands fired and not yet delivered; a controller that floods faster
    // than the message thread runs them loses the oldest.
    static constexpr int maxPendingCommands = 256;
    static constexpr int timerIntervalMs = 25;
    // The timer's rate while no hold switch is down.
    static constexpr int idleTimerHz = 4;
    static constexpr int stopTimeoutMs = 4000;

    // The settings file lies in the profile folder. The ports are the
    // system's (ALSA) unless a test gives its own.
    explicit MidiManager (const juce::File& profileFolder, std::shared_ptr<MidiPorts> ports = {});
    ~MidiManager() override;

    //==============================================================================
    // Lifecycle (message thread)
    // Starts the worker and the timer; nothing when running. The first start
    // loads the settings file; later ones keep the lists in memory.
    void start();
    // Stops the worker (abandoning it after stopTimeoutMs when it is stuck in
    // the driver), drops undelivered commands, ends a learn and flushes the
    // keys queue with a panic. The lists stay.
    void stop();
    // Stop (saving what the run changed, unless the profile's files were
    // replaced under it, a restore), flush the plug-in queue, read the
    // settings file again, start, onChange.
    void restart (bool filesReplaced = false);
    bool isRunning() const noexcept   { return running; }

    //==============================================================================
    // Audio thread, no lock: the queued MIDI of one block, at sample 0. Each
    // returns whether its queue overflowed or was flushed with a panic; the
    // engine then resets the chain. A keys panic first adds controller 64 off,
    // all sound off, all notes off and reset controllers on every channel.
    bool takePluginMidi (juce::MidiBuffer&) noexcept;
    bool takeKeysMidi (juce::MidiBuffer&) noexcept;

    //==============================================================================
    // Queries, any thread: copies taken under the lock.
    std::vector<Device> getDevices() const;
    std::vector<Mapping> getMappings() const;
    int getControlSet() const;
    bool hasControlSetSwitch() const;

    //==============================================================================
    // Edits (message thread)
    void setDeviceRoles (const juce::String& deviceId, bool host, bool plugin);
    void markSetupOffered (const juce::String& deviceId);
    void removeMapping (int index);
    void setMappingTrigger (int index, Trigger);
    // 2 for 2, else 1; runtime state of mappings of the other set is cleared.
    void setControlSet (int set);
    // When no mapping switches control sets: set 1 becomes every set.
    void collapseControlSets();
    // The keys rig plays from this input (empty: every input) and channel
    // (0: every channel) while enabled. A change flushes the keys queue.
    void setKeysMidiInput (const juce::String& deviceId, int channel, bool enabled);
    // The worker syncs now instead of at its next round; a stopped worker
    // syncs when it starts.
    void wakeWorker();

    //==============================================================================
    // MIDI learn (message thread): the next control moved on a Host input runs
    // the command. The pages poll isLearning() to see it end.
    // Each learn has a number: getLearnedChange tells what it changed once
    // it committed, and undoLearnedChanges takes such changes back.
    int beginLearn (const Command&, Trigger, bool footswitchOnly, int set);
    bool getLearnedChange (int learnNumber, LearnedChange& change) const;
    // Newest last; they are undone newest first, and saved.
    void undoLearnedChanges (const std::vector<LearnedChange>&);
    void cancelLearn();
    bool isLearning() const;
    juce::String getLearnPrompt() const;

    //==============================================================================
    // midi_settings.xml (message thread). A file that failed to load is never
    // written over during the run.
    void loadSettings();
    void saveSettings();
    juce::File getSettingsFile() const;
    bool areSavesAllowed() const noexcept   { return savesAllowed.load(); }

    // Host on for the run only (the footswitch wizard's other ports): the
    // file keeps the role off. keepHost makes it the device's saved role;
    // turning a temporary role off leaves the device as the file has it.
    void setTemporaryHost (const juce::String& deviceId, bool on);
    void keepHost (const juce::String& deviceId);

    //==============================================================================
    // Callbacks, message thread.
    Hook<void (const CommandEvent&)> onCommand;
    Hook<void()> onChange;

private:
    // MidiDeviceWorker::Owner
    juce::StringArray devicesChanged (const juce::Array<juce::MidiDeviceInfo>& available) override;
    void midiMessageReceived (const juce::String& identifier, const juce::MidiMessage&) override;

    // The MIDI of one input, on the driver's callback thread: learning,
    // matching and forwarding, all under the lock.
    void processMessage (const juce::String& deviceId, const juce::MidiMessage&);

    void handleAsyncUpdate() override;
    void timerCallback() override;

    // Under the lock.
    Device* findDevice (const juce::String& id);
    bool keysFilterCovers (const juce::String& deviceId) const;
    bool pushPluginMidi (const juce::MidiMessage&);
    void forward (Device&, const juce::MidiMessage&, bool consumed);
    void releaseHeldNotes (Device&);
    void flushKeys();
    void queueCommand (const CommandEvent&);
    void commitLearned (const Mapping&);
    void rolesChanged();

    const juce::File profileFolder;
    std::shared_ptr<MidiPorts> ports;

    mutable juce::CriticalSection lock;
    std::vector<Device> devices;
    std::vector<Mapping> mappings;

    // A ring of fired commands: nothing is allocated on the MIDI thread.
    std::array<CommandEvent, maxPendingCommands> pendingCommands;
    int pendingStart = 0, numPending = 0, numDropped = 0;
    bool floodLogged = false;

    MidiLearn learn;
    int controlSet = 1;
    bool settingsDirty = false, notifyPending = false;
    std::atomic<bool> devicesChangedPending { false };
    bool running = false;
    bool settingsRead = false;
    std::atomic<bool> savesAllowed { true };
    int learnNumber = 0, committedLearn = 0;
    LearnedChange lastLearnedChange;

    juce::String keysDevice;
    int keysChannel = 0;
    bool keysEnabled = false;

    std::unique_ptr<MidiDeviceWorker> worker;
    MidiQueue pluginQueue, keysQueue;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiManager)
};
