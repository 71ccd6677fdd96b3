#include "audio/PluginChain.h"
#include "audio/GainRamp.h"
#include "audio/NonFiniteScan.h"
#include "platform/FaultGuard.h"
#include "rig/PresetSlot.h"

#include <pluginterfaces/vst/ivstcomponent.h>
#include <cmath>

#if JUCE_LINUX
 #include <dlfcn.h>
#endif

namespace
{
    constexpr double unpreparedRate = 48000.0;
    constexpr int unpreparedBlockSize = 128;

    const char* const notInListError = "Plugin is not in the scanned plugin list";

    bool isFault (int guardResult) noexcept { return guardResult != 0; }

    void addNotesOff (juce::MidiBuffer& midi)
    {
        for (int channel = 1; channel <= 16; ++channel)
        {
            midi.addEvent (juce::MidiMessage::controllerEvent (channel, 64, 0), 0);
            midi.addEvent (juce::MidiMessage::allNotesOff (channel), 0);
            midi.addEvent (juce::MidiMessage::allSoundOff (channel), 0);
        }
    }

    // The bytes an event takes inside a MidiBuffer: its time, its size and its data.
    int storedSize (const juce::MidiMessageMetadata& event) noexcept
    {
        return (int) (sizeof (juce::int32) + sizeof (juce::uint16)) + event.numBytes;
    }

    constexpr int notesOffBytes = 48 * (int) (sizeof (juce::int32) + sizeof (juce::uint16) + 3);

    // Appends the events of source that fit within limit bytes of dest; the
    // rest are dropped. Allocates nothing while dest has limit bytes reserved.
    void addEventsWithin (juce::MidiBuffer& dest, const juce::MidiBuffer& source, int limit) noexcept
    {
        for (const auto event : source)
        {
            if (dest.data.size() + storedSize (event) > limit)
                return;

            dest.addEvent (event.data, event.numBytes, event.samplePosition);
        }
    }

    // Cuts midi back to limit bytes, through scratch (the two swap storage).
    void keepWithin (juce::MidiBuffer& midi, juce::MidiBuffer& scratch, int limit) noexcept
    {
        if (midi.data.size() <= limit)
            return;

        scratch.clear();
        addEventsWithin (scratch, midi, limit);
        midi.swapWith (scratch);
    }

    // Takes a flag another thread raises. A plain read comes first: the
    // usual answer, not raised, then costs the audio thread no locked
    // instruction (and a flag raised just after is taken the next block).
    bool takeFlag (std::atomic<bool>& flag) noexcept
    {
        return flag.load (std::memory_order_relaxed) && flag.exchange (false);
    }

    bool isSilent (const juce::AudioBuffer<float>& buffer) noexcept
    {
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        {
            const auto* data = buffer.getReadPointer (ch);

            for (int i = 0; i < buffer.getNumSamples(); ++i)
                if (data[i] != 0.0f)
                    return false;
        }

        return true;
    }

    int samplesFor (double seconds, double rate, int atLeast = 0)
    {
        return juce::jmax (atLeast, (int) std::lround (juce::jmax (rate, 1.0) * seconds));
    }

    // A rig file may come from Windows: "\..." and "C:..." are absolute there.
    bool isAbsolutePath (const juce::String& path)
    {
        return path.startsWithChar ('/') || path.startsWithChar ('\\')
            || (path.length() > 1 && path[1] == ':');
    }

    juce::String fileNamePart (const juce::String& path)
    {
        return path.fromLastOccurrenceOf ("/", false, false).fromLastOccurrenceOf ("\\", false, false);
    }

    bool pathExists (const juce::String& path)
    {
        // Windows paths never exist here; VST3 bundles are folders.
        return path.startsWithChar ('/') && juce::File (path).exists();
    }

    // The plug-in library of a faulted instance stays mapped for the rest of the
    // run: JUCE unloads VST3 modules at shutdown, which would run the abandoned
    // instance's threads and destructors out of unmapped code.
    void pinPluginLibrary (const juce::PluginDescription& description)
    {
       #if JUCE_LINUX
        const juce::File bundle (description.fileOrIdentifier.startsWithChar ('/') ? description.fileOrIdentifier
                                                                                    : juce::String());

        if (bundle == juce::File())
            return;

        auto libraries = bundle.isDirectory() ? bundle.findChildFiles (juce::File::findFiles, true, "*.so")
                                              : juce::Array<juce::File> { bundle };

        for (const auto& library : libraries)
            if (auto* handle = dlopen (library.getFullPathName().toRawUTF8(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE))
                (void) handle;   // deliberately never closed
       #else
        juce::ignoreUnused (description);
       #endif
    }

    void sizeBuffer (juce::AudioBuffer<float>& buffer, int channels, int samples)
    {
        if (buffer.getNumChannels() != channels || buffer.getNumSamples() != samples)
            buffer.setSize (channels, samples);

        buffer.clear();
    }
}

//==============================================================================
PluginChain::Slot::~Slot()
{
    if (crashed.load())
    {
        // The plug-in faulted: its memory and locks are in an unknown state, so
        // it is abandoned on purpose rather than deleted (deleting calls into it).
        pinPluginLibrary (description);
        (void) instance.release();
        return;
    }

    // Stopped and released before it is deleted, on every path.
    releaseSlot (*this);

    if (crashed.load())
    {
        pinPluginLibrary (description);
        (void) instance.release();
        return;
    }

    if (instance != nullptr)
    {
        // JUCE's VST3 host lets go of a plug-in's component before its audio
        // processor interface; a plug-in that counts the two apart then finds
        // its processor still held and keeps the component until its module
        // unloads. One more reference on the component, dropped after the
        // delete, makes the component the last thing released. (Modules stay
        // loaded until the end of the process.)
        Steinberg::Vst::IComponent* component = nullptr;

        if (description.pluginFormatName == "VST3")
            component = static_cast<Steinberg::Vst::IComponent*> (instance->getPlatformSpecificData());

        // A fault while being deleted leaves whatever remains abandoned.
        auto* doomed = instance.release();
        (void) FaultGuard::call ([doomed, component]
        {
            if (component != nullptr)
                component->addRef();

            delete doomed;

            if (component != nullptr)
                component->release();
        });
    }
}

//==============================================================================
PluginChain::PluginChain (int chainKind) : kind (chainKind)
{
    FaultGuard::installHandlers();
}

PluginChain::~PluginChain()
{
    {
        const ChainLock::ScopedEdit sl (lock);

        for (auto* list : { &slots, &tailSlots })
            for (auto* slot : *list)
                releaseSlot (*slot);
    }

    tailSlots.clear();
    slots.clear();
}

void PluginChain::setPluginLookup (PluginLookup lookup)
{
    pluginLookup = std::move (lookup);
}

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
    return juce::isPositiveAndBelow (index, slots.size()) ? slots.getUnchecked (index) : nullptr;
}

int PluginChain::placementIndex (const Slot& slot, int index) const
{
    if (kind == keys && slot.instrument)
        return 0;

    const auto at = juce::isPositiveAndNotGreaterThan (index, slots.size()) ? index : slots.size();

    // Nothing goes before the keys chain's instrument.
    return hasInstrument() ? juce::jmax (1, at) : at;
}

void PluginChain::insertUnderLock (std::unique_ptr<Slot> slot, int index)
{
    const auto at = placementIndex (*slot, index);
    const ChainLock::ScopedEdit sl (lock);
    slots.insert (at, slot.release());
}

std::unique_ptr<juce::AudioPluginInstance> PluginChain::createInstance (const juce::PluginDescription& description,
                                                                        juce::AudioPluginFormatManager& formats,
                                                                        juce::String& error)
{
    error = {};
    juce::PluginDescription known;

    if (pluginLookup == nullptr || ! pluginLookup (description, known))
    {
        error = notInListError;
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
        pinPluginLibrary (known);
        (void) instance.release();
        error = "The plugin failed while opening";
        return {};
    }

    if (instance == nullptr && error.isEmpty())
        error = "Could not create plugin";

    return instance;
}

bool PluginChain::setSlotBusLayout (Slot& slot, int inputs, int outputs)
{
    auto& instance = *slot.instance;
    auto layout = instance.getBusesLayout();

    for (auto& bus : layout.inputBuses)
        bus = juce::AudioChannelSet::disabled();

    for (auto& bus : layout.outputBuses)
        bus = juce::AudioChannelSet::disabled();

    if ((inputs > 0 && layout.inputBuses.isEmpty()) || layout.outputBuses.isEmpty())
        return false;

    if (inputs > 0)
        layout.inputBuses.getReference (0) = juce::AudioChannelSet::canonicalChannelSet (inputs);

    layout.outputBuses.getReference (0) = juce::AudioChannelSet::canonicalChannelSet (outputs);

    return instance.checkBusesLayoutSupported (layout) && instance.setBusesLayout (layout);
}

juce::String PluginChain::prepareSlot (Slot& slot)
{
    if (slot.instance == nullptr || slot.crashed.load())
        return {};

    auto& instance = *slot.instance;
    instance.setPlayHead (playHead);

    const auto rate = sampleRate.load();
    const auto block = blockSize.load();

    if (rate <= 0.0)
        return {};

    juce::String error;
    bool done = false;

    const auto guard = FaultGuard::call ([&]
    {
        int acceptedOutputs = 0;

        if (! slot.instrument)
        {
            for (const int count : { juce::jmin (numChannels.load(), 2), 1 })
            {
                if (count > 0 && setSlotBusLayout (slot, count, count))
                {
                    acceptedOutputs = count;
                    break;
                }
            }
        }
        else
        {
            for (const int outputs : { 2, 1 })
            {
                juce::Array<int> inputCounts { 0 };

                if (instance.getBusCount (true) > 0)
                    if (const auto current = instance.getMainBusNumInputChannels(); current < 3)
                        inputCounts.addIfNotAlreadyThere (current);

                inputCounts.addIfNotAlreadyThere (2);
                inputCounts.addIfNotAlreadyThere (1);

                for (const auto inputs : inputCounts)
                {
                    if (inputs <= outputs && setSlotBusLayout (slot, inputs, outputs))
                    {
                        acceptedOutputs = outputs;
                        break;
                    }
                }

                if (acceptedOutputs > 0)
                    break;
            }
        }

        if (acceptedOutputs == 0)
        {
            error = "Plugin does not support a compatible mono or stereo main-bus layout";
            return;
        }

        slot.mainBusChannels = acceptedOutputs;
        instance.setRateAndBufferSizeDetails (rate, block);
        instance.prepareToPlay (rate, block);
        instance.reset();
        done = true;
    });

    if (guard > 0)
    {
        // A real fault, not an exception: never touch it again.
        slot.crashed.store (true);
        crashedFlag.store (true);
    }

    if (isFault (guard))
        return "Plugin failed while preparing to play";

    slot.prepared = done;
    return error;
}

void PluginChain::releaseSlot (Slot& slot)
{
    if (slot.instance != nullptr && slot.prepared && ! slot.crashed.load())
    {
        auto* instance = slot.instance.get();

        if (FaultGuard::call ([instance] { instance->releaseResources(); }) > 0)
            slot.crashed.store (true);
    }

    slot.prepared = false;
}

bool PluginChain::applyState (Slot& slot, const juce::MemoryBlock& state)
{
    if (state.isEmpty() || slot.instance == nullptr || slot.crashed.load())
        return true;

    auto* instance = slot.instance.get();
    const auto guard = FaultGuard::call ([&] { instance->setStateInformation (state.getData(), (int) state.getSize()); });

    if (guard > 0)
        slot.crashed.store (true);

    return ! isFault (guard);
}

//==============================================================================
juce::String PluginChain::insertPlugin (const juce::PluginDescription& description, juce::AudioPluginFormatManager& formats,
                                        const juce::MemoryBlock& state, bool bypassed, int index)
{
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

    auto slot = std::make_unique<Slot>();
    slot->instance = std::move (instance);
    slot->bypassed.store (bypassed);
    slot->instrument = kind == keys && description.isInstrument;
    slot->name = slot->instance->getName();
    slot->description = slot->instance->getPluginDescription();
    slot->savedState = state;

    error = prepareSlot (*slot);

    if (error.isNotEmpty())
        return error;

    if (! applyState (*slot, state))
        return "The plugin failed while opening";

    insertUnderLock (std::move (slot), index);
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
    slot->status = status.isNotEmpty() ? status : juce::String ("Unavailable");
    insertUnderLock (std::move (slot), index);
}

PluginChain::RestoreResult PluginChain::restoreSlot (juce::AudioPluginFormatManager& formats, const PresetSlot& presetSlot,
                                                     const juce::MemoryBlock& state, bool bypassed,
                                                     const RestoreOptions& options)
{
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

    if (old == nullptr || old->status.isEmpty())
        return {};

    juce::String error;
    auto instance = createInstance (old->description, formats, error);

    if (instance == nullptr)
        return error;

    auto slot = std::make_unique<Slot>();
    slot->instance = std::move (instance);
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

    if (! applyState (*slot, slot->savedState))
        return "The plugin failed while opening";

    std::unique_ptr<Slot> placeholder;

    {
        const ChainLock::ScopedEdit sl (lock);
        const auto at = slots.indexOf (old);
        placeholder.reset (slots.removeAndReturn (at));
        slots.insert (at, slot.release());
    }

    return {};
}

void PluginChain::makeSlotUnavailable (int index, const juce::String& status)
{
    auto* old = slotAt (index);

    if (old == nullptr)
        return;

    if (old->instance == nullptr)
    {
        old->status = status;
        return;
    }

    auto placeholder = std::make_unique<Slot>();
    getSlotState (index, placeholder->savedState);   // the saved state when the plug-in cannot give one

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
        const ChainLock::ScopedEdit sl (lock);
        const auto at = slots.indexOf (old);
        removed.reset (slots.removeAndReturn (at));
        slots.insert (at, placeholder.release());
    }

    releaseSlot (*removed);
}

void PluginChain::removeSlot (int index)
{
    std::unique_ptr<Slot> removed;

    {
        const ChainLock::ScopedEdit sl (lock);

        if (! juce::isPositiveAndBelow (index, slots.size()))
            return;

        removed.reset (slots.removeAndReturn (index));
    }

    releaseSlot (*removed);
}

void PluginChain::moveSlot (int from, int to)
{
    if (! juce::isPositiveAndBelow (from, slots.size()))
        return;

    const auto target = juce::jlimit (0, slots.size() - 1, to);

    if ((kind == keys && hasInstrument() && (from == 0 || target == 0)) || target == from)
        return;

    const ChainLock::ScopedEdit sl (lock);
    slots.move (from, target);
}

void PluginChain::releaseAllPlugins()
{
    SlotList all;

    {
        const ChainLock::ScopedEdit sl (lock);

        for (auto* list : { &slots, &tailSlots })
            while (! list->isEmpty())
                all.add (list->removeAndReturn (0));

        crossfadeHeld.store (false);
        tailFinished.store (true);
    }

    for (auto* slot : all)
        releaseSlot (*slot);
}

//==============================================================================
void PluginChain::prepareToPlay (double newRate, int newBlockSize, int newNumChannels)
{
    sampleRate.store (newRate);
    blockSize.store (newBlockSize);
    numChannels.store (newNumChannels);

    slotMidi.ensureSize (midiBufferBytes);
    tailMidi.ensureSize (midiBufferBytes);

    // The audio thread (a new one after every device start) installs this
    // stack in its first guarded call instead of making one there.
    FaultGuard::reserveThreadStack();

    const auto channels = juce::jmax (0, newNumChannels);
    const auto samples = juce::jmax (0, newBlockSize);
    sizeBuffer (silentScratch, channels, samples);
    dryScratch.prepare (channels, samples);
    sizeBuffer (tailInput, channels, samples);
    tailScratch.prepare (channels, samples);

    const ChainLock::ScopedEdit sl (lock);

    for (auto* slot : slots)
    {
        if (slot->crashed.load())
            continue;

        releaseSlot (*slot);

        if (prepareSlot (*slot).isNotEmpty())
            slot->bypassed.store (true);
    }

    for (auto* slot : tailSlots)
        releaseSlot (*slot);

    tailFinished.store (true);
}

void PluginChain::releaseResources()
{
    const ChainLock::ScopedEdit sl (lock);

    for (auto* list : { &slots, &tailSlots })
        for (auto* slot : *list)
            releaseSlot (*slot);

    tailFinished.store (true);
}

void PluginChain::setPlayHead (juce::AudioPlayHead* newPlayHead)
{
    playHead = newPlayHead;

    for (auto* slot : slots)
        if (slot->instance != nullptr && ! slot->crashed.load())
            slot->instance->setPlayHead (playHead);
}

void PluginChain::copyPrepareSettingsFrom (const PluginChain& other)
{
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

    for (auto* slot : slots)
        loaded += slot->status.isEmpty() ? 1 : 0;

    return loaded;
}

juce::AudioPluginInstance* PluginChain::getInstance (int index) const
{
    auto* slot = slotAt (index);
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
        slot->notesOffRequest.store (true);
        resetPending.store (true);
    }

    slot->bypassed.store (shouldBeBypassed);
    slot->faulty.store (false);
    slot->faultReported = false;
}

void PluginChain::setSlotMidiRouted (int index, bool shouldBeRouted)
{
    auto* slot = slotAt (index);

    if (slot == nullptr)
        return;

    if (! shouldBeRouted && slot->midiRouted.load())
    {
        slot->notesOffRequest.store (true);
        resetPending.store (true);
    }

    slot->midiRouted.store (shouldBeRouted);
}

bool PluginChain::setSlotState (int index, const juce::MemoryBlock& state)
{
    auto* slot = slotAt (index);

    if (slot == nullptr || state.isEmpty())
        return false;

    if (! applyState (*slot, state))
    {
        if (slot->crashed.load())
            crashedFlag.store (true);

        return false;
    }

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
    if (waitsForEdits.load())
    {
        const ChainLock::ScopedWaiting sl (lock);
        processLocked (buffer, chainMidi, deviceMidi);
        return;
    }

    const ChainLock::ScopedTry tl (lock);

    if (! tl.locked)
        return;   // an edit holds the lock: this block passes unprocessed

    processLocked (buffer, chainMidi, deviceMidi);
}

void PluginChain::processLocked (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& chainMidi, const juce::MidiBuffer* deviceMidi)
{
    if (takeFlag (resetPending))
        for (auto* slot : slots)
            slot->notesOffRequest.store (true);

    if (tailFinished.load()
        || buffer.getNumChannels() > tailInput.getNumChannels()
        || buffer.getNumSamples() > tailInput.getNumSamples())
    {
        tailFinished.store (true);
        processSlots (slots, buffer, chainMidi, deviceMidi);
        sceneFade.apply (buffer, sampleRate.load());
        return;
    }

    // Held, the crossfade stays at its start: the tail hears its input, the new slots are not heard.
    if (takeFlag (crossfadeRestart) || crossfadeHeld.load())
        elapsed = quiet = 0;

    tailInputSilent = isSilent (buffer);

    if (! tailInputSilent)
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            tailInput.copyFrom (ch, 0, buffer, ch, 0, buffer.getNumSamples());

    processSlots (slots, buffer, chainMidi, deviceMidi);
    mixTail (buffer);
    sceneFade.apply (buffer, sampleRate.load());
}

void PluginChain::processSlots (SlotList& list, juce::AudioBuffer<float>& buffer, juce::MidiBuffer& chainMidi,
                                const juce::MidiBuffer* deviceMidi)
{
    const auto step = GainRamp::stepFor (sampleRate.load());
    const bool canRamp = buffer.getNumChannels() <= dryScratch.getNumChannels()
                      && buffer.getNumSamples() <= dryScratch.getMaxSamples();

    for (auto* slot : list)
    {
        if (slot->instance == nullptr || slot->crashed.load())
            continue;

        const bool notesOff = takeFlag (slot->notesOffRequest);
        const float target = slot->bypassed.load() ? 1.0f : 0.0f;

        // A slot's first block, or one too large to ramp, takes its bypass at once.
        if (! slot->dryShareSet || ! canRamp)
        {
            slot->dryShare = target;
            slot->dryShareSet = true;
        }

        const bool ramping = slot->dryShare != target;

        if ((target == 0.0f || ramping) && ! slot->faulty.load())
        {
            if (! ramping)
            {
                processSlot (*slot, notesOff, buffer, chainMidi, deviceMidi);
                continue;
            }

            // Switching on or off: the plug-in keeps playing while its output
            // and its input cross over.
            auto& dry = dryScratch.view (buffer.getNumChannels(), buffer.getNumSamples());

            for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
                dry.copyFrom (ch, 0, buffer, ch, 0, buffer.getNumSamples());

            processSlot (*slot, notesOff, buffer, chainMidi, deviceMidi);
            GainRamp::mixToward (buffer, dry, slot->dryShare, target, step);
        }
        else if (notesOff && silentScratch.getNumChannels() > 0 && silentScratch.getNumSamples() > 0)
        {
            // A switched-off slot still gets its notes-off, on a buffer nobody hears.
            slotMidi.clear();
            addNotesOff (slotMidi);
            silentScratch.clear();

            const auto channels = juce::jmin (juce::jmax (slot->mainBusChannels, 1), silentScratch.getNumChannels());
            const auto samples = juce::jmin (buffer.getNumSamples(), silentScratch.getNumSamples());
            juce::AudioBuffer<float> view (silentScratch.getArrayOfWritePointers(), channels, samples);
            processSlotGuarded (*slot, view, slotMidi);
        }
    }
}

void PluginChain::processSlot (Slot& slot, bool notesOff, juce::AudioBuffer<float>& buffer, juce::MidiBuffer& chainMidi,
                               const juce::MidiBuffer* deviceMidi)
{
    const bool routedNow = deviceMidi != nullptr && ! deviceMidi->isEmpty() && slot.midiRouted.load();
    bool ok;

    if (! routedNow && ! notesOff)
    {
        // MIDI the plug-in writes flows on to the next slot.
        ok = processSlotMonoAware (slot, buffer, chainMidi);
        keepWithin (chainMidi, slotMidi, midiBufferBytes);
    }
    else
    {
        // The notes-off always fit.
        slotMidi.clear();
        addEventsWithin (slotMidi, chainMidi, midiBufferBytes - notesOffBytes);

        if (notesOff)
            addNotesOff (slotMidi);

        if (routedNow)
            addEventsWithin (slotMidi, *deviceMidi, midiBufferBytes);

        ok = processSlotMonoAware (slot, buffer, slotMidi);
        chainMidi.clear();
    }

    if (! ok)
    {
        buffer.clear();
        chainMidi.clear();
    }
}

bool PluginChain::processSlotMonoAware (Slot& slot, juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    if (slot.mainBusChannels == 1 && buffer.getNumChannels() > 1)
    {
        const auto n = buffer.getNumSamples();

        if (! slot.instrument)
        {
            auto* left = buffer.getWritePointer (0);
            const auto* right = buffer.getReadPointer (1);

            for (int i = 0; i < n; ++i)
                left[i] = (left[i] + right[i]) * 0.5f;
        }

        juce::AudioBuffer<float> mono (buffer.getArrayOfWritePointers(), 1, n);
        const bool ok = processSlotGuarded (slot, mono, midi);

        if (ok)
            buffer.copyFrom (1, 0, buffer, 0, 0, n);

        return ok;
    }

    return processSlotGuarded (slot, buffer, midi);
}

bool PluginChain::processSlotGuarded (Slot& slot, juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    auto* instance = slot.instance.get();

    if (isFault (FaultGuard::call ([&] { instance->processBlock (buffer, midi); })))
    {
        // Its state after the fault is unknown: never called, released or deleted again.
        slot.crashed.store (true);
        crashedFlag.store (true);
        return false;
    }

    if (NonFiniteScan::anyIn (buffer))
    {
        buffer.clear();
        midi.clear();
        slot.faulty.store (true);
        faultyFlag.store (true);
    }

    return true;
}

int PluginChain::getLatencySamples()
{
    const ChainLock::ScopedTry tl (lock);

    if (! tl.locked)
        return lastLatency.load();

    int total = 0;

    for (auto* slot : slots)
        if (slot->instance != nullptr && ! slot->bypassed.load() && ! slot->crashed.load())
            total += juce::jmax (0, slot->instance->getLatencySamples());

    lastLatency.store (total);
    return total;
}

bool PluginChain::takeNewNames (std::atomic<bool>& chainFlag, bool crashedNames, juce::StringArray& out)
{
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
            pinPluginLibrary (slot->description);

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
    if (staging.sampleRate.load() != sampleRate.load()
        || staging.blockSize.load() != blockSize.load()
        || staging.numChannels.load() != numChannels.load())
    {
        staging.copyPrepareSettingsFrom (*this);

        for (auto* slot : staging.slots)
        {
            if (slot->instance == nullptr || slot->crashed.load())
                continue;

            releaseSlot (*slot);

            if (staging.prepareSlot (*slot).isNotEmpty())
                slot->bypassed.store (true);
        }
    }

    SlotList previousTail;

    {
        const ChainLock::ScopedEdit sl (lock);
        const ChainLock::ScopedEdit stagingLock (staging.lock);

        if (crossfadeHeld.load() && ! tailFinished.load())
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

        slots.swapWith (staging.slots);
        crossfadeHeld.store (holdNewRig);
        crossfadeRestart.store (true);
        tailFinished.store (false);
    }

    // A tail still ringing is cut off; the caller releases it with the staging chain.
    const ChainLock::ScopedEdit stagingLock (staging.lock);
    staging.slots.swapWith (previousTail);
}

void PluginChain::releaseCrossfade()
{
    if (crossfadeHeld.exchange (false))
        crossfadeRestart.store (true);
}

void PluginChain::mixTail (juce::AudioBuffer<float>& buffer)
{
    const auto rate = sampleRate.load();
    const int muteTime = samplesFor (0.1, rate);
    const int fadeTime = samplesFor (0.03, rate, 1);
    const int crossfadePoint = muteTime + fadeTime;
    const int tailLimit = samplesFor (5.0, rate);
    const int finalFade = samplesFor (0.05, rate, 1);
    const int quietTime = samplesFor (0.3, rate);
    constexpr float quietLevel = 1.0e-4f;

    const auto n = buffer.getNumSamples();
    const auto channels = buffer.getNumChannels();

    auto& tail = tailScratch.view (channels, n);

    if (tailInputSilent)
        tail.clear();
    else
        for (int ch = 0; ch < channels; ++ch)
            tail.copyFrom (ch, 0, tailInput, ch, 0, n);

    // The old rig hears its input until the mute time, then fades it out.
    if (muteTime < elapsed + n)
    {
        for (int i = 0; i < n; ++i)
        {
            const auto f = juce::jlimit (0.0f, 1.0f, 1.0f - (float) (elapsed + i - muteTime) / (float) fadeTime);

            for (int ch = 0; ch < channels; ++ch)
                tail.getWritePointer (ch)[i] *= f;
        }
    }

    tailMidi.clear();
    processSlots (tailSlots, tail, tailMidi, nullptr);

    float peak = 0.0f;

    for (int i = 0; i < n; ++i)
    {
        const auto m = elapsed + i;
        const auto u = juce::jlimit (0.0f, 1.0f, (float) (tailLimit - m) / (float) finalFade);
        const auto t = 1.0f - juce::jlimit (0.0f, 1.0f, 1.0f - (float) (m - muteTime) / (float) fadeTime);

        for (int ch = 0; ch < channels; ++ch)
        {
            auto* out = buffer.getWritePointer (ch);
            const auto fromTail = u * tail.getReadPointer (ch)[i];
            out[i] = t * out[i] + fromTail;

            if (m >= crossfadePoint)
                peak = juce::jmax (peak, std::abs (fromTail));
        }
    }

    elapsed += n;

    if (crossfadePoint < elapsed)
        quiet = peak < quietLevel ? quiet + n : 0;

    if (elapsed >= tailLimit || quiet >= quietTime)
        tailFinished.store (true);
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
    if (! tailFinished.load())
        return;

    SlotList finished;

    {
        const ChainLock::ScopedEdit sl (lock);

        if (tailSlots.isEmpty())
            return;

        finished.swapWith (tailSlots);
    }

    for (auto* slot : finished)
        releaseSlot (*slot);
}

//==============================================================================
juce::String getUnavailableStatus (const juce::PluginDescription& description, const juce::String& error)
{
    if (description.pluginFormatName == "AudioUnit")
        return "Mac only";

    const auto& file = description.fileOrIdentifier;

    // Only plug-ins of the scanned list are loaded; one missing there is not installed.
    if ((isAbsolutePath (file) && ! pathExists (file)) || error == notInListError)
        return "Not installed";

    if (error.startsWith ("Choose an instrument") || error.startsWith ("Add audio effects"))
        return "Wrong slot";

    return "Could not load";
}

juce::String describeUnavailablePlugin (const juce::PluginDescription& description,
                                        const juce::String& status, const juce::String& error)
{
    const auto name = description.name.isNotEmpty() ? description.name : juce::String ("A plugin");

    if (status == "Mac only")
        return name + " is an Audio Unit, which runs only on macOS";

    if (status == "Not installed" && description.pluginFormatName == "AudioUnit")
        return name + " is not installed (Audio Unit)";

    if (status == "Not installed")
    {
        const auto& path = description.fileOrIdentifier;
        const auto file = isAbsolutePath (path) ? fileNamePart (path) : path;

        if (file.isNotEmpty() && file != name)
            return name + " is not installed (" + file + ")";

        return name + " is not installed";
    }

    return name + ": " + error;
}
