/*
 * Runs a row of plug-in slots over each audio block while another thread edits that row. Edits
 * change the slot lists under the edits lock and then publish them; process() works only on the
 * published lists. A slot taken out is released after the publish that drops it. A rig change
 * moves a staging chain's slots in and keeps the old ones as the tail, and a new crossfade serial
 * tells process() to start the fade; disposeFinishedTail() frees the tail once that fade has been
 * taken up and has ended. Crashes and faults set a flag on the slot and one on the chain, from
 * which their names are collected.
 */
#include "audio/PluginChain.h"
#include "platform/FaultGuard.h"
#include "rig/PresetSlot.h"

namespace
{
    // Used to open a plug-in before the chain knows the device's rate and block size;
    // prepareToPlay() prepares the slots again with the real ones.
    constexpr double unpreparedRate = 48000.0;
    constexpr int unpreparedBlockSize = 128;

    // Any non-zero result counts as a failure here, while getSlotState() and getSlotTailSeconds()
    // mark a slot as crashed only on a positive one.
    bool isFault (int guardResult) noexcept { return guardResult != 0; }
}

//==============================================================================
PluginChain::PluginChain (int chainKind) : kind (chainKind)
{
    FaultGuard::installHandlers();
}

PluginChain::~PluginChain()
{
    // The owner has stopped the audio thread.
    const juce::ScopedLock sl (edits);

    for (auto* list : { &slots, &tailSlots })
        for (auto* slot : *list)
            slot->release();

    tailSlots.clear();
    slots.clear();
}

void PluginChain::setPluginLookup (PluginLookup lookup)
{
    pluginLookup = std::move (lookup);
}

// The returned function holds a reference, so the list must outlive each chain that keeps the
// lookup. It reads the list anew at each call and so sees later scans.
PluginChain::PluginLookup PluginChain::lookupIn (const juce::KnownPluginList& list)
{
    return [&list] (const juce::PluginDescription& wanted, juce::PluginDescription& known)
    {
        return findScanned (list.getTypes(), wanted, known);
    };
}

bool PluginChain::findScanned (const juce::Array<juce::PluginDescription>& scanned,
                               const juce::PluginDescription& wanted, juce::PluginDescription& known)
{
    // The exact identifier is tried on the whole list first, so a looser match early in the list
    // cannot win over an exact one further down.
    const auto id = wanted.createIdentifierString();

    for (const auto& type : scanned)
    {
        if (type.matchesIdentifierString (id))
        {
            known = type;
            return true;
        }
    }

    // The same plug-in installed at another path (a rig from another machine).
    for (const auto& type : scanned)
    {
        // An id of 0 tells nothing apart and never matches; with any other id the format and the
        // name must agree as well.
        if (type.pluginFormatName == wanted.pluginFormatName
            && wanted.uniqueId != 0 && type.uniqueId == wanted.uniqueId
            && type.name == wanted.name)
        {
            known = type;
            return true;
        }
    }

    return false;
}

//==============================================================================
PluginChain::Slot* PluginChain::slotAt (int index) const
{
    // An index outside the list, -1 included, gives null, which is why the getters and setters
    // below accept any index.
    return juce::isPositiveAndBelow (index, slots.size()) ? slots.getUnchecked (index) : nullptr;
}

int PluginChain::placementIndex (const Slot& slot, int index) const
{
    if (kind == keys && slot.instrument)
        return 0;

    // An index out of range means the end. With an instrument and two effects in the keys chain,
    // -1 becomes 3, 2 stays 2 and 0 becomes 1.
    const auto at = juce::isPositiveAndNotGreaterThan (index, slots.size()) ? index : slots.size();

    // Nothing goes before the keys chain's instrument.
    return hasInstrument() ? juce::jmax (1, at) : at;
}

void PluginChain::insertAndPublish (std::unique_ptr<Slot> slot, int index)
{
    // The position depends on the list, so it is worked out under the lock, and before the slot
    // gives up its pointer.
    const juce::ScopedLock sl (edits);
    const auto at = placementIndex (*slot, index);
    slots.insert (at, slot.release());
    publish();
}

// Call with edits held. Both lists and the crossfade serial go out together, so the audio thread
// never sees a new rig without the fade that belongs to it.
void PluginChain::publish()
{
    published.publish (slots, tailSlots, crossfadeSerial, crossfadeRuns);
    refreshLatency();
}

void PluginChain::refreshLatency() noexcept
{
    lastLatency.store (sumLatency (slots));
}

// Opens only what the lookup finds, and opens the entry it found, not the one asked for: a rig
// saved elsewhere thus gets the path that is valid here. Without a lookup every request is
// refused.
std::unique_ptr<juce::AudioPluginInstance> PluginChain::createInstance (const juce::PluginDescription& description,
                                                                        juce::AudioPluginFormatManager& formats,
                                                                        juce::String& error)
{
    error = {};
    juce::PluginDescription known;

    if (pluginLookup == nullptr || ! pluginLookup (description, known))
    {
        error = pluginNotInListError;
        return {};
    }

    const auto prepared = sampleRate.load() > 0.0 && blockSize.load() > 0;
    const auto rate = prepared ? sampleRate.load() : unpreparedRate;
    const auto block = prepared ? blockSize.load() : unpreparedBlockSize;

    std::unique_ptr<juce::AudioPluginInstance> instance;
    const auto guard = FaultGuard::call ([&] { instance = formats.createPluginInstance (known, rate, block, error); });

    if (isFault (guard))
    {
        // Whatever the factory built before failing is abandoned, not deleted.
        ChainSlot::pinLibrary (known);
        (void) instance.release();
        error = "The plugin failed while opening";
        return {};
    }

    // The callers hand this text on, and an empty one means success there, so a failure without a
    // message has to get one.
    if (instance == nullptr && error.isEmpty())
        error = "Could not create plugin";

    return instance;
}

juce::String PluginChain::prepareSlot (Slot& slot)
{
    return slot.prepare (sampleRate.load(), blockSize.load(), numChannels.load(), playHead, crashedFlag);
}

//==============================================================================
juce::String PluginChain::insertPlugin (const juce::PluginDescription& description, juce::AudioPluginFormatManager& formats,
                                        const juce::MemoryBlock& state, bool bypassed, int index)
{
    // A keys chain begins with its one instrument, followed by effects. This is checked before
    // anything is opened, so a refused plug-in is never loaded.
    if (kind == keys)
    {
        if (! hasInstrument() && ! description.isInstrument)
            return "Choose an instrument for the first slot";

        if (hasInstrument() && description.isInstrument)
            return "Add audio effects after the instrument";
    }

    juce::String error;
    auto instance = createInstance (description, formats, error);

    if (instance == nullptr)
        return error;

    // The slot is filled, prepared and given its state before it is published, so the audio thread
    // never meets a half-built one. Each early return destroys it and leaves the chain as it was.
    auto slot = std::make_unique<Slot>();
    slot->instance = std::move (instance);
    slot->watchChanges();
    slot->bypassed.store (bypassed);
    slot->instrument = kind == keys && description.isInstrument;
    slot->name = slot->instance->getName();
    slot->description = slot->instance->getPluginDescription();
    slot->savedState = state;

    error = prepareSlot (*slot);

    if (error.isNotEmpty())
        return error;

    if (! slot->applyState (state))
        return "The plugin failed while opening";

    insertAndPublish (std::move (slot), index);
    return {};
}

void PluginChain::addUnavailableSlot (const juce::PluginDescription& description, const juce::MemoryBlock& state,
                                      bool bypassed, const juce::String& status, int index)
{
    auto slot = std::make_unique<Slot>();
    slot->bypassed.store (bypassed);
    slot->instrument = kind == keys && description.isInstrument;
    slot->name = description.name;
    slot->description = description;
    slot->savedState = state;
    // The non-empty status is what marks a slot as unavailable; with an empty one it would count
    // as loaded.
    slot->status = status.isNotEmpty() ? status : juce::String ("Unavailable");
    insertAndPublish (std::move (slot), index);
}

PluginChain::RestoreResult PluginChain::restoreSlot (juce::AudioPluginFormatManager& formats, const PresetSlot& presetSlot,
                                                     const juce::MemoryBlock& state, bool bypassed,
                                                     const RestoreOptions& options)
{
    // The first reason not to load wins: the pre-check, then disabled, then deferred. Each path
    // adds exactly one slot, a failed load included, so the rig keeps its number and order of
    // slots. Disabled and deferred slots give a status but no message.
    RestoreResult result;
    const auto& saved = presetSlot.description;
    const auto toLoad = options.resolveDescription != nullptr ? options.resolveDescription (saved) : saved;
    const auto reason = options.preCheck != nullptr ? options.preCheck (saved) : juce::String();
    const auto before = slots.size();
    auto* const firstBefore = slots.isEmpty() ? nullptr : slots.getFirst();

    // Placeholders keep the saved description, so the rig saves back unchanged.
    if (reason.isNotEmpty())
    {
        addUnavailableSlot (saved, state, bypassed, reason, -1);
        result.status = reason;
        result.message = describeUnavailablePlugin (saved, reason, reason);
    }
    else if (options.isDisabled != nullptr && options.isDisabled (saved))
    {
        addUnavailableSlot (saved, state, bypassed, "Disabled", -1);
        result.status = "Disabled";
    }
    else if (options.deferLoading)
    {
        addUnavailableSlot (saved, state, bypassed, "Loading...", -1);
        result.status = "Loading...";
    }
    else
    {
        const auto error = insertPlugin (toLoad, formats, state, bypassed, -1);

        if (error.isNotEmpty())
        {
            result.status = getUnavailableStatus (saved, error);
            // A failed insertPlugin() has added nothing, so the placeholder takes the place the
            // plug-in would have had.
            addUnavailableSlot (saved, state, bypassed, result.status, -1);
            result.message = describeUnavailablePlugin (saved, result.status, error);
        }
        else
        {
            result.loaded = true;
        }
    }

    // The slot just placed: at the end, or first for an instrument on the keys chain.
    if (slots.size() > before)
    {
        // A changed first pointer means that the slot went to the front. On an empty chain
        // firstBefore is null, and the new slot is both first and last.
        auto* placed = slots.getFirst() != firstBefore ? slots.getFirst() : slots.getLast();
        placed->midiRouted.store (presetSlot.midiRouted);
        placed->displayName = presetSlot.displayName;
        placed->icon = presetSlot.icon;
    }

    return result;
}

juce::String PluginChain::retrySlot (int index, juce::AudioPluginFormatManager& formats)
{
    auto* old = slotAt (index);

    // Only a slot with a status is tried again. For any other the empty string is returned, which
    // callers cannot tell from success.
    if (old == nullptr || old->status.isEmpty())
        return {};

    juce::String error;
    auto instance = createInstance (old->description, formats, error);

    if (instance == nullptr)
        return error;

    // The player's settings come from the placeholder, the name and description from the fresh
    // instance. Until the swap below the placeholder stays in the chain, so a failure at any step
    // changes nothing.
    auto slot = std::make_unique<Slot>();
    slot->instance = std::move (instance);
    slot->watchChanges();
    slot->bypassed.store (old->bypassed.load());
    slot->midiRouted.store (old->midiRouted.load());
    slot->instrument = old->instrument;
    slot->displayName = old->displayName;
    slot->icon = old->icon;
    slot->savedState = old->savedState;
    slot->name = slot->instance->getName();
    slot->description = slot->instance->getPluginDescription();

    error = prepareSlot (*slot);

    if (error.isNotEmpty())
        return error;

    if (! slot->applyState (slot->savedState))
        return "The plugin failed while opening";

    // Declared outside the block so that the old slot is deleted after the lock is let go, and
    // after the list without it is published.
    std::unique_ptr<Slot> placeholder;

    {
        const juce::ScopedLock sl (edits);
        const auto at = slots.indexOf (old);
        placeholder.reset (slots.removeAndReturn (at));
        slots.insert (at, slot.release());
        publish();
    }

    return {};
}

void PluginChain::makeSlotUnavailable (int index, const juce::String& status)
{
    auto* old = slotAt (index);

    if (old == nullptr)
        return;

    // There is no plug-in to take out: only the text changes, so nothing needs publishing.
    if (old->instance == nullptr)
    {
        old->status = status;
        return;
    }

    auto placeholder = std::make_unique<Slot>();
    getSlotState (index, placeholder->savedState);   // the saved state when the plug-in cannot give one

    // Read after getSlotState(), which can itself mark the slot as crashed. A crashed plug-in must
    // not be asked for its description, so the stored one is used.
    const bool crashed = old->crashed.load();
    placeholder->bypassed.store (old->bypassed.load());
    placeholder->midiRouted.store (old->midiRouted.load());
    placeholder->instrument = old->instrument;
    placeholder->displayName = old->displayName;
    placeholder->icon = old->icon;
    placeholder->description = crashed ? old->description : old->instance->getPluginDescription();
    placeholder->name = old->name.isNotEmpty() ? old->name : placeholder->description.name;
    placeholder->status = status.isNotEmpty() ? status : juce::String ("Unavailable");

    std::unique_ptr<Slot> removed;

    {
        const juce::ScopedLock sl (edits);
        const auto at = slots.indexOf (old);
        removed.reset (slots.removeAndReturn (at));
        slots.insert (at, placeholder.release());
        publish();
    }

    // Only now is the plug-in out of the published list; releasing it earlier would do so while
    // process() could still be running it.
    removed->release();
}

void PluginChain::removeSlot (int index)
{
    std::unique_ptr<Slot> removed;

    {
        const juce::ScopedLock sl (edits);

        if (! juce::isPositiveAndBelow (index, slots.size()))
            return;

        removed.reset (slots.removeAndReturn (index));
        publish();
    }

    removed->release();
}

void PluginChain::moveSlot (int from, int to)
{
    if (! juce::isPositiveAndBelow (from, slots.size()))
        return;

    // A target past the end means the last place: with four slots, 9 becomes 3.
    const auto target = juce::jlimit (0, slots.size() - 1, to);

    // The instrument stays first: it cannot be moved, and nothing can be moved into its place.
    if ((kind == keys && hasInstrument() && (from == 0 || target == 0)) || target == from)
        return;

    const juce::ScopedLock sl (edits);
    slots.move (from, target);
    publish();
}

void PluginChain::releaseAllPlugins()
{
    const auto all = takeAllSlots();

    for (auto* slot : *all)
        slot->release();
}

std::unique_ptr<PluginChain::TakenSlots> PluginChain::takeAllSlots()
{
    auto all = std::make_unique<TakenSlots>();
    const juce::ScopedLock sl (edits);

    // Taking from the front keeps the order: first the chain's slots, then the tail's. The caller
    // owns them all and has to release them.
    for (auto* list : { &slots, &tailSlots })
        while (! list->isEmpty())
            all->add (list->removeAndReturn (0));

    // No tail plays any more, nothing is held.
    tail.setHeld (false);
    // A new serial without a running fade makes process() finish the tail at its next block.
    ++crossfadeSerial;
    crossfadeRuns = false;
    publish();
    return all;
}

//==============================================================================
void PluginChain::prepareToPlay (double newRate, int newBlockSize, int newNumChannels)
{
    // Stored first, because prepareSlot() reads these values for each slot below.
    sampleRate.store (newRate);
    blockSize.store (newBlockSize);
    numChannels.store (newNumChannels);

    // The audio thread (a new one after every device start) installs this
    // stack in its first guarded call instead of making one there.
    FaultGuard::reserveThreadStack();

    const auto channels = juce::jmax (0, newNumChannels);
    const auto samples = juce::jmax (0, newBlockSize);
    processor.prepare (channels, samples);
    tail.prepare (channels, samples);

    // No block runs while the chain prepares.
    const juce::ScopedLock sl (edits);

    for (auto* slot : slots)
    {
        // A crashed plug-in is not called again. One that cannot be prepared with the new settings
        // stays in the chain but is bypassed.
        if (slot->crashed.load())
            continue;

        slot->release();

        if (prepareSlot (*slot).isNotEmpty())
            slot->bypassed.store (true);
    }

    for (auto* slot : tailSlots)
        slot->release();

    // No fade survives a new start. With both serials brought level, the next block does not begin
    // a fade published earlier, and disposeFinishedTail() can free the slots released above.
    tail.finish();
    playedCrossfade = crossfadeSerial;
    adoptedCrossfade.store (crossfadeSerial);
    refreshLatency();
}

void PluginChain::releaseResources()
{
    // No block runs while the chain is released.
    const juce::ScopedLock sl (edits);

    for (auto* list : { &slots, &tailSlots })
        for (auto* slot : *list)
            slot->release();

    // No block may come to take up a fade that is still pending, so it is marked as taken up here;
    // otherwise isTailFinished() would stay false.
    tail.finish();
    playedCrossfade = crossfadeSerial;
    adoptedCrossfade.store (crossfadeSerial);
}

void PluginChain::setPlayHead (juce::AudioPlayHead* newPlayHead)
{
    playHead = newPlayHead;

    // Slots added later get the play head through prepareSlot().
    for (auto* slot : slots)
        if (slot->instance != nullptr && ! slot->crashed.load())
            slot->instance->setPlayHead (playHead);
}

void PluginChain::copyPrepareSettingsFrom (const PluginChain& other)
{
    // Copies the settings only. Slots already in this chain are not prepared again;
    // adoptSlotsFrom() does that itself after the call.
    sampleRate.store (other.sampleRate.load());
    blockSize.store (other.blockSize.load());
    numChannels.store (other.numChannels.load());
    playHead = other.playHead;

    // A staging chain loads from the same scanned list as the chain it feeds.
    if (pluginLookup == nullptr)
        pluginLookup = other.pluginLookup;
}

//==============================================================================
int PluginChain::getNumSlots() const                  { return slots.size(); }
int PluginChain::getNumTailSlots() const              { return tailSlots.size(); }

int PluginChain::getNumLoadedSlots() const
{
    int loaded = 0;

    // Counts the slots without a status, so a crashed plug-in still counts as loaded.
    for (auto* slot : slots)
        loaded += slot->status.isEmpty() ? 1 : 0;

    return loaded;
}

juce::AudioPluginInstance* PluginChain::getInstance (int index) const
{
    auto* slot = slotAt (index);
    // Hides a crashed instance, so that callers do not call into it; getInstanceUnchecked()
    // returns it all the same.
    return slot != nullptr && ! slot->crashed.load() ? slot->instance.get() : nullptr;
}

juce::AudioPluginInstance* PluginChain::getInstanceUnchecked (int index) const
{
    auto* slot = slotAt (index);
    return slot != nullptr ? slot->instance.get() : nullptr;
}

bool PluginChain::getSlotDescription (int index, juce::PluginDescription& out) const
{
    auto* slot = slotAt (index);

    if (slot == nullptr)
        return false;

    // A live plug-in is asked directly. A crashed or unavailable slot answers from its stored
    // description, provided that it names a file or identifier.
    if (slot->instance != nullptr && ! slot->crashed.load())
    {
        out = slot->instance->getPluginDescription();
        return true;
    }

    if ((slot->crashed.load() || slot->status.isNotEmpty()) && slot->description.fileOrIdentifier.isNotEmpty())
    {
        out = slot->description;
        return true;
    }

    return false;
}

juce::String PluginChain::getSlotTitle (int index) const
{
    auto* slot = slotAt (index);

    if (slot == nullptr)
        return {};

    const auto given = slot->displayName.isNotEmpty() ? slot->displayName : slot->name;

    // Tested before the instance is asked for its name, as a crashed plug-in must not be called.
    if (slot->crashed.load())
        return given + " (crashed)";

    if (slot->status.isNotEmpty())
        return given;

    if (slot->instance != nullptr)
        return slot->displayName.isNotEmpty() ? slot->displayName : slot->instance->getName();

    return {};
}

juce::String PluginChain::getSlotDisplayName (int index) const
{
    auto* slot = slotAt (index);
    return slot != nullptr ? slot->displayName : juce::String();
}

juce::String PluginChain::getSlotIcon (int index) const
{
    auto* slot = slotAt (index);
    return slot != nullptr ? slot->icon : juce::String();
}

juce::String PluginChain::getSlotStatus (int index) const
{
    auto* slot = slotAt (index);
    return slot != nullptr ? slot->status : juce::String();
}

bool PluginChain::isSlotUnavailable (int index) const     { auto* s = slotAt (index); return s != nullptr && s->status.isNotEmpty(); }
bool PluginChain::isSlotBypassed (int index) const        { auto* s = slotAt (index); return s != nullptr && s->bypassed.load(); }
bool PluginChain::isSlotCrashed (int index) const         { auto* s = slotAt (index); return s != nullptr && s->crashed.load(); }
bool PluginChain::isSlotFaulty (int index) const          { auto* s = slotAt (index); return s != nullptr && s->faulty.load(); }
bool PluginChain::isSlotMidiRouted (int index) const      { auto* s = slotAt (index); return s != nullptr && s->midiRouted.load(); }
bool PluginChain::isSlotPrepared (int index) const        { auto* s = slotAt (index); return s != nullptr && s->prepared; }
int PluginChain::getSlotMainBusChannels (int index) const { auto* s = slotAt (index); return s != nullptr ? s->mainBusChannels : 0; }

bool PluginChain::hasInstrument() const
{
    if (kind != keys)
        return false;

    for (auto* slot : slots)
        if (slot->instrument)
            return true;

    return false;
}

// Asks the plug-in for its state and remembers the answer as the saved state. If the call fails,
// or there is no usable instance, the last saved state is returned instead, so a crash does not
// lose the slot's settings.
void PluginChain::getSlotState (int index, juce::MemoryBlock& out)
{
    out.reset();
    auto* slot = slotAt (index);

    if (slot == nullptr)
        return;

    if (slot->instance != nullptr && ! slot->crashed.load())
    {
        auto* instance = slot->instance.get();
        juce::MemoryBlock state;
        const auto guard = FaultGuard::call ([&] { instance->getStateInformation (state); });

        if (guard == 0)
        {
            // Copied before the move, which leaves state without its data.
            slot->savedState = state;
            out = std::move (state);
            return;
        }

        if (guard > 0)
        {
            slot->crashed.store (true);
            crashedFlag.store (true);
        }
    }

    out = slot->savedState;
}

bool PluginChain::takeSlotChange (int index)
{
    auto* slot = slotAt (index);
    return slot != nullptr && slot->changes != nullptr && ChainSlotProcessor::takeFlag (slot->changes->changed);
}

void PluginChain::getSlotSavedState (int index, juce::MemoryBlock& out) const
{
    out.reset();

    if (auto* slot = slotAt (index))
        out = slot->savedState;
}

void PluginChain::setSlotDisplayName (int index, const juce::String& text)
{
    if (auto* slot = slotAt (index))
        slot->displayName = text.trim();
}

void PluginChain::setSlotIcon (int index, const juce::String& id)
{
    if (auto* slot = slotAt (index))
        slot->icon = id;
}

void PluginChain::setSlotBypassed (int index, bool shouldBeBypassed)
{
    auto* slot = slotAt (index);

    if (slot == nullptr)
        return;

    if (shouldBeBypassed)
    {
        // process() takes resetPending at the start of a block and passes the request on to every
        // slot in the published list, not just this one.
        slot->notesOffRequest.store (true);
        resetPending.store (true);
    }

    slot->bypassed.store (shouldBeBypassed);
    // Switching the bypass either way gives the slot a fresh start: the fault is cleared, and a
    // new one will be reported again.
    slot->faulty.store (false);
    slot->faultReported = false;
    refreshLatency();
}

void PluginChain::setSlotMidiRouted (int index, bool shouldBeRouted)
{
    auto* slot = slotAt (index);

    if (slot == nullptr)
        return;

    // Only a change from routed to unrouted asks for notes off; with the routing gone, the slot
    // would not get the ends of the notes it still holds.
    if (! shouldBeRouted && slot->midiRouted.load())
    {
        slot->notesOffRequest.store (true);
        resetPending.store (true);
    }

    slot->midiRouted.store (shouldBeRouted);
}

bool PluginChain::setSlotState (int index, const juce::MemoryBlock& state, Slot::StateSetter setter)
{
    auto* slot = slotAt (index);

    if (slot == nullptr || state.isEmpty())
        return false;

    if (! slot->applyState (state, setter))
    {
        // The slot's own flag is not enough: takeNewNames() looks at the slots only when the
        // chain's flag is set.
        if (slot->crashed.load())
            crashedFlag.store (true);

        return false;
    }

    // Replaced only after success, so a state the plug-in did not take never displaces the last
    // good one.
    slot->savedState = state;
    return true;
}

double PluginChain::getSlotTailSeconds (int index)
{
    auto* slot = slotAt (index);

    if (slot == nullptr || slot->instance == nullptr || slot->crashed.load())
        return 0.0;

    auto* instance = slot->instance.get();
    double seconds = 0.0;
    const auto guard = FaultGuard::call ([&] { seconds = instance->getTailLengthSeconds(); });

    if (guard > 0)
        markSlotCrashed (index);

    // Any failed call gives 0, but only a positive result marks the slot as crashed.
    return guard == 0 ? seconds : 0.0;
}

void PluginChain::markSlotCrashed (int index)
{
    if (auto* slot = slotAt (index))
    {
        slot->crashed.store (true);
        crashedFlag.store (true);
    }
}

//==============================================================================
void PluginChain::process (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& chainMidi, const juce::MidiBuffer* deviceMidi)
{
    // Lasts until the function returns. Everything below reads the slots through lists and not
    // through the members, which another thread may be editing.
    const ChainPublication::ScopedBlock block (published);
    const auto& lists = block.lists;
    const auto rate = sampleRate.load();

    // The rig change these lists carry starts (or ends) its crossfade here.
    if (lists.crossfade != playedCrossfade)
    {
        playedCrossfade = lists.crossfade;

        if (lists.crossfadeRuns)
            tail.begin();
        else
            tail.finish();

        // Stored after begin(): the other way round, isTailFinished() could see the new serial
        // together with the end of the old fade, and the tail would be disposed of before it
        // played.
        adoptedCrossfade.store (playedCrossfade);
    }

    if (ChainSlotProcessor::takeFlag (resetPending))
        for (auto* slot : lists.slots)
            slot->notesOffRequest.store (true);

    // A buffer that does not fit the tail ends the fade at once, and only the new slots are heard.
    if (tail.isFinished() || ! tail.fits (buffer))
    {
        tail.finish();
        processor.process (lists.slots, buffer, chainMidi, deviceMidi, rate);
    }
    else
    {
        // Comes before the new slots process the buffer in place, as the outgoing slots need the
        // same input when mix() runs them.
        tail.takeInput (buffer);
        processor.process (lists.slots, buffer, chainMidi, deviceMidi, rate);
        tail.mix (buffer, lists.tail, processor, rate);
    }

    sceneFade.apply (buffer, rate);
    // Relaxed is enough: it is a single number, and no other data is read on the strength of it.
    lastLatency.store (sumLatency (lists.slots), std::memory_order_relaxed);
}

int PluginChain::getLatencySamples()
{
    refreshLatency();
    return lastLatency.load();
}

bool PluginChain::isTailFinished() const noexcept
{
    // The tail alone is not enough. After serial 5 is published and before a block takes it up,
    // the tail can still report the end of fade 4; adoptedCrossfade is then 4, and the answer is
    // false.
    return tail.isFinished() && adoptedCrossfade.load() == crossfadeSerial;
}

bool PluginChain::takeNewNames (std::atomic<bool>& chainFlag, bool crashedNames, juce::StringArray& out)
{
    // Cleared before the slots are looked at, so a crash or fault during the loop sets it again
    // and the next call finds it. The reported marks keep a name from being given twice.
    if (! chainFlag.exchange (false))
        return false;

    bool any = false;

    for (auto* slot : slots)
    {
        const bool hit = crashedNames ? slot->crashed.load() : slot->faulty.load();
        auto& reported = crashedNames ? slot->crashReported : slot->faultReported;

        if (! hit || reported)
            continue;

        reported = true;

        if (crashedNames)
            ChainSlot::pinLibrary (slot->description);

        out.add (slot->displayName.isNotEmpty() ? slot->displayName
                 : slot->name.isNotEmpty()      ? slot->name
                                                : juce::String ("A plugin"));
        any = true;
    }

    return any;
}

bool PluginChain::takeNewlyCrashedNames (juce::StringArray& out)  { return takeNewNames (crashedFlag, true, out); }
bool PluginChain::takeNewlyFaultyNames (juce::StringArray& out)   { return takeNewNames (faultyFlag, false, out); }

//==============================================================================
void PluginChain::adoptSlotsFrom (PluginChain& staging, bool holdNewRig)
{
    // The settings may have changed since the staging chain loaded its plug-ins. It takes over
    // this chain's values first, because its prepareSlot() reads its own. All this happens before
    // the locks are taken, while this chain goes on playing.
    if (staging.sampleRate.load() != sampleRate.load()
        || staging.blockSize.load() != blockSize.load()
        || staging.numChannels.load() != numChannels.load())
    {
        staging.copyPrepareSettingsFrom (*this);

        for (auto* slot : staging.slots)
        {
            if (slot->instance == nullptr || slot->crashed.load())
                continue;

            slot->release();

            if (staging.prepareSlot (*slot).isNotEmpty())
                slot->bypassed.store (true);
        }
    }

    SlotList previousTail;

    {
        // This chain's lock comes first, then the staging chain's; code that takes both must keep
        // that order to avoid a deadlock.
        const juce::ScopedLock sl (edits);
        const juce::ScopedLock stagingLock (staging.edits);

        // Say A plays as the tail, B is held and C arrives: B goes back, A stays the tail and C
        // moves in. Without a hold, A playing in slots becomes the tail, and whatever was in the
        // tail goes back.
        if (tail.isHeld() && ! isTailFinished())
        {
            // The held slots were never heard: they go back, and the tail,
            // which is what plays, stays the tail.
            previousTail.swapWith (slots);
        }
        else
        {
            previousTail.swapWith (tailSlots);
            tailSlots.swapWith (slots);

            // The outgoing instrument's notes stop.
            if (kind == keys)
                for (auto* slot : tailSlots)
                    slot->notesOffRequest.store (true);
        }

        // Both branches have left slots empty, so the staging chain publishes its list without
        // these slots before this chain publishes them: no slot is in both published lists at
        // once.
        slots.swapWith (staging.slots);
        staging.publish();

        // Set before the publish, so the hold is already in place when a block sees the new serial
        // and begins the fade.
        tail.setHeld (holdNewRig);
        ++crossfadeSerial;
        crossfadeRuns = true;
        publish();
    }

    // A tail still ringing is cut off; the caller releases it with the staging chain.
    const juce::ScopedLock stagingLock (staging.edits);
    staging.slots.swapWith (previousTail);
    staging.publish();
}

void PluginChain::releaseCrossfade()
{
    tail.release();
}

void PluginChain::fadeOutAndWait()
{
    sceneFade.fadeOutAndWait (sampleRate.load());
}

void PluginChain::duck()
{
    sceneFade.duck (sampleRate.load());
}

void PluginChain::disposeFinishedTail()
{
    // Polled by a timer: nothing is published while there is nothing to dispose.
    if (tailSlots.isEmpty() || ! isTailFinished())
        return;

    // Declared outside the block, so the slots are released and deleted after the publish and
    // without holding the lock.
    SlotList finished;

    {
        const juce::ScopedLock sl (edits);
        finished.swapWith (tailSlots);
        publish();
    }

    for (auto* slot : finished)
        slot->release();
}

//==============================================================================
