/*
 * Loads a preset in one pass or in two stages. loadRig() restores the slots into staging chains,
 * hands these to the live chains and rebuilds the scene records. If it was told to defer,
 * startDeferredLoad() then lets the timer create one placeholder's plug-in per step, and
 * finishDeferredLoad() completes the scene data, marks the rig as saved and applies a scene that
 * was asked for meanwhile. The generation counter ties the timer to the load it was started for.
 */
#include "rig/RigLoader.h"
#include "rig/Preset.h"
#include "rig/SceneEngine.h"

namespace
{
    // Compared with the status of restored slots as well, so it must match the chain's text
    // exactly. Otherwise placeholders would not be found and the deferred load would end without
    // creating them.
    const juce::String loadingStatus ("Loading...");

    juce::String fileOrIdentifier (const PresetSlot& slot)
    {
        return slot.description.fileOrIdentifier;
    }
}

RigLoader::RigLoader (PluginChain& guitarChain, PluginChain& keysChain, SceneEngine& sceneEngine,
                      juce::AudioPluginFormatManager& formatManager)
    : guitar (guitarChain), keys (keysChain), scenes (sceneEngine), formats (formatManager)
{
}

RigLoader::~RigLoader()
{
    stopTimer();
}

PluginChain::RestoreOptions RigLoader::makeOptions (bool defer) const
{
    PluginChain::RestoreOptions options;
    options.isDisabled = isDisabled;
    options.deferLoading = defer;
    // Creation always goes through the scanned list; nothing is taken from a
    // path that only the preset names.
    return options;
}

void RigLoader::loadRig (const Preset& preset, bool deferLoading, juce::StringArray& unavailable)
{
    // The new number makes a deferred run of an earlier load stale, and timerCallback() drops a
    // step whose number differs.
    ++loadGeneration;
    stopTimer();
    loading = false;

    auto note = [this] (const juce::String& text) { if (setActivity != nullptr) setActivity (text); };
    const auto options = makeOptions (deferLoading);

    PluginChain stagingGuitar (PluginChain::guitar);
    stagingGuitar.setPluginLookup (lookup);
    stagingGuitar.copyPrepareSettingsFrom (guitar);
    scenes.liveSlotScenes.clear();
    // Set before the slots are restored, because it selects the state and bypass each one starts
    // with. A stored 7 becomes 3, a stored -1 becomes 0.
    scenes.activeScene = juce::jlimit (0, 3, preset.activeScene);
    scenes.setSceneNames (preset.sceneNames);

    // A chain with plug-ins still to create is not heard until they all are:
    // the old rig plays on meanwhile, and the crossfade runs at the end.
    bool guitarDeferred = false, keysDeferred = false;

    for (const auto& slot : preset.guitarSlots)
    {
        note ("Loading plugin " + slot.description.name + " (" + fileOrIdentifier (slot) + ")");
        const auto result = stagingGuitar.restoreSlot (formats, slot, slot.getSceneState (scenes.activeScene),
                                                       slot.getSceneBypassed (scenes.activeScene), options);

        if (result.message.isNotEmpty())
            unavailable.add (result.message);

        guitarDeferred = guitarDeferred || result.status == loadingStatus;

        // A record is made for each preset slot whatever restoreSlot() answered, so a plug-in that
        // failed to load still keeps its scene data.
        SceneEngine::LiveSlotScenes record;
        record.hasScenes = true;

        for (int s = 0; s < SceneEngine::numScenes; ++s)
        {
            record.sceneState[(size_t) s] = slot.sceneStates[(size_t) s];
            record.sceneBypass[(size_t) s] = slot.sceneBypassed[(size_t) s];
        }

        // Two stored states must differ for the slot to vary. A, empty, A, empty does not vary,
        // while A, empty, B, empty does: an empty state means nothing was stored, not a
        // difference.
        for (int s = 0; s < SceneEngine::numScenes && ! record.variesByScene; ++s)
            for (int t = s + 1; t < SceneEngine::numScenes; ++t)
                if (! record.sceneState[(size_t) s].isEmpty() && ! record.sceneState[(size_t) t].isEmpty()
                    && record.sceneState[(size_t) s] != record.sceneState[(size_t) t])
                    record.variesByScene = true;

        scenes.liveSlotScenes.push_back (std::move (record));
        note ({});
    }

    guitar.adoptSlotsFrom (stagingGuitar, guitarDeferred);
    stagingGuitar.releaseAllPlugins();
    // These calls read the live guitar chain, so they come after the adoption. Empty named scenes
    // are filled first, then the playing scene's parameters are captured.
    scenes.refreshSceneMarkers();
    scenes.captureActiveSceneParameters (true);
    scenes.watchGuitarPlugins();

    PluginChain stagingKeys (PluginChain::keys);
    stagingKeys.setPluginLookup (lookup);
    stagingKeys.copyPrepareSettingsFrom (keys);

    for (const auto& slot : preset.keysSlots)
    {
        note ("Loading keys plugin " + slot.description.name + " (" + fileOrIdentifier (slot) + ")");
        const auto before = stagingKeys.getNumSlots();
        const auto result = stagingKeys.restoreSlot (formats, slot, slot.state, slot.bypassed, options);

        if (result.message.isNotEmpty())
            unavailable.add (result.message);

        keysDeferred = keysDeferred || result.status == loadingStatus;

        // The instrument at the front always hears the keys MIDI input.
        if (stagingKeys.getNumSlots() > before)
        {
            const auto placed = stagingKeys.getNumSlots() - 1;
            stagingKeys.setSlotMidiRouted (placed, placed == 0 || slot.midiRouted);
        }

        note ({});
    }

    if (stagingKeys.getNumSlots() > 0)
        stagingKeys.setSlotMidiRouted (0, true);

    keys.adoptSlotsFrom (stagingKeys, keysDeferred);
    stagingKeys.releaseAllPlugins();
    // A scene asked for during an earlier load does not carry over to this rig.
    scenes.pendingScene = -1;
}

void RigLoader::startDeferredLoad()
{
    cursor = 0;
    deferredUnavailable.clear();
    loading = true;
    scenes.backgroundLoading = true;
    timerGeneration = loadGeneration;
    startTimer (stepIntervalMs);
}

bool RigLoader::findNextLoadingSlot (PluginChain*& chainOut, int& indexOut)
{
    const auto total = guitar.getNumSlots() + keys.getNumSlots();

    // The cursor is a member, so each search resumes where the last step ended. It runs through
    // both chains as one row: with 3 guitar slots, cursor 4 is keys slot 1.
    for (; cursor < total; ++cursor)
    {
        auto* chain = cursor < guitar.getNumSlots() ? &guitar : &keys;
        const auto index = chain == &guitar ? cursor : cursor - guitar.getNumSlots();

        if (chain->getSlotStatus (index) == loadingStatus)
        {
            chainOut = chain;
            indexOut = index;
            return true;
        }
    }

    return false;
}

void RigLoader::timerCallback()
{
    // A step of an older load does nothing.
    if (timerGeneration != loadGeneration || ! loading)
    {
        stopTimer();
        return;
    }

    loadDeferredStep();
}

void RigLoader::loadDeferredStep()
{
    PluginChain* chain = nullptr;
    int index = -1;

    if (! findNextLoadingSlot (chain, index))
    {
        // Stopped before finishing, because onFinished may start another load whose timer must
        // keep running.
        stopTimer();
        finishDeferredLoad();
        return;
    }

    const auto total = guitar.getNumSlots() + keys.getNumSlots();
    juce::PluginDescription description;
    chain->getSlotDescription (index, description);
    const auto name = chain->getSlotTitle (index);

    // The numbers count all slots, not just placeholders: at cursor 2 of 5 slots the text ends in
    // "(3/5)".
    if (onProgress != nullptr)
        onProgress ("Loading " + name + "... (" + juce::String (cursor + 1) + "/" + juce::String (total) + ")");

    if (setActivity != nullptr)
        setActivity ("Loading plugin " + name + " (" + description.fileOrIdentifier + ")");

    const auto started = juce::Time::getMillisecondCounterHiRes();
    const auto error = chain->retrySlot (index, formats);

    if (log != nullptr)
        log ("Loaded " + name + " in " + juce::String (juce::Time::getMillisecondCounterHiRes() - started, 1)
             + " ms" + (error.isNotEmpty() ? " (unavailable)" : ""));

    if (error.isNotEmpty())
    {
        const auto status = getUnavailableStatus (description, error);
        chain->makeSlotUnavailable (index, status);
        deferredUnavailable.add (describeUnavailablePlugin (description, status, error));
    }

    // Moves on after a failure too, so each slot is tried once per load.
    ++cursor;

    if (setActivity != nullptr)
        setActivity ({});
}

void RigLoader::finishDeferredLoad()
{
    loading = false;
    guitar.releaseCrossfade();
    keys.releaseCrossfade();
    scenes.backgroundLoading = false;
    // The plug-ins exist only now, so they are watched and their values captured here.
    // markRigSaved() comes last, so that its fingerprint holds the captured values.
    scenes.watchGuitarPlugins();
    scenes.ensureLiveSlotScenes();
    scenes.refreshSceneMarkers();
    scenes.captureActiveSceneParameters (true);
    scenes.markRigSaved();

    if (! deferredUnavailable.isEmpty() && log != nullptr)
        log ("Unavailable plugins: " + deferredUnavailable.joinIntoString ("; "));

    // The request is taken and cleared before the switch. It is applied after the rig was marked
    // saved, so the reference is made from the scene that was loaded.
    const auto pending = scenes.pendingScene;
    scenes.pendingScene = -1;

    if (pending >= 0)
        scenes.switchScene (pending);

    if (onFinished != nullptr)
        onFinished (deferredUnavailable);
}
