/*
 * Loads presets into the guitar and keys chains, mirrors the rig's gains and path switches to the
 * audio engine, and queues the session and scene writes. The constructor wires the scene engine
 * and the rig loader back into the session. A load rebuilds the chains first and then applies the
 * values around them; a background load ends in a callback that goes to the start-up hook or to
 * the session's own finish. Saves copy the live rig on the calling thread and hand the copy to the
 * writer. Once the chains are released the loader is gone, so no rig may be loaded after that.
 */
#include "ui/main/RigSession.h"
#include "app/Diagnostics.h"
#include "audio/AudioEngine.h"
#include "audio/PluginManager.h"
#include "controls/ShortcutManager.h"
#include "rig/OutputMutePolicy.h"
#include "rig/PresetLibrary.h"
#include "rig/RigListener.h"
#include "rig/RigLoader.h"
#include "rig/SessionWriter.h"
#include "ui/DialogHost.h"
#include "ui/StartupNotices.h"

namespace
{
    // Asks for the mute shortcut at each call, so the text names the key assigned at that moment.
    // Without a valid key the bracketed hint drops out and the sentence still reads whole.
    juce::String unavailableMuteNote()
    {
        const auto key = ShortcutManager::getKey (ShortcutManager::mute);
        return "\n\nThe output is muted while they are missing. Click OUTPUT in the header"
             + (key.isValid() ? " (or press " + ShortcutManager::describeKey (key) + ")" : juce::String())
             + " to unmute it; it unmutes by itself when a rig loads complete.";
    }

    // The state is recognised by the slot's status text, so this literal has to match what the
    // chain reports. An empty chain counts as not loading.
    bool anySlotLoading (PluginChain& chain)
    {
        for (int i = 0; i < chain.getNumSlots(); ++i)
            if (chain.getSlotStatus (i) == "Loading...")
                return true;

        return false;
    }
}

RigSession::RigSession (RigContext& ctx, OutputMutePolicy& mutePolicy)
    : context (ctx),
      engine (ctx.engine),
      scenes (ctx.scenes),
      mute (mutePolicy),
      sessionWriter (std::make_unique<SessionWriter>())
{
    auto& plugins = ctx.plugins;

    scenes.getRigValues = [this] { return getRigValues(); };
    scenes.onModifiedChanged = [this] { context.listener.rigModifiedChanged(); };
    scenes.keysChain = &engine.getKeysChain();
    scenes.wantsSmoothSceneChange = [&plugins] (const juce::PluginDescription& d) { return plugins.getSmoothSceneChanges (d); };
    scenes.onSceneSwitched = [this] { context.dialogs.post ([this] { persistSceneSelection(); }); };

    // Plug-ins are created only from the scanned list.
    const auto lookup = PluginChain::lookupIn (plugins.getKnownPluginList());
    // Both chains and the loader get the same lookup. It comes from the scanned list, which is why
    // releaseChains clears it from the chains again.
    engine.getGuitarChain().setPluginLookup (lookup);
    engine.getKeysChain().setPluginLookup (lookup);
    rigLoader = std::make_unique<RigLoader> (engine.getGuitarChain(), engine.getKeysChain(), scenes,
                                             plugins.getFormatManager());
    rigLoader->lookup = lookup;
    rigLoader->isDisabled = [&plugins] (const juce::PluginDescription& d) { return plugins.isDisabled (d); };
    rigLoader->log = [] (const juce::String& text) { Diagnostics::log (text); };
    // An empty text means the loader has finished its current step: the breadcrumb is cleared, so
    // a later crash is not put down to that step.
    rigLoader->setActivity = [] (const juce::String& text)
    {
        if (text.isEmpty())
            Diagnostics::clearCrashBreadcrumb();
        else
            Diagnostics::setActivity (text);
    };
    // Progress texts go no further than the start-up hook; those of a background load after the
    // start-up are dropped here.
    rigLoader->onProgress = [this] (const juce::String& text)
    {
        if (starting() && onStartupProgress != nullptr)
            onStartupProgress (text);
    };
    rigLoader->onFinished = [this] (const juce::StringArray& unavailable) { onDeferredLoadFinished (unavailable); };
}

// Covers a session destroyed without shutDown: the chains are released, but no last save is queued
// here.
RigSession::~RigSession()
{
    releaseChains();
}

void RigSession::shutDown (bool abandonWriter)
{
    if (abandonWriter)
    {
        // A write still uses the writer thread: it is left to the end of the
        // process rather than freed under it.
        sessionWriter.release();
    }
    else
    {
        // The save has to be queued before the writer is destroyed, and while the chains still
        // hold the rig it captures. During the start-up queueSessionSave returns early, so nothing
        // is queued.
        queueSessionSave();
        sessionWriter.reset();
    }

    releaseChains();
}

void RigSession::flushSessionSaves()
{
    // Gives up after 5000 ms and just logs it, so a caller cannot take the return as proof that
    // the files are written. Without a writer there is nothing to wait for.
    if (sessionWriter != nullptr && ! sessionWriter->flush (5000))
        Diagnostics::log ("The last session was still being written after 5 s");
}

void RigSession::discardQueuedSaves()
{
    // The timed save goes first; left in place, a later tick would queue a fresh write after the
    // old ones were dropped.
    cancelTimedSessionSave();

    if (sessionWriter != nullptr)
        sessionWriter->startNewGeneration (5000);
}

// Runs twice in a normal shutdown, from shutDown and then from the destructor, so each step here
// has to bear being repeated.
void RigSession::releaseChains()
{
    rigLoader.reset();
    scenes.unwatchGuitarPlugins();
    engine.getGuitarChain().setPluginLookup (nullptr);
    engine.getKeysChain().setPluginLookup (nullptr);
}

//==============================================================================
void RigSession::loadRig (const Preset& preset, juce::StringArray& unavailable)
{
    // A direct load replaces a background load still in progress. With the flag down, a late end
    // of that earlier load is ignored by finishDeferredRigLoad.
    if (chainsLoading && ! backgroundLoadAsked)
        setChainsLoading (false);

    scenes.unwatchGuitarPlugins();
    context.listener.chainsWillChange();
    rigLoader->loadRig (preset, starting() || backgroundLoadAsked, unavailable);
    context.listener.chainsChanged();
    // While this is above zero, captureRig takes the saved slot states instead of asking the
    // plug-ins, and the scene menu greys out copying.
    scenes.pauseTicks = 4;
    // Has to follow the loader, since the keys path is judged by the number of slots now in the
    // keys chain.
    applyRigSettings (preset);

    // A rig still loading in the background is judged when it has loaded.
    if (starting() || ! unavailable.isEmpty() || ! isAnySlotLoading())
        mute.rigLoaded (! unavailable.isEmpty());

    context.listener.outputMuteChanged();
    context.listener.scenesChanged();
}

void RigSession::loadInBackground (const std::function<void()>& load)
{
    // Holds just while load() runs: a loadRig called inside it sees the flag, and the earlier
    // value comes back on every way out, an exception included.
    const juce::ScopedValueSetter<bool> background (backgroundLoadAsked, true);
    load();
}

void RigSession::setInputGainDb (double db)
{
    // Snapping also clamps: 3.14 becomes 3.1, and 30 becomes 24. The field and the engine get the
    // same legal value.
    inputGainDb = inputGainRange().snapToLegalValue (db);
    engine.setInputGainDb ((float) inputGainDb);
    context.scenes.markRigModified();
}

void RigSession::setOutputGainDb (double db)
{
    outputGainDb = outputGainRange().snapToLegalValue (db);
    engine.setOutputGainDb ((float) outputGainDb);
    context.scenes.markRigModified();
}

void RigSession::setKeysLevelDb (double db)
{
    keysLevelDb = (float) keysLevelRange().snapToLegalValue (db);
    engine.setKeysGainDb (keysLevelDb);
    context.scenes.markRigModified();
    // Each move of the knob pushes the deadline on, and tick does the saving. Moves at 0 ms and
    // 300 ms leave a deadline of 800 ms, so a drag ends in one save rather than many.
    sessionSaveDeadline = juce::Time::currentTimeMillis() + 500;
}

void RigSession::applyRigSettings (const Preset& preset)
{
    // A preset that enables the keys but leaves the keys chain empty counts as off. A plug-in
    // added later switches the path on through keysPluginAdded.
    keysRigOn = preset.keysEnabled && engine.getKeysChain().getNumSlots() > 0;
    guitarGainDb = preset.guitarGainDb;
    keysMidiDevice = preset.keysDevice;
    keysMidiChannel = preset.keysChannel;
    keysLevelDb = preset.keysGainDb;
    inputGainDb = inputGainRange().snapToLegalValue (preset.inputGainDb);
    outputGainDb = outputGainRange().snapToLegalValue (preset.outputGainDb);

    engine.setInputGainDb ((float) inputGainDb);
    engine.setOutputGainDb ((float) outputGainDb);
    engine.setKeysGainDb ((float) keysLevelRange().snapToLegalValue (keysLevelDb));
    // A rig still loading is kept out of the output by its chains' held
    // crossfade, not by silence: the old rig plays until the new one is whole.
    engine.setGuitarGainDb (guitarGainDb);

    // The preset stores the guitar path as bypassed and the session as on, so the value is
    // inverted here and again in captureRig.
    guitarPathOn = ! preset.guitarBypassed;
    engine.setGuitarBypassed (preset.guitarBypassed);
    updateEngineKeys();
    engine.requestDelayReset();
    context.listener.rigValuesChanged();
}

void RigSession::setChainsLoading (bool on)
{
    chainsLoading = on;
    context.listener.rigLoadingChanged (on);
}

void RigSession::showLoadingProgress()
{
    scenes.pendingScene = -1;
    // The flag goes up before the loader starts, because finishDeferredRigLoad ignores an end that
    // arrives without it.
    setChainsLoading (true);
    rigLoader->startDeferredLoad();
}

void RigSession::startDeferredLoad()
{
    // The loader is null once the chains have been released; a late call then does nothing.
    if (rigLoader != nullptr)
        rigLoader->startDeferredLoad();
}

bool RigSession::isAnySlotLoading() const
{
    return anySlotLoading (engine.getGuitarChain()) || anySlotLoading (engine.getKeysChain());
}

void RigSession::onDeferredLoadFinished (const juce::StringArray& unavailable)
{
    // During the start-up the hook's owner finishes the load, and the mute decision and the
    // warning below are left to it.
    if (! starting())
        finishDeferredRigLoad (unavailable);
    else if (onStartupLoadFinished != nullptr)
        onStartupLoadFinished (unavailable);
}

void RigSession::finishDeferredRigLoad (const juce::StringArray& unavailable)
{
    // The flag is already down when a direct load has taken over or the end was handled before.
    // Going on would judge the mute by an outdated list.
    if (! chainsLoading)
        return;

    setChainsLoading (false);
    context.listener.chainsChanged();
    engine.requestDelayReset();
    context.listener.rigModifiedChanged();
    context.listener.scenesChanged();

    // This is the verdict loadRig put off while slots were still loading. It comes before the
    // warning, whose text tells the player that the output is muted.
    mute.rigLoaded (! unavailable.isEmpty());
    context.listener.outputMuteChanged();

    if (! unavailable.isEmpty())
        showUnavailable (unavailable);
}

void RigSession::showUnavailable (const juce::StringArray& unavailable)
{
    context.dialogs.warn ("Some plugins are unavailable",
                          unavailable.joinIntoString ("\n")
                              + "\n\nThey stay in the chain, greyed out, and keep their settings when you save. "
                                "Reinstall them and load the preset again, or remove them."
                              + unavailableMuteNote());
}

//==============================================================================
SceneEngine::RigValues RigSession::getRigValues() const
{
    // The guitar gain is not among the values filled in here, though captureRig does store it in
    // the preset.
    SceneEngine::RigValues values;
    values.inputGainDb = inputGainDb;
    values.outputGainDb = outputGainDb;
    values.guitarBypassed = ! guitarPathOn;
    values.keysGainDb = keysLevelDb;
    values.keysEnabled = keysRigOn;
    values.keysMidiDevice = keysMidiDevice;
    values.keysMidiChannel = keysMidiChannel;
    return values;
}

// Builds the preset from the session's own fields and the chains' slots. Guitar slots also carry
// their scene records; keys slots go without.
Preset RigSession::captureRig()
{
    Preset rig;
    rig.inputGainDb = (float) inputGainDb;
    rig.outputGainDb = (float) outputGainDb;
    rig.keysGainDb = keysLevelDb;
    rig.guitarGainDb = guitarGainDb;
    rig.guitarBypassed = ! guitarPathOn;
    rig.keysEnabled = keysRigOn;
    rig.keysDevice = keysMidiDevice;
    rig.keysChannel = keysMidiChannel;
    rig.sceneNames = scenes.liveSceneNames;
    rig.activeScene = scenes.activeScene;
    // Comes before rig.activeScene is used as an index into the scene arrays below.
    rig.normaliseScenes();

    const auto named = rig.hasNamedScenes();
    const auto statesReadable = scenes.pauseTicks <= 0;

    // Just after a load the plug-in is not asked; the state it was loaded
    // with stands in, so that a quick quit keeps the rig's settings.
    auto readState = [statesReadable] (PluginChain& chain, int i, juce::MemoryBlock& out)
    {
        if (statesReadable)
            chain.getSlotState (i, out);
        else
            chain.getSlotSavedState (i, out);
    };

    auto captureChain = [&] (PluginChain& chain, juce::Array<PresetSlot>& out, bool withScenes)
    {
        for (int i = 0; i < chain.getNumSlots(); ++i)
        {
            PresetSlot slot;

            // A slot without a description is left out, so positions in the captured list can be
            // lower than those in the chain.
            if (! chain.getSlotDescription (i, slot.description))
                continue;

            slot.displayName = chain.getSlotDisplayName (i);
            slot.icon = chain.getSlotIcon (i);
            slot.bypassed = chain.isSlotBypassed (i);
            slot.midiRouted = chain.isSlotMidiRouted (i);

            // Records are matched to guitar slots by position. The list may be shorter than the
            // chain, and a slot beyond its end has no record and is saved with scenes enabled.
            const auto* record = withScenes && i < (int) scenes.liveSlotScenes.size()
                                     ? &scenes.liveSlotScenes[(size_t) i] : nullptr;
            slot.scenesEnabled = record == nullptr || record->hasScenes;

            if (record != nullptr && named)
            {
                slot.scenesEnabled = record->hasScenes;

                for (int s = 0; s < PresetSlot::numScenes; ++s)
                {
                    slot.sceneStates[(size_t) s] = record->sceneState[(size_t) s];
                    slot.sceneBypassed[(size_t) s] = record->sceneBypass[(size_t) s];
                }

                const auto& active = record->sceneState[(size_t) rig.activeScene];

                // With scenes in use the record of the active scene wins over the live plug-in. If
                // scene 1 is active and its record is empty, the state is read from the chain
                // instead.
                if (record->hasScenes && ! active.isEmpty())
                    slot.state = active;
                else
                    readState (chain, i, slot.state);

                // The bypass has to come from the same scene as the state, so it replaces the live
                // flag taken above.
                if (record->hasScenes)
                    slot.bypassed = record->sceneBypass[(size_t) rig.activeScene];
            }
            else
            {
                readState (chain, i, slot.state);
            }

            out.add (slot);
        }
    };

    captureChain (engine.getGuitarChain(), rig.guitarSlots, true);
    captureChain (engine.getKeysChain(), rig.keysSlots, false);
    return rig;
}

//==============================================================================
void RigSession::setGuitarPathOn (bool on)
{
    guitarPathOn = on;
    engine.setGuitarBypassed (! on);
    scenes.markRigModified();
    queueSessionSave();
    context.listener.rigValuesChanged();
}

void RigSession::setKeysPathOn (bool on)
{
    // The keys chain plays or not; which MIDI input feeds it stays as set.
    keysRigOn = on;
    // Switching on an empty or hidden keys rig changes the setting but leaves the engine's keys
    // off, until a plug-in is added or the rig is shown.
    updateEngineKeys();
    scenes.markRigModified();
    queueSessionSave();
    context.listener.rigValuesChanged();
}

void RigSession::keysPluginAdded()
{
    // Expects the plug-in to be in the chain already, so a count of 1 means it was empty before. A
    // second plug-in leaves the player's switch as it is.
    if (engine.getKeysChain().getNumSlots() == 1)
    {
        keysRigOn = true;
        updateEngineKeys();
    }

    context.listener.rigValuesChanged();
}

void RigSession::setKeysRigShown (bool shown)
{
    keysRigShown = shown;
    updateEngineKeys();
}

void RigSession::updateEngineKeys()
{
    // The one place that decides whether the keys sound. Whatever changes one of the three
    // conditions has to call this, or the engine keeps the old answer.
    engine.setKeysEnabled (keysRigShown && keysRigOn && engine.getKeysChain().getNumSlots() > 0);
}

//==============================================================================
void RigSession::queueSessionSave()
{
    // Clears the timed save even when the call returns early below; otherwise tick would call
    // again on every timer tick.
    sessionSaveDeadline = 0;

    if ((isPresetWriteRunning != nullptr && isPresetWriteRunning()) || starting() || scenes.loadingPreset
        || sessionWriter == nullptr)
        return;

    // After safe mode an empty rig must not overwrite the last session. With no slot in either
    // chain the save is skipped; the first save that finds one lifts the hold.
    if (safeModeHold)
    {
        if (engine.getGuitarChain().getNumSlots() + engine.getKeysChain().getNumSlots() == 0)
            return;

        safeModeHold = false;
    }

    // Everything is read here and moved or copied into the job, so the writer thread touches
    // neither the chains nor the session's fields.
    auto rig = captureRig();
    const auto name = getSelectedPresetName != nullptr ? getSelectedPresetName() : juce::String();
    const auto muted = mute.mutedForSession();
    const auto folder = context.library.getFolder();
    const PresetLibrary::TunerCalibration tuner { engine.getTuner().getReferenceHz(), engine.getTuner().getCentOffset() };

    sessionWriter->postSessionWrite ([folder, rig = std::move (rig), muted, name, tuner]
    {
        PresetLibrary::writeLastSession (folder, rig, muted, name, tuner);
    });
}

void RigSession::persistSceneSelection()
{
    // The scene file holds just the selection, so a modified rig needs the full session write.
    // queueSessionSave repeats the other checks, so it writes nothing during the start-up either.
    if (scenes.rigModified || starting() || scenes.loadingPreset || sessionWriter == nullptr)
    {
        queueSessionSave();
        return;
    }

    const auto folder = context.library.getFolder();
    const auto scene = scenes.activeScene;
    // Made here but run later: a failed write is noticed on the writer thread, and callAsync
    // brings the fallback, a full session save, back to the message thread.
    auto onFailure = context.dialogs.guarded ([this] { queueSessionSave(); });

    sessionWriter->postSceneWrite ([folder, scene, onFailure]
    {
        if (! PresetLibrary::writeSceneSelection (folder, scene))
            juce::MessageManager::callAsync (onFailure);
    });
}

//==============================================================================
void RigSession::tick()
{
    // Each chain lets go of the rig a preset crossfade left behind once it is silent.
    engine.getGuitarChain().disposeFinishedTail();
    engine.getKeysChain().disposeFinishedTail();

    // Finished tails are let go during the start-up too; fault notices and timed saves wait for
    // its end.
    if (starting())
        return;

    showPluginFaultNotices();

    // A deadline of 0 means no save is due. queueSessionSave sets it back to 0, so one deadline
    // fires once.
    if (sessionSaveDeadline != 0 && juce::Time::currentTimeMillis() - sessionSaveDeadline >= 0)
        queueSessionSave();
}

void RigSession::showPluginFaultNotices()
{
    // The chain views show their slots' state from the chain itself; they
    // are rebuilt when they grow editors and placeholders of their own.
    StartupNotices::showPluginFaultNotices (context.dialogs.getOwner(), engine.getGuitarChain(), engine.getKeysChain(),
                                            nullptr);
}
