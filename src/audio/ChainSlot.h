#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <atomic>
#include <memory>

// One position of a chain: a live plug-in, or a placeholder (status set)
// that keeps everything needed to save the rig unchanged and load later.
// Its plug-in is only ever called inside a fault guard; one that faulted is
// never called, released or deleted again (it is abandoned, its library kept
// mapped).
struct ChainSlot
{
    ChainSlot() = default;
    ~ChainSlot();

    // What the audio thread reads every block comes first, in one cache line.
    std::unique_ptr<juce::AudioPluginInstance> instance;
    std::atomic<bool> bypassed { false };
    std::atomic<bool> midiRouted { false };
    std::atomic<bool> notesOffRequest { false };
    std::atomic<bool> crashed { false };
    std::atomic<bool> faulty { false };
    bool instrument = false;
    int mainBusChannels = 2;

    // Audio thread: the share of the unprocessed signal in the slot's
    // output, ramping over 5 ms after a bypass change (1 = bypassed).
    float dryShare = 0.0f;
    bool dryShareSet = false;

    bool prepared = false;
    bool crashReported = false;
    bool faultReported = false;
    juce::String displayName;
    juce::String icon;
    juce::String name;
    juce::PluginDescription description;
    juce::MemoryBlock savedState;
    juce::String status;

    // Raised when the plug-in reports a change of its own (a parameter moved
    // from either side, its state or its latency), on whichever thread it
    // reports: the message thread reads a plug-in's state only then.
    struct ChangeWatch : juce::AudioProcessorListener
    {
        std::atomic<bool> changed { true };
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override  { changed.store (true); }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override { changed.store (true); }
    };

    // Made for the slot's new plug-in by watchChanges(); it comes off before
    // the plug-in goes (and stays, never deleted, with a plug-in that faulted).
    std::unique_ptr<ChangeWatch> changes;
    void watchChanges();

    // Lays out the main buses (mono or stereo; an instrument with or without
    // input) and prepares the plug-in; the error when it cannot. A fault marks
    // the slot, and raises crashedFlag, crashed.
    juce::String prepare (double rate, int block, int channels, juce::AudioPlayHead* playHead,
                          std::atomic<bool>& crashedFlag);
    // Stops a prepared plug-in (a fault marks the slot crashed).
    void release();
    // False when the plug-in faulted or threw on the state, or when a setter
    // (which sets it some other way than setStateInformation) saw it refused.
    using StateSetter = bool (*) (juce::AudioPluginInstance&, const juce::MemoryBlock&);
    bool applyState (const juce::MemoryBlock& state, StateSetter setter = nullptr);

    // Keeps the library of a faulted plug-in mapped for the rest of the run.
    static void pinLibrary (const juce::PluginDescription& description);

    JUCE_DECLARE_NON_COPYABLE (ChainSlot)

private:
    bool setBusLayout (int inputs, int outputs);
};
