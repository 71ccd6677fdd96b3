#pragma once

#include "fxplugin/FxHandOver.h"
#include "fxplugin/FxStateBlocks.h"
#include "rig/Preset.h"

#include <atomic>

// The project state of a Tonmarr FX instance as the DAW stores and restores
// it. The block is built on the message thread from the rig as it stands
// (FxProjectState), or is the one a restore could not read, given back
// unchanged until the player builds a rig. A request off the message thread
// asks that thread for the current block and waits a bounded time for it,
// else gets the last one built; a block set off the message thread waits,
// the rig muted, until that thread restores it.
//
// The processor owns it, is its Host and holds the state blocks, the
// hand-over and the rig's source it works with. getStateInformation and
// setStateInformation may come on any thread; the rest runs on the message
// thread.
class FxStateExchange
{
public:
    // What the state asks of the processor.
    struct Host
    {
        virtual ~Host() = default;
        virtual bool isRigPresent() const = 0;
        // The rig as it plays, slots and scenes read from the chain.
        virtual Preset captureRig() = 0;
        virtual void activateRig (const Preset& preset, const juce::String& source) = 0;
        virtual void clearRig() = 0;
        virtual void resetToEmptyRig() = 0;
        virtual void setStatus (const juce::String& text, int severity) = 0;
        virtual void log (const juce::String& text) const = 0;
        virtual void send() = 0;
        // The message thread runs its update soon (any thread).
        virtual void wakeMessageThread() = 0;
    };

    FxStateExchange (Host& host, FxStateBlocks& blocks, FxHandOver& handOver, juce::CriticalSection& processorLock,
                     const juce::String& sourceName, juce::int64& libraryHash, std::atomic<bool>& muted,
                     const char* versionText);

    // The DAW's calls (any thread).
    void getStateInformation (juce::MemoryBlock& dest);
    void setStateInformation (const void* data, int sizeInBytes);

    // Message thread: a block restored (false when it could not be read and
    // was kept), and the cached block built again.
    bool restoreState (const juce::MemoryBlock& block);
    void recacheState();

    // The message thread's update: a block set off it restored, and the
    // current block built for a request that waits for it.
    void restorePending();
    void buildRequested();

private:
    juce::MemoryBlock buildState();
    bool keepUnreadableState (const juce::MemoryBlock& block, const juce::String& message);

    Host& host;
    FxStateBlocks& stateBlocks;
    FxHandOver& handOver;
    juce::CriticalSection& processorLock;
    const juce::String& sourceName;
    juce::int64& libraryHash;
    std::atomic<bool>& muted;
    const char* const versionText;

    juce::uint32 lastStateLogTime = 0;
    bool stateLogged = false;
    std::atomic<juce::uint32> freshStateWanted { 0 }, freshStateBuilt { 0 };

    JUCE_DECLARE_NON_COPYABLE (FxStateExchange)
};
