/*
 * Turns the rig into a state block and back, leaving the building and restoring to the message
 * thread. A read from another thread raises freshStateWanted and waits for buildRequested to bring
 * freshStateBuilt up to it, then serves what the state blocks hold, even after a timeout. A write
 * from another thread parks its block, mutes and wakes the message thread, whose restorePending
 * passes it to restoreState. That ends with a rebuilt cached block or with the unreadable one
 * kept.
 */
#include "fxplugin/FxStateExchange.h"
#include "fxplugin/FxProjectState.h"

namespace
{
    // How long a DAW thread waits for the message thread to build a state it
    // asked for, and how often a state saved on that thread is logged.
    constexpr int stateWaitMs = 2000;
    constexpr int stateLogIntervalMs = 30000;

    bool isMessageThread()
    {
        return juce::MessageManager::existsAndIsCurrentThread();
    }
}

//==============================================================================
FxStateExchange::FxStateExchange (Host& h, FxStateBlocks& blocks, FxHandOver& hand, juce::CriticalSection& lock,
                                  const juce::String& source, juce::int64& hash, std::atomic<bool>& mute,
                                  const char* version)
    : host (h), stateBlocks (blocks), handOver (hand), processorLock (lock), sourceName (source), libraryHash (hash),
      muted (mute), versionText (version)
{
}

juce::MemoryBlock FxStateExchange::buildState()
{
    const juce::ScopedLock sl (processorLock);
    const auto kept = stateBlocks.getKept();

    // A block that could not be restored goes back unchanged until the player builds a rig.
    if (! kept.isEmpty() && ! host.isRigPresent())
        return kept;

    FxProjectState::Contents contents;
    Preset captured;

    if (host.isRigPresent())
    {
        captured = host.captureRig();
        contents.rig = &captured;
        contents.source = sourceName;
        contents.libraryHash = libraryHash;
    }

    // With a rig present, a kept block travels inside the new one; restoreState takes it out
    // again.
    contents.carried = kept;
    return FxProjectState::build (contents, versionText);
}

void FxStateExchange::recacheState()
{
    stateBlocks.setCached (buildState());
}

void FxStateExchange::getStateInformation (juce::MemoryBlock& dest)
{
    if (! isMessageThread())
    {
        // The block is built on the message thread: ask it for the current
        // one (a pending block is the current one already).
        if (! stateBlocks.hasPending())
        {
            // The ticket is the counter after this request. If two threads draw 5 and 6, one build
            // that stores 6 releases both.
            const auto ticket = ++freshStateWanted;
            handOver.waitFor ([this, ticket] { return freshStateBuilt.load() >= ticket; }, stateWaitMs);
        }

        dest = stateBlocks.serve();
        return;
    }

    // A waiting block is newer than the rig that plays, so building here would save the old rig in
    // its place.
    if (auto pending = stateBlocks.getPending(); ! pending.isEmpty())
    {
        dest = std::move (pending);
        return;
    }

    dest = buildState();
    stateBlocks.setCached (dest);

    const auto now = juce::Time::getMillisecondCounter();

    // The unsigned difference stays right when the millisecond counter wraps: from 4294967000 to
    // 704 it gives 1000. The flag lets the first save be logged whatever the counter says.
    if (! stateLogged || now - lastStateLogTime > (juce::uint32) stateLogIntervalMs)
    {
        host.log ("state saved (" + juce::String ((juce::int64) dest.getSize()) + " bytes)");
        lastStateLogTime = now;
        stateLogged = true;
    }
}

void FxStateExchange::setStateInformation (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 0)
        return;

    juce::MemoryBlock block (data, (size_t) sizeInBytes);

    if (isMessageThread())
    {
        restoreState (block);
        return;
    }

    // Stored before the wake, or the update could run first and find nothing to restore.
    stateBlocks.setPending (std::move (block));
    muted.store (true);
    host.log ("state received off the message thread; restoring shortly");
    host.wakeMessageThread();
}

bool FxStateExchange::restoreState (const juce::MemoryBlock& block)
{
    auto result = FxProjectState::read (block.getData(), block.getSize());

    if (result.outcome == FxProjectState::ReadResult::unreadable)
        return keepUnreadableState (block, result.message);

    if (result.outcome == FxProjectState::ReadResult::emptyRig)
    {
        host.clearRig();
        host.log ("state restored (empty rig)");
    }
    else
    {
        host.activateRig (result.preset, result.source);
        libraryHash = result.libraryHash;
        host.log ("state restored (stateVersion " + juce::String (result.stateVersion) + ")");
    }

    // Set after the rig calls, so a drop of the kept block during them cannot lose it, and before
    // the recache, whose build carries it.
    if (! result.carried.isEmpty())
        stateBlocks.setKept (std::move (result.carried));

    recacheState();
    return true;
}

bool FxStateExchange::keepUnreadableState (const juce::MemoryBlock& block, const juce::String& message)
{
    {
        const juce::ScopedLock sl (processorLock);
        host.resetToEmptyRig();
        stateBlocks.keepUnreadable (block);
    }

    host.setStatus (message, 2);
    host.log ("state not restored: " + message);
    host.send();
    return false;
}

void FxStateExchange::restorePending()
{
    // A newer block that arrives meanwhile stays pending for its own update.
    if (const auto block = stateBlocks.beginRestore(); ! block.isEmpty())
        restoreState (block);

    // Runs for an empty block too, because beginRestore has already set the mark that protects
    // pending blocks from being dropped.
    stateBlocks.endRestore();
}

void FxStateExchange::buildRequested()
{
    // The counter is read before the build. A request that arrives during it draws a higher ticket
    // and gets its own build, not a state that may predate it.
    if (const auto wanted = freshStateWanted.load(); freshStateBuilt.load() < wanted)
    {
        recacheState();
        freshStateBuilt.store (wanted);
    }
}
