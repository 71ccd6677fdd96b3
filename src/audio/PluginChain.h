#pragma once

#include "audio/ChainFade.h"
#include "audio/ChainPublication.h"
#include "audio/ChainSlot.h"
#include "audio/ChainSlotProcessor.h"
#include "audio/ChainTail.h"
#include "audio/UnavailablePlugin.h"
#include <juce_audio_processors/juce_audio_processors.h>
#include <atomic>
#include <functional>
#include <memory>
#include "platform/Hook.h"

struct PresetSlot;

// One chain of hosted plug-ins: the guitar chain (effects) or the keys chain
// (an instrument first, then effects). Edits run on the message thread, do
// their slow work (create, prepare, release, delete) on slots that are not
// playing, and publish the new order, which the audio thread picks up at its
// next block: it never waits for an edit and never passes a block
// unprocessed. Every call into a plug-in is guarded, and a plug-in that
// faulted is never called, released or deleted again.
//
// process() runs on the audio thread and allocates nothing of its own: its
// buffers, and the fault guard's signal stack for a new audio thread, are made
// in prepareToPlay(), and the MIDI it passes from slot to slot is held within
// midiBufferBytes (events beyond are dropped). A plug-in that writes more than
// that in one block makes JUCE's VST3 host grow its own lists once; the chain
// then trims what flows on.
class PluginChain
{
public:
    enum Kind { guitar = 0, keys = 1 };

    // The MIDI a chain passes on in one block; callers' chain MIDI buffers
    // reserve this much.
    static constexpr int midiBufferBytes = ChainSlotProcessor::midiBufferBytes;

    // One position of the chain: a live plug-in, or a placeholder.
    using Slot = ChainSlot;

    struct RestoreOptions
    {
        Hook<bool (const juce::PluginDescription&)> isDisabled;
        // A non-empty reason means the plug-in is not to be loaded.
        Hook<juce::String (const juce::PluginDescription&)> preCheck;
        // The description to load instead of the saved one.
        Hook<juce::PluginDescription (const juce::PluginDescription&)> resolveDescription;
        bool deferLoading = false;
    };

    struct RestoreResult
    {
        bool loaded = false;
        juce::String status;    // the placeholder's status, empty when loaded
        juce::String message;   // a sentence for the player, empty when none
    };

    // Finds the scanned entry for a wanted description. Plug-ins are only ever
    // created from such an entry, never from a path named in a rig file alone.
    using PluginLookup = std::function<bool (const juce::PluginDescription& wanted,
                                             juce::PluginDescription& known)>;

    // A lookup over a scanned list: the same identifier, or the same format,
    // unique id and name. The list must outlive the lookup.
    static PluginLookup lookupIn (const juce::KnownPluginList& list);
    static bool findScanned (const juce::Array<juce::PluginDescription>& scanned,
                             const juce::PluginDescription& wanted, juce::PluginDescription& known);

    explicit PluginChain (int kind);
    ~PluginChain();

    void setPluginLookup (PluginLookup lookup);

    //==============================================================================
    // Edits (message thread)
    juce::String insertPlugin (const juce::PluginDescription& description, juce::AudioPluginFormatManager& formats,
                               const juce::MemoryBlock& state, bool bypassed, int index);
    void addUnavailableSlot (const juce::PluginDescription& description, const juce::MemoryBlock& state,
                             bool bypassed, const juce::String& status, int index);
    RestoreResult restoreSlot (juce::AudioPluginFormatManager& formats, const PresetSlot& presetSlot,
                               const juce::MemoryBlock& state, bool bypassed, const RestoreOptions& options);
    juce::String retrySlot (int index, juce::AudioPluginFormatManager& formats);
    void makeSlotUnavailable (int index, const juce::String& status);
    void removeSlot (int index);
    void moveSlot (int from, int to);
    void releaseAllPlugins();

    // Every slot (with the tail's) leaves the chain, neither released nor
    // deleted: the caller lets them go where their plug-ins may be called.
    using TakenSlots = juce::OwnedArray<ChainSlot>;
    std::unique_ptr<TakenSlots> takeAllSlots();

    void prepareToPlay (double sampleRate, int blockSize, int numChannels);
    void releaseResources();
    void setPlayHead (juce::AudioPlayHead* playHead);
    void copyPrepareSettingsFrom (const PluginChain& other);

    //==============================================================================
    // Queries and setters (message thread)
    int getNumSlots() const;
    // Slots that are not placeholders.
    int getNumLoadedSlots() const;
    juce::AudioPluginInstance* getInstance (int index) const;
    juce::AudioPluginInstance* getInstanceUnchecked (int index) const;
    // The live plug-in's description, with the time it was listed (JUCE stamps
    // a live one with the time of asking); a crashed or missing slot's as kept.
    bool getSlotDescription (int index, juce::PluginDescription& out) const;
    juce::String getSlotTitle (int index) const;
    juce::String getSlotDisplayName (int index) const;
    juce::String getSlotIcon (int index) const;
    juce::String getSlotStatus (int index) const;
    bool isSlotUnavailable (int index) const;
    bool isSlotBypassed (int index) const;
    bool isSlotCrashed (int index) const;
    bool isSlotFaulty (int index) const;
    bool isSlotMidiRouted (int index) const;
    bool isSlotPrepared (int index) const;
    int getSlotMainBusChannels (int index) const;
    bool hasInstrument() const;
    void getSlotState (int index, juce::MemoryBlock& out);
    // The state the slot was last loaded with or read at, without asking the plug-in.
    void getSlotSavedState (int index, juce::MemoryBlock& out) const;
    // Whether the slot's plug-in reported a change of its own since the last
    // call (true once for a new slot), so that its state is worth reading.
    bool takeSlotChange (int index);

    void setSlotDisplayName (int index, const juce::String& text);
    void setSlotIcon (int index, const juce::String& id);
    void setSlotBypassed (int index, bool shouldBeBypassed);
    void setSlotMidiRouted (int index, bool shouldBeRouted);
    // With a setter, the state is set that way (inside the fault guard).
    bool setSlotState (int index, const juce::MemoryBlock& state, Slot::StateSetter setter = nullptr);

    // The tail the slot's plug-in reports, asked inside the guard; 0 for a
    // slot without a live plug-in (a fault marks the slot crashed).
    double getSlotTailSeconds (int index);

    // For a fault met outside the chain's own calls (a plug-in's editor): the
    // slot is never called, released or deleted again.
    void markSlotCrashed (int index);

    int getKind() const noexcept                { return kind; }
    double getSampleRate() const noexcept       { return sampleRate.load(); }
    int getBlockSize() const noexcept           { return blockSize.load(); }
    int getNumChannels() const noexcept         { return numChannels.load(); }
    int getNumTailSlots() const;
    // No crossfade runs: the audio thread took the last rig change and its tail ended.
    bool isTailFinished() const noexcept;

    //==============================================================================
    // Audio thread
    void process (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& chainMidi, const juce::MidiBuffer* deviceMidi);

    // Message thread: the latency of the playing slots, now.
    int getLatencySamples();
    // Any thread: the latency the audio thread found in its last block, or
    // the edits at their last change, whichever came later.
    int getLastLatencySamples() const noexcept  { return lastLatency.load(); }

    // Any thread: the next block sends notes-off to every slot.
    void requestReset() noexcept                { resetPending.store (true); }
    // Any thread: a reset waits for the next block (a chain that is not heard
    // must still run once to deliver it).
    bool isResetPending() const noexcept        { return resetPending.load(); }

    // Message thread: names of slots that crashed / were switched off since the last call.
    bool takeNewlyCrashedNames (juce::StringArray& out);
    bool takeNewlyFaultyNames (juce::StringArray& out);

    //==============================================================================
    // Preset crossfade and scene duck (message thread)
    // With holdNewRig the new slots stay unheard and the tail keeps its full
    // input until releaseCrossfade(), which starts the crossfade from its
    // beginning: a rig whose plug-ins are still being created is never heard
    // half-built.
    void adoptSlotsFrom (PluginChain& staging, bool holdNewRig = false);
    void releaseCrossfade();
    bool isCrossfadeHeld() const noexcept       { return tail.isHeld(); }
    void disposeFinishedTail();
    void fadeOutAndWait();
    void duck();
    // Ends a fade-out once the plug-ins have played one whole block unheard.
    void fadeBackIn();

private:
    using SlotList = ChainSlotProcessor::SlotList;

    Slot* slotAt (int index) const;
    int placementIndex (const Slot& slot, int index) const;
    void insertAndPublish (std::unique_ptr<Slot> slot, int index);
    // Under edits: the audio thread plays the lists as they are now.
    void publish();
    template <typename List>
    static int sumLatency (const List& list) noexcept
    {
        int total = 0;

        for (auto* slot : list)
            if (slot->instance != nullptr && ! slot->bypassed.load() && ! slot->crashed.load())
                total += juce::jmax (0, slot->instance->getLatencySamples());

        return total;
    }

    void refreshLatency() noexcept;

    std::unique_ptr<juce::AudioPluginInstance> createInstance (const juce::PluginDescription& description,
                                                               juce::AudioPluginFormatManager& formats,
                                                               juce::String& error);
    juce::String prepareSlot (Slot& slot);

    bool takeNewNames (std::atomic<bool>& chainFlag, bool crashedNames, juce::StringArray& out);

    // What every block reads comes first, together.
    std::atomic<bool> resetPending { false };
    std::atomic<bool> crashedFlag { false };
    std::atomic<bool> faultyFlag { false };
    std::atomic<double> sampleRate { 0.0 };
    SlotList slots;
    ChainFade sceneFade;
    ChainTail tail;
    ChainPublication published;
    juce::uint32 playedCrossfade = 0;   // audio thread
    ChainSlotProcessor processor { crashedFlag, faultyFlag };

    std::atomic<int> lastLatency { 0 };
    std::atomic<juce::uint32> adoptedCrossfade { 0 };
    const int kind;
    SlotList tailSlots;

    // Editing side: one edit at a time (edits may nest on their thread).
    juce::CriticalSection edits;
    juce::uint32 crossfadeSerial = 0;
    bool crossfadeRuns = false;

    juce::AudioPlayHead* playHead = nullptr;
    std::atomic<int> blockSize { 0 };
    std::atomic<int> numChannels { 0 };

    PluginLookup pluginLookup;

    JUCE_DECLARE_NON_COPYABLE (PluginChain)
};
