/*
 * Hosts a chain of plug-ins inside one DAW plug-in and keeps three records of it in step by slot
 * index: the live chain, the preset in rig that describes it, and the tracking data that tells
 * whether a sound was changed. Audio goes from processBlock through processInChunks to the audio
 * path. Work for the message thread is done by timerTick and asyncUpdate, and DAW threads that
 * need its result wait on handOver. Most edits change the records, set the edited flag and end in
 * send(), which refreshes the cached state and tells the editors.
 */
#include "fxplugin/TonmarrFxProcessor.h"
#include "fxplugin/TonmarrFxEditor.h"
#include "fxplugin/FxLeftovers.h"
#include "fxplugin/FxLog.h"
#include "fxplugin/FxRigCapture.h"
#include "fxplugin/LibraryWriter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>

namespace
{
    // Atomic because instances may be created on different threads. The numbers start at 1 and
    // tell the instances apart in the log.
    std::atomic<int> instanceCounter { 0 };

    constexpr int timerIntervalMs = 30;
    // 34 ticks of 30 ms are 1020 ms, just over a second between two checks.
    constexpr int editCheckTicks = 34;

    // How long a DAW thread waits for the message thread: to prepare the
    // chain (and restore a state set before) and, in an offline render, to
    // switch the scenes asked for.
    constexpr int prepareWaitMs = 2000;
    constexpr int offlineWaitMs = 5000;
    constexpr int offlineSceneWaitMs = 1000;
    // Upper limit for the tail of one slot, so that a plug-in reporting an extreme value cannot
    // make the DAW render on for hours.
    constexpr double maxTailSeconds = 60.0;

    // The plug-in's own VST3 identity, as JUCE's wrapper builds its class id
    // from the manufacturer and plug-in codes of the build.
    constexpr juce::uint32 manufacturerCode = 0x546f6e6d;   // 'Tonm'
    constexpr juce::uint32 pluginCode = 0x546e4678;         // 'TnFx'

    int ownUniqueId()
    {
        // Unsigned on purpose: the products exceed 32 bits and have to wrap, which is undefined
        // for signed integers. The order of the four parts matters, as each step multiplies what
        // came before.
        juce::uint32 value = 0;

        for (auto part : { 0xABCDEF01u, 0x9182FAEBu, manufacturerCode, pluginCode })
            value = value * 31 + part;

        return (int) value;
    }

    bool isMessageThread()
    {
        // Also false when the process has no message manager at all.
        return juce::MessageManager::existsAndIsCurrentThread();
    }

    juce::String pluginsWord (int count)
    {
        // The leading space belongs to the word, so callers append it straight to the number; 0
        // takes the plural.
        return count == 1 ? " plugin" : " plugins";
    }

    // General notation with at most six significant digits: 48000, 44100, 88200.
    juce::String rateText (double rate)
    {
        char text[32];
        std::snprintf (text, sizeof (text), "%g", rate);
        return text;
    }
}

//==============================================================================
juce::Optional<juce::AudioPlayHead::PositionInfo> TonmarrFxProcessor::ForwardingPlayHead::getPosition() const
{
    // The DAW's play head is looked up on each call, because the host may set another one at any
    // time while the chain keeps this one object. Without a play head the answer is an empty
    // position.
    if (auto* head = owner.getPlayHead())
        return head->getPosition();

    return {};
}

//==============================================================================
TonmarrFxProcessor::TonmarrFxProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      instanceNumber (++instanceCounter),
      library (RigLibrary::getShared()),
      inventory (PluginInventory::getShared())
{
    formats.addFormat (new juce::VST3PluginFormat());
    chain.setPlayHead (&forwardingPlayHead);

    // Plug-ins are created only from the application's scanned list.
    chain.setPluginLookup ([inv = inventory] (const juce::PluginDescription& wanted, juce::PluginDescription& known)
    {
        return inv->findKnown (wanted, known);
    });

    // The base class takes ownership of the parameter, hence release(); the listener can be added
    // only once the parameter exists.
    addParameter (scenes.createParameter().release());
    scenes.getParameter()->addListener (this);

    writeFxLog (juce::String ("Tonmarr FX ") + versionText + " instantiated (#" + juce::String (instanceNumber)
                + ") in " + juce::PluginHostType().getHostDescription());

    setStatus ("Choose a preset from your Tonmarr library.", 0);

    // A cached state exists before a DAW asks from another thread.
    recacheState();
    // Started last, since ticks may reach this object from here on and need its members, status
    // and cached state in place.
    link->start (timerIntervalMs);
}

TonmarrFxProcessor::~TonmarrFxProcessor()
{
    // Nothing of the message thread reaches this processor from here on.
    link->cut();
    // The base class owns the parameter and is destroyed after this class's members, so the
    // listener has to come off before those members go.
    scenes.getParameter()->removeListener (this);

    // Does not create a manager, which would be wrong in a process that is already shutting down.
    auto* messages = juce::MessageManager::getInstanceWithoutCreating();

    if (messages == nullptr || messages->currentThreadHasLockedMessageManager())
    {
        // The message thread's own work, done here: on that thread, under
        // its lock, or with no message thread left in the process.
        hostedWindows->closeAll();
        // The windows were closed first because a plug-in's editor has to be deleted before the
        // plug-in itself.
        const juce::ScopedLock sl (processorLock);
        chain.releaseAllPlugins();
    }
    else
    {
        // The windows, the plug-ins and the link go to the message thread;
        // this thread never waits for it. The play head goes with this processor.
        chain.setPlayHead (nullptr);
        (new FxLeftovers (std::move (hostedWindows), chain.takeAllSlots(), std::move (link)))->post();
    }

    writeFxLog ("Tonmarr FX #" + juce::String (instanceNumber) + " removed");
}

//==============================================================================
void TonmarrFxProcessor::log (const juce::String& text) const
{
    writeFxLog ("#" + juce::String (instanceNumber) + " " + text);
}

// Last step of a change. The labels come first and the editors last, so that whoever reacts to the
// message finds labels and cached state already up to date.
void TonmarrFxProcessor::send()
{
    // Whatever changed, the DAW's next state request off the message thread
    // gets it even when it cannot wait.
    scenes.refreshSceneLabels();
    recacheState();
    link->getChanges().sendChangeMessage();
}

// Only stores the text; callers follow with send() when the editors should hear of it. Severity 0
// is used for ordinary results, 1 for a rig with something missing or a plug-in that could not be
// added or opened, and 2 for crashes, invalid audio and library failures.
void TonmarrFxProcessor::setStatus (const juce::String& text, int severity)
{
    statusText = text;
    statusSeverity = severity;
}

bool TonmarrFxProcessor::isTonmarrFx (const juce::PluginDescription& d)
{
    // Either test is enough: the name matches in any format, the id matches a VST3 listed under
    // another name. An id of 0 means none was given and must not match.
    return d.name.trim().equalsIgnoreCase ("Tonmarr FX")
        || (d.pluginFormatName == "VST3" && d.uniqueId != 0 && d.uniqueId == ownUniqueId());
}

juce::AudioProcessorEditor* TonmarrFxProcessor::createEditor()
{
    return new TonmarrFxEditor (*this);
}

bool TonmarrFxProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    if (layouts.inputBuses.size() != 1 || layouts.outputBuses.size() != 1)
        return false;

    const auto in = layouts.getMainInputChannelSet();
    const auto out = layouts.getMainOutputChannelSet();
    const auto monoOrStereo = [] (const juce::AudioChannelSet& s)
    {
        return s == juce::AudioChannelSet::mono() || s == juce::AudioChannelSet::stereo();
    };

    // Allows mono to mono, mono to stereo and stereo to stereo. Stereo to mono is refused, because
    // the output would have fewer channels than the input.
    return monoOrStereo (in) && monoOrStereo (out) && out.size() >= in.size();
}

//==============================================================================
void TonmarrFxProcessor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    {
        const juce::ScopedLock sl (processorLock);
        // A host may announce 0 samples; the buffers are then prepared for at least one.
        const auto blockSize = juce::jmax (1, maximumExpectedSamplesPerBlock);

        // The DAW does not process while it prepares: the buffers change without a hand-over.
        audio.prepare (blockSize);

        // Hosts tend to prepare repeatedly with the same values, so only a change is logged. The
        // values are stored because prepareChain may run later, on another thread and without
        // arguments.
        if (sampleRate != lastSampleRate || blockSize != lastBlockSize)
        {
            log ("audio configuration: " + rateText (sampleRate) + " Hz, " + juce::String (blockSize) + " samples, " + juce::String (getTotalNumInputChannels())
                 + " in / " + juce::String (getTotalNumOutputChannels()) + " out");
            lastSampleRate = sampleRate;
            lastBlockSize = blockSize;
        }

        // The lock is held here and taken again in prepareChain, which works because JUCE's
        // critical sections are re-entrant.
        if (isMessageThread())
        {
            prepareChain();
            return;
        }

        // The mute goes up before the request, so the chain is not played in between. The lock
        // ends with this block, ahead of any waiting: prepareChain needs it on the message thread,
        // and a wait that held it could not succeed.
        audio.mutedUntilPrepared.store (true);
        preparePending.store (true);
    }

    // Hosted plug-ins are prepared on the message thread. An offline render
    // waits for that before its first block. In real time the DAW may play
    // as soon as this returns: a short wait (for a state set before, too)
    // lets it begin with the rig, and a busy message thread costs silence
    // until it is done, never a DAW thread held for long.
    if (! isNonRealtime())
        handOver.waitFor ([this] { return ! preparePending.load() && ! stateBlocks.hasPending(); }, prepareWaitMs);
    else
        link->trigger();
}

void TonmarrFxProcessor::prepareChain()
{
    const juce::ScopedLock sl (processorLock);
    // Cleared under the same lock that prepareToPlay holds when setting it. A newer request
    // therefore either has its values used below or sets the flag again afterwards.
    preparePending.store (false);
    // The chain is prepared for two channels, whatever the DAW's bus layout is.
    chain.prepareToPlay (lastSampleRate, lastBlockSize, 2);
    // The mute is lifted only once the chain is ready for the new rate and block size.
    audio.mutedUntilPrepared.store (false);
    updateLatencyAndTail();
}

void TonmarrFxProcessor::releaseResources()
{
    // On another thread the call does nothing and the chain stays prepared, because hosted
    // plug-ins are handled on the message thread. The next prepareToPlay sets them up again.
    if (! isMessageThread())
        return;

    const juce::ScopedLock sl (processorLock);
    chain.releaseResources();
}

void TonmarrFxProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    processInChunks (buffer, midi, false);
}

void TonmarrFxProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    processInChunks (buffer, midi, true);
}

void TonmarrFxProcessor::processInChunks (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, bool hostBypass)
{
    const juce::ScopedNoDenormals noDenormals;

    // In real time the message thread's timer picks up what waits for it;
    // nothing here posts, locks or allocates.
    if (isNonRealtime() && needsMessageThread())
        awaitMessageThread();

    audio.process (buffer, midi, getTotalNumInputChannels(), getTotalNumOutputChannels(), hostBypass, chain);
}

bool TonmarrFxProcessor::needsMessageThread() const noexcept
{
    // Names the three things a rendered block may have to wait for: a scene request, an unprepared
    // chain and a project state not yet restored. The mute flag serves for the second because
    // prepareChain clears it after preparing the chain.
    return scenes.getRequests().hasUnapplied() || audio.mutedUntilPrepared.load() || stateBlocks.hasPending();
}

void TonmarrFxProcessor::awaitMessageThread()
{
    // A host that renders on the message thread: do the work here.
    if (isMessageThread())
    {
        link->runPendingUpdate();
        return;
    }

    // The message thread switches the scenes asked for up to this block. One
    // that does not do it in time (an export that holds it up, so that it
    // never runs) leaves them to this thread: every change is in the render
    // at its block. Until that thread runs again, no later change waits.
    if (scenes.getRequests().hasUnapplied())
    {
        // Read once before the wait, so requests that arrive meanwhile do not prolong it.
        const auto serial = scenes.getRequests().lastRequested();

        if (! handOver.waitFor ([this, serial] { return scenes.getRequests().isApplied (serial); }, offlineSceneWaitMs))
        {
            // exchange() lets only the first timeout write the log line; timerTick resets the flag
            // when the message thread runs again.
            if (! switchingOffMessageThread.exchange (true))
                log ("offline render: the message thread did not run within " + juce::String (offlineSceneWaitMs)
                     + " ms; the render switches scenes itself");

            scenes.applyRequests (FxRigScenes::StatePath::direct);
        }
    }

    // The result is not used: after 5 seconds the block is processed whether or not the work was
    // done, so a stuck message thread slows the render but cannot hang it here.
    handOver.waitFor ([this] { return ! audio.mutedUntilPrepared.load() && ! stateBlocks.hasPending(); }, offlineWaitMs);
}

void TonmarrFxProcessor::updateLatencyAndTail()
{
    // A bypassed chain adds no delay, so the DAW has nothing to compensate for.
    const auto latency = audio.chainBypassed.load() ? 0 : chain.getLatencySamples();
    audio.latency.store (latency);

    if (latency != getLatencySamples())
    {
        if (lastSampleRate > 0.0)
            log ("latency now " + juce::String (latency) + " samples");

        setLatencySamples (latency);
    }

    // The tail is the longest of the active slots and not their sum. Tails of 2.5 s, 90 s and
    // infinity give 60 s: the second is limited to maxTailSeconds and the infinite one is skipped.
    double longest = 0.0;

    for (int i = 0; i < chain.getNumSlots(); ++i)
    {
        if (chain.getInstance (i) == nullptr || chain.isSlotBypassed (i))
            continue;

        const auto seconds = chain.getSlotTailSeconds (i);

        if (std::isfinite (seconds))
            longest = juce::jmax (longest, juce::jlimit (0.0, maxTailSeconds, seconds));
    }

    tail.store (longest);
}

//==============================================================================
void TonmarrFxProcessor::timerTick()
{
    // Tells threads waiting on handOver that the message thread is alive, before any longer work
    // begins.
    handOver.ran();

    // Scenes a render switched while this thread did not run: the plug-ins
    // take their states through the host (applyRequests), the editor hears.
    const auto changedElsewhere = changedOffMessageThread.exchange (false);
    scenes.applyRequests();
    switchingOffMessageThread.store (false);

    if (changedElsewhere)
        send();

    ++tickCount;

    // Every 240 ms, to notice plug-ins that change latency or tail on their own. The lock is only
    // tried, as the next round comes soon and a tick should not stall behind a load.
    if (tickCount % 8 == 0)
    {
        const juce::ScopedTryLock tl (processorLock);

        if (tl.isLocked())
            updateLatencyAndTail();
    }

    // At most once a second per slot.
    if (tickCount % editCheckTicks == 0)
        detectEdits();

    announceFaults();
}

void TonmarrFxProcessor::announceFaults()
{
    juce::StringArray crashed;

    // This runs on every tick and relies on the call being true only for fresh crashes; otherwise
    // the status would be rewritten every 30 ms.
    if (chain.takeNewlyCrashedNames (crashed))
    {
        for (int i = 0; i < chain.getNumSlots(); ++i)
            if (chain.isSlotCrashed (i))
                hostedWindows->closeFor (chain.getInstanceUnchecked (i));

        const auto names = crashed.joinIntoString (", ");
        setStatus (names + " stopped working and was switched off. The rest of the rig keeps playing.", 2);
        log ("hosted plugin crashed and was isolated: " + names);
        send();
    }

    juce::StringArray faulty;

    // Unlike a crash, invalid audio leaves the plug-in's window open, and the status tells the
    // player how to switch the slot back on.
    if (chain.takeNewlyFaultyNames (faulty))
    {
        const auto names = faulty.joinIntoString (", ");
        setStatus (names + " produced invalid audio and was switched off. The rest of the rig keeps playing; "
                           "switch it off and on again to retry.", 2);
        log ("hosted plugin produced invalid audio and was switched off: " + names);
        send();
    }
}

void TonmarrFxProcessor::parameterValueChanged (int, float newValue)
{
    // May run on the DAW's audio thread, so the value is only passed on. The index is ignored,
    // because this object listens to a single parameter.
    scenes.parameterChanged (newValue);
}

void TonmarrFxProcessor::asyncUpdate()
{
    // The order of the steps counts. The chain is prepared before a project state fills it, scene
    // requests then apply to the restored rig, and a requested state is built after both so that
    // it contains them. Waiting threads are woken last, when all of it is done.
    if (preparePending.load())
        prepareChain();

    projectState.restorePending();
    scenes.applyRequests();

    projectState.buildRequested();

    handOver.ran();
}

//==============================================================================
// The rig
PluginChain::RestoreOptions TonmarrFxProcessor::restoreOptions() const
{
    PluginChain::RestoreOptions options;
    // An empty text lets the plug-in through and any other is the reason for refusing it. This
    // keeps a preset that contains Tonmarr FX from loading the plug-in inside itself.
    options.preCheck = [] (const juce::PluginDescription& d)
    {
        return isTonmarrFx (d) ? juce::String ("Not supported in Tonmarr FX") : juce::String();
    };
    options.isDisabled = [inv = inventory] (const juce::PluginDescription& d) { return inv->isDisabled (d); };
    options.resolveDescription = [inv = inventory] (const juce::PluginDescription& d) { return inv->resolve (d); };
    return options;
}

// Closes the windows before their plug-ins go and mutes before the chain is emptied. It leaves the
// audio muted: activateRig and resetToEmptyRig lift the mute once the new gains are stored. Both
// run it under processorLock.
void TonmarrFxProcessor::releaseRig()
{
    hostedWindows->closeAll();
    audio.muted.store (true);
    chain.releaseAllPlugins();
}

void TonmarrFxProcessor::activateRig (const Preset& preset, const juce::String& source)
{
    const juce::ScopedLock sl (processorLock);
    const auto rigName = preset.name.isNotEmpty() ? preset.name : juce::String ("(unnamed rig)");
    const auto count = preset.guitarSlots.size();

    log ("loading rig \"" + rigName + "\" (" + juce::String (count) + pluginsWord (count) + ")");

    releaseRig();
    inventory->refresh();

    // A preset may carry a scene number out of range: a negative one becomes the first scene, one
    // too high the last. State and bypass below are then read for this same scene.
    const auto scene = juce::jlimit (0, numScenes - 1, preset.activeScene);
    const auto options = restoreOptions();
    juce::StringArray notices;

    for (const auto& slot : preset.guitarSlots)
    {
        const auto& d = slot.description;
        writeFxLog ("  resolving " + d.name + " (" + d.pluginFormatName + ", " + d.fileOrIdentifier + ")");

        const auto& state = slot.getSceneState (scene);
        const auto result = chain.restoreSlot (formats, slot, state, slot.getSceneBypassed (scene), options);

        if (result.loaded)
        {
            writeFxLog ("  loaded " + d.name + (state.isEmpty() ? "" : ", state restored"));
        }
        else
        {
            writeFxLog ("  unavailable: " + d.name + " - " + result.status
                        + (result.message.isNotEmpty() ? " (" + result.message + ")" : juce::String()));
            // A slot that fails does not stop the load; its reason joins the status text. A
            // failure without a message is reported as a plug-in disabled in the application.
            notices.add (result.message.isNotEmpty() ? result.message : d.name + " is disabled in Tonmarr");
        }
    }

    // The whole preset is kept, slots that did not load included, so the rig still describes them;
    // only the scene number is corrected.
    rig = preset;
    rig.activeScene = scene;
    rigPresent = true;
    sourceName = source;
    // 0 means that no library copy is known, which turns off the comparison in isLibraryCopyNewer.
    // loadPresetFromLibrary fills in the real value afterwards.
    libraryHash = 0;
    stateBlocks.dropPendingAndKept();

    audio.inputGain.store (FxAudioPath::gainFromDb (preset.inputGainDb));
    // Adding decibels multiplies the gains: -3 dB and +3 dB add up to 0 dB, which leaves the level
    // unchanged.
    audio.outputGain.store (FxAudioPath::gainFromDb (preset.guitarGainDb + preset.outputGainDb));
    audio.chainBypassed.store (preset.guitarBypassed);
    // Unmuted last, so the first audible block already has the new gains and bypass.
    audio.muted.store (false);

    updateLatencyAndTail();
    edited = false;
    // Takes the sounds just loaded as the unedited state and sizes the scene markers to the chain
    // before updateSceneMarkers works on them.
    resetEditBaseline();
    scenes.updateSceneMarkers();
    scenes.syncSceneParameter();

    // Missing plug-ins take precedence over a switched-off chain, and the plain count appears only
    // when neither applies.
    if (! notices.isEmpty())
        setStatus (notices.joinIntoString ("\n"), 1);
    else if (preset.guitarBypassed)
        setStatus ("This preset has the guitar chain switched off in Tonmarr.", 1);
    else
        setStatus (juce::String (count) + pluginsWord (count) + " loaded.", 0);

    recacheState();

    log ("rig activated: \"" + rigName + "\", " + juce::String (chain.getNumLoadedSlots()) + " of "
         + juce::String (count) + " plugins, latency " + juce::String (getLatencySamples()) + " samples");
    send();
}

Preset TonmarrFxProcessor::captureRig()
{
    return FxRigCapture::capture (rig, chain);
}

bool TonmarrFxProcessor::loadPresetFromLibrary (const juce::String& name)
{
    library->reloadIfChanged (false);
    Preset preset;

    // On failure the current rig stays loaded and keeps playing.
    if (! library->getPreset (name, preset))
    {
        setStatus ("\"" + name + "\" is no longer in your Tonmarr library.", 2);
        log ("preset not found: " + name);
        send();
        return false;
    }

    activateRig (preset, name);
    // Set after activateRig, which resets it to 0. The state is cached again because the one made
    // during activation did not yet have this value.
    libraryHash = library->getPresetHash (name);
    recacheState();
    return true;
}

// Returns an empty text on success and the error otherwise. On an error rig, source name and
// edited flag stay as they were, so the player can try again.
juce::String TonmarrFxProcessor::saveToLibrary (const juce::String& name, const juce::String& group)
{
    const juce::ScopedLock sl (processorLock);

    auto p = captureRig();
    p.name = name.trim();
    p.group = group.trim();
    p.normaliseScenes();

    const auto count = p.guitarSlots.size();
    const auto error = saveRigToLibrary (p);

    if (error.isNotEmpty())
    {
        log ("could not save \"" + p.name + "\" to the Tonmarr library: " + error);
        setStatus (error, 2);
        send();
        return error;
    }

    // The saved copy becomes the current rig, so the trimmed name and group and the normalised
    // scenes apply here too.
    rig = p;
    rigPresent = true;
    sourceName = p.name;
    edited = false;
    resetEditBaseline();
    // Forces a reload so that the hash is that of the version just written; with the old one the
    // player's own save could look like a newer library copy.
    library->reloadIfChanged (true);
    libraryHash = library->getPresetHash (p.name);
    recacheState();

    log ("saved \"" + p.name + "\" to the Tonmarr library (" + juce::String (count) + pluginsWord (count) + ")");
    setStatus ("Saved \"" + p.name + "\" to your Tonmarr library.", 0);
    send();
    return {};
}

// Neither locks nor notifies: clearRig takes the lock before calling it and sends the change
// afterwards.
void TonmarrFxProcessor::resetToEmptyRig()
{
    releaseRig();
    rig = Preset();
    rigPresent = false;
    sourceName = {};
    libraryHash = 0;

    audio.inputGain.store (1.0f);
    audio.outputGain.store (1.0f);
    audio.chainBypassed.store (false);
    audio.muted.store (false);

    updateLatencyAndTail();
    edited = false;
    resetEditBaseline();
    tracking.sceneMarkers.fill (false);
}

void TonmarrFxProcessor::clearRig()
{
    const juce::ScopedLock sl (processorLock);

    stateBlocks.dropPendingAndKept();
    resetToEmptyRig();
    scenes.syncSceneParameter();
    recacheState();

    setStatus ("Empty rig: audio passes through.", 0);
    log ("rig cleared");
    send();
}

juce::String TonmarrFxProcessor::addPlugin (const juce::PluginDescription& description, int position)
{
    // These two refusals only return their text; status, log and rig are left alone.
    if (description.isInstrument)
        return "Instruments go in a Keys rig in Tonmarr; Tonmarr FX plays effects.";

    if (isTonmarrFx (description))
        return "Tonmarr FX cannot load itself.";

    const juce::ScopedLock sl (processorLock);
    inventory->refresh();
    const auto count = chain.getNumSlots();
    // The position equal to the count is valid and means the end. With 3 slots, 0 to 3 are taken
    // as given, while -1 or 9 become 3.
    const auto at = juce::isPositiveAndNotGreaterThan (position, count) ? position : count;

    log ("adding " + description.name + " (" + description.fileOrIdentifier + ")");

    const auto error = chain.insertPlugin (description, formats, {}, false, at);

    if (error.isNotEmpty())
    {
        writeFxLog ("  could not add " + description.name + ": " + error);
        setStatus (description.name + " could not be added: " + error, 1);
        send();
        return error;
    }

    PresetSlot slot;
    // Read back from the chain and not copied from the argument, because the plug-in lookup may
    // have replaced it with the scanned entry.
    chain.getSlotDescription (at, slot.description);
    slot.scenesEnabled = true;
    rig.guitarSlots.insert (at, slot);

    juce::MemoryBlock state;
    chain.getSlotState (at, state);
    // The state right after loading becomes the baseline, so detectEdits reacts only to what the
    // player changes later.
    tracking.insert (at, state);

    rigPresent = true;
    updateLatencyAndTail();
    edited = true;
    setStatus ("Added " + description.name + ".", 0);
    send();
    return {};
}

void TonmarrFxProcessor::removePlugin (int i)
{
    if (! juce::isPositiveAndBelow (i, chain.getNumSlots()))
        return;

    const juce::ScopedLock sl (processorLock);
    // Read before the slot goes, since the log and the status still need the name afterwards.
    const auto title = getSlotStatusText (i).title;

    // The window has to go before its plug-in. A crashed slot is reached through the unchecked
    // getter and takes a different closing call than a working one.
    if (chain.isSlotCrashed (i))
        hostedWindows->closeFor (chain.getInstanceUnchecked (i));
    else if (auto* instance = chain.getInstance (i))
        hostedWindows->deleteFor (instance);

    chain.removeSlot (i);

    if (juce::isPositiveAndBelow (i, rig.guitarSlots.size()))
        rig.guitarSlots.remove (i);

    tracking.remove (i);

    log ("removed " + title);
    updateLatencyAndTail();
    edited = true;
    setStatus ("Removed " + title + ".", 0);
    send();
}

void TonmarrFxProcessor::moveSlot (int from, int to)
{
    const auto count = chain.getNumSlots();

    if (! juce::isPositiveAndBelow (from, count))
        return;

    // A target out of range is moved to the nearest end, while a bad source was refused above.
    // With 4 slots, moving 1 to 9 means 1 to 3 and turns A B C D into A C D B; moving 3 to 9
    // changes nothing and does not mark the rig as edited.
    to = juce::jlimit (0, count - 1, to);

    if (from == to)
        return;

    const juce::ScopedLock sl (processorLock);
    chain.moveSlot (from, to);

    if (juce::isPositiveAndBelow (from, rig.guitarSlots.size()) && juce::isPositiveAndBelow (to, rig.guitarSlots.size()))
        rig.guitarSlots.move (from, to);

    // Moved only when there is one entry per slot; with other sizes the indices would not refer to
    // the same slots.
    if (tracking.size() == count)
        tracking.move (from, to);

    edited = true;
    send();
}

void TonmarrFxProcessor::renameSlot (int i, const juce::String& name)
{
    if (! juce::isPositiveAndBelow (i, chain.getNumSlots()))
        return;

    const juce::ScopedLock sl (processorLock);
    const auto trimmed = name.trim();

    // Compared after trimming, so confirming the old name, even with spaces around it, does not
    // count as an edit.
    if (trimmed == chain.getSlotDisplayName (i))
        return;

    chain.setSlotDisplayName (i, trimmed);

    if (juce::isPositiveAndBelow (i, rig.guitarSlots.size()))
        rig.guitarSlots.getReference (i).displayName = trimmed;

    edited = true;
    send();
}

void TonmarrFxProcessor::setSlotBypassed (int i, bool bypassed)
{
    if (! juce::isPositiveAndBelow (i, chain.getNumSlots()) || chain.isSlotBypassed (i) == bypassed)
        return;

    chain.setSlotBypassed (i, bypassed);
    // A bypassed slot no longer counts towards the tail, and the chain's latency may change with
    // it.
    updateLatencyAndTail();
    edited = true;
    scenes.markSceneSlot (i);
    send();
}

juce::String TonmarrFxProcessor::openPluginEditor (int i)
{
    auto* instance = chain.getInstance (i);

    if (instance == nullptr || chain.isSlotUnavailable (i))
        return "This plugin is not loaded";

    const auto s = getSlotStatusText (i);
    log ("opening editor: " + s.pluginName);

    bool faulted = false;
    const auto error = hostedWindows->open (*instance, s.title + " - " + "Tonmarr FX", getActiveEditor(), &faulted);

    // A fault while the window opens counts as a crash of the plug-in, so the slot is marked and
    // not just the window given up.
    if (faulted)
        chain.markSlotCrashed (i);

    if (error.isNotEmpty())
    {
        writeFxLog ("  editor failed: " + s.pluginName + " - " + error);
        setStatus (s.title + ": " + error + ".", 1);
        send();
    }

    return error;
}

TonmarrFxProcessor::SlotStatus TonmarrFxProcessor::getSlotStatusText (int i) const
{
    return FxSlotStatus::of (chain, rig, i);
}

juce::Array<juce::PluginDescription> TonmarrFxProcessor::getAvailableEffects()
{
    inventory->refresh();
    return inventory->getAvailableEffects (formats, isTonmarrFx);
}

bool TonmarrFxProcessor::isLibraryCopyNewer() const
{
    // Without a library source or a known hash there is nothing to compare.
    if (sourceName.isEmpty() || libraryHash == 0)
        return false;

    const auto now = library->getPresetHash (sourceName);
    // Hashes have no order, so newer means different. A current hash of 0 means the preset was not
    // found and does not count: with 5 stored, 8 gives true while 5 and 0 give false.
    return now != 0 && now != libraryHash;
}

void TonmarrFxProcessor::resetEditBaseline()
{
    tracking.baseline.clear();

    for (int i = 0; i < chain.getNumSlots(); ++i)
    {
        juce::MemoryBlock state;

        // A slot without a plug-in still gets an empty entry, so that index i means the same slot
        // in both lists.
        if (chain.getInstance (i) != nullptr)
            chain.getSlotState (i, state);

        tracking.baseline.add (state);
    }

    while (tracking.sceneMarkers.size() < chain.getNumSlots())
        tracking.sceneMarkers.add (false);

    // The count may reach past the end, as JUCE limits it: with 5 markers and 3 slots, the last
    // two go. Markers of the remaining slots keep their values.
    tracking.sceneMarkers.removeRange (chain.getNumSlots(), tracking.sceneMarkers.size());
}

void TonmarrFxProcessor::detectEdits()
{
    // Only tried: while a rig is being changed the check is left out, and the next one follows
    // about a second later.
    const juce::ScopedTryLock tl (processorLock);

    if (! tl.isLocked())
        return;

    // A slot's state is read only when its plug-in reported a change of its
    // own (a preset it loads, a sound it learns, a control moved) or while
    // its window is open, where the player may change it without a report.
    const auto named = scenes.hasScenes();
    bool changed = false, statesChanged = false;

    for (int i = 0; i < juce::jmin (tracking.size(), chain.getNumSlots()); ++i)
    {
        if (! isLiveSlot (i))
            continue;

        // Taken before the window test, so the report is used up even when the open window alone
        // would be reason enough to read the state.
        const bool reported = chain.takeSlotChange (i);

        if (! reported && ! hostedWindows->isOpen (chain.getInstance (i)))
            continue;

        juce::MemoryBlock before, state;
        chain.getSlotSavedState (i, before);
        chain.getSlotState (i, state);
        // Recorded before the early exits below: in a rig already marked as edited, a further
        // change still has to reach the cached state.
        statesChanged = statesChanged || state != before;

        // Nothing more to learn from this slot.
        if (edited && (! named || tracking.sceneMarkers[i]))
            continue;

        // A control moved and put back matches the baseline again and is no edit.
        if (state == tracking.baseline.getReference (i))
            continue;

        // Reached only when the edited flag or this marker goes from false to
        // true: a message on every tick would rebuild the editor's rows.
        changed = true;
        edited = true;

        if (named)
            tracking.sceneMarkers.set (i, true);
    }

    // send() refreshes the cached state itself, so the separate call is needed only when nothing
    // new has to be announced.
    if (changed)
        send();
    else if (statesChanged)
        recacheState();
}

//==============================================================================
// The scenes' host
bool TonmarrFxProcessor::isLiveSlot (int slot) const
{
    return ! chain.isSlotUnavailable (slot) && chain.getInstance (slot) != nullptr;
}

juce::String TonmarrFxProcessor::getSlotTitle (int slot) const
{
    return getSlotStatusText (slot).title;
}

void TonmarrFxProcessor::markEdited()
{
    edited = true;
}

void TonmarrFxProcessor::sceneLabelsChanged()
{
    // Makes the DAW read the parameter's texts again, so its automation lane can show the new
    // scene labels.
    updateHostDisplay (ChangeDetails().withParameterInfoChanged (true));
}

void TonmarrFxProcessor::sendLater()
{
    // For changes made on another thread, where send() must not run: the next timerTick takes the
    // flag and sends the message, normally within 30 ms.
    changedOffMessageThread.store (true);
}

void TonmarrFxProcessor::requestSceneUpdate()
{
    // Off the message thread (the DAW's audio thread) the request only waits
    // in its lock-free queue for the timer: posting a message there would
    // lock, allocate and write to a socket.
    if (isMessageThread())
        link->trigger();
}

//==============================================================================
// Project state
void TonmarrFxProcessor::getStateInformation (juce::MemoryBlock& dest)
{
    projectState.getStateInformation (dest);
}

void TonmarrFxProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    projectState.setStateInformation (data, sizeInBytes);
}
