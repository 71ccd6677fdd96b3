/*
 * Keeps a record per guitar slot with the state, bypass and parameters of each scene, and tells
 * whether the rig differs from its saved fingerprint. Records and chain slots are paired by index
 * alone, so each insert, removal or move in the chain must be repeated here. An edit runs from
 * beginSlotEdit() through polls made by tick() to commitSlotEdit(), which either keeps it or puts
 * the old scene data back. tick() also counts down the pauses during which plug-in values are not
 * captured, and ends in updateModifiedState(). Loading, switching and copying scenes are passed on
 * to the switcher.
 */
#include "rig/SceneEngine.h"
#include "audio/PluginChain.h"
#include "rig/Preset.h"
#include "rig/RigFingerprint.h"
#include "rig/SceneSwitcher.h"

SceneEngine::SceneEngine (PluginChain& guitarChain)
    : chain (guitarChain), switcher (std::make_unique<SceneSwitcher> (*this, guitarChain))
{
}

SceneEngine::~SceneEngine()
{
    // Plug-ins that left the chain are gone; the ones still in it outlive us.
    unwatchGuitarPlugins();
}

void SceneEngine::unwatchGuitarPlugins()
{
    for (int i = 0; i < chain.getNumSlots(); ++i)
    {
        if (auto* instance = chain.getInstance (i))
        {
            instance->removeListener (this);

            for (auto* p : instance->getParameters())
                p->removeListener (this);
        }
    }
}

void SceneEngine::watch (juce::AudioPluginInstance& instance)
{
    // Removing first makes the call repeatable: a plug-in that is already watched still ends up
    // with a single registration.
    instance.removeListener (this);
    instance.addListener (this);

    for (auto* p : instance.getParameters())
    {
        p->removeListener (this);
        p->addListener (this);
    }
}

void SceneEngine::watchGuitarPlugins()
{
    for (int i = 0; i < chain.getNumSlots(); ++i)
        if (auto* instance = chain.getInstance (i))
            watch (*instance);
}

void SceneEngine::noteChange() noexcept
{
    // Plug-ins report from any thread; the engine's own loads are not edits.
    if (stateLoadsInProgress.load() <= 0)
        pluginChangeFlag.store (true);
}

void SceneEngine::audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details)
{
    // Latency and parameter-info changes alone are not taken as edits.
    if (details.programChanged || details.nonParameterStateChanged)
        noteChange();
}

juce::int64 SceneEngine::getNow() const
{
    // 64-bit milliseconds: a wrapping 32-bit counter could stall the deadlines.
    return now != nullptr ? now() : (juce::int64) juce::Time::getMillisecondCounterHiRes();
}

SceneEngine::LiveSlotScenes* SceneEngine::recordAt (int index)
{
    // The pointer leads into the list, so it must not be kept across an insert or erase. Callers
    // that may grow the list do so before they ask for a record.
    return index >= 0 && index < (int) liveSlotScenes.size() ? &liveSlotScenes[(size_t) index] : nullptr;
}

const SceneEngine::LiveSlotScenes* SceneEngine::recordAt (int index) const
{
    return index >= 0 && index < (int) liveSlotScenes.size() ? &liveSlotScenes[(size_t) index] : nullptr;
}

int SceneEngine::numLiveSlots() const
{
    // The two lists can differ in length for a while; with 5 records and 4 slots only the first 4
    // pairs are used.
    return juce::jmin ((int) liveSlotScenes.size(), chain.getNumSlots());
}

void SceneEngine::setSceneNames (const juce::StringArray& names)
{
    liveSceneNames = normaliseSceneNames (names);
}

bool SceneEngine::isSceneDefined (int scene) const
{
    // A name made of spaces counts as no name, and the scene as undefined.
    return scene >= 0 && scene < numScenes && liveSceneNames[scene].trim().isNotEmpty();
}

int SceneEngine::firstDefinedScene() const
{
    for (int s = 0; s < numScenes; ++s)
        if (isSceneDefined (s))
            return s;

    // Scene 0 also stands for "none defined", so callers that care must check isSceneDefined()
    // themselves.
    return 0;
}

bool SceneEngine::parametersEqual (const ParameterList& a, const ParameterList& b)
{
    if (a.size() != b.size())
        return false;

    // Values are compared exactly, without a tolerance. NaN is unequal to itself, so a list
    // holding one counts as changed even against its own copy.
    for (size_t i = 0; i < a.size(); ++i)
        if (! (a[i] == b[i]))
            return false;

    return true;
}

//==============================================================================
void SceneEngine::ensureLiveSlotScenes()
{
    while ((int) liveSlotScenes.size() < chain.getNumSlots())
        liveSlotScenes.emplace_back();
}

void SceneEngine::onChainSlotsChanged()
{
    // Has to come before the pause is set below, since no parameter values are collected while it
    // runs.
    captureActiveSceneParameters (false);
    const auto n = chain.getNumSlots();

    // Drops what stands at or behind the new last slot, so it starts with a blank record: with 4
    // slots, 4 or more records are cut to 3 and one is added.
    while (! liveSlotScenes.empty() && (int) liveSlotScenes.size() >= n)
        liveSlotScenes.pop_back();

    liveSlotScenes.emplace_back();

    if (auto* instance = chain.getInstance (n - 1))
        watch (*instance);

    // The plug-in gets time to settle: the fourth tick() from here ends the pause, watches the
    // plug-ins again and fills missing scene data.
    pauseTicks = 4;
}

void SceneEngine::insertSlotScenesCopy (int from, int to)
{
    LiveSlotScenes record;

    if (auto* source = recordAt (from))
        record = *source;

    // The fingerprint was taken with the source slot left out, so it would be wrong for a slot at
    // another index.
    record.restOfRigFingerprint.reset();
    const auto at = juce::jlimit (0, (int) liveSlotScenes.size(), to);
    liveSlotScenes.insert (liveSlotScenes.begin() + at, std::move (record));

    if (auto* instance = chain.getInstance (to))
        watch (*instance);

    pauseTicks = 4;
}

void SceneEngine::removeSlotScenes (int index)
{
    if (recordAt (index) != nullptr)
        liveSlotScenes.erase (liveSlotScenes.begin() + index);

    // Compares with the chain's present count, so the chain must have dropped its slot before this
    // is called.
    while ((int) liveSlotScenes.size() > chain.getNumSlots())
        liveSlotScenes.pop_back();
}

void SceneEngine::moveSlotScenes (int from, int to)
{
    if (recordAt (from) == nullptr || recordAt (to) == nullptr || from == to)
        return;

    auto record = std::move (liveSlotScenes[(size_t) from]);
    // The target is the index after the move: taking A from A B C D and inserting at 2 gives B C A
    // D.
    liveSlotScenes.erase (liveSlotScenes.begin() + from);
    liveSlotScenes.insert (liveSlotScenes.begin() + to, std::move (record));
}

std::shared_ptr<SceneEngine::LiveSlotScenes> SceneEngine::snapshotSlotScenes (int index) const
{
    auto* record = recordAt (index);

    if (record == nullptr)
        return {};

    auto copy = std::make_shared<LiveSlotScenes> (*record);
    // The copy leaves the edit session behind; a start time of 0 also switches off the opening
    // delay in pollSlotEdits().
    copy->editStartTime = 0;
    copy->restOfRigFingerprint.reset();
    return copy;
}

void SceneEngine::restoreSlotScenes (const std::shared_ptr<LiveSlotScenes>& record, int index)
{
    const auto at = juce::jlimit (0, (int) liveSlotScenes.size(), index);
    // A null record still inserts a blank one, which keeps the later records in step with their
    // slots.
    liveSlotScenes.insert (liveSlotScenes.begin() + at, record != nullptr ? *record : LiveSlotScenes());

    if (auto* instance = chain.getInstance (index))
        watch (*instance);

    pauseTicks = 4;
}

bool SceneEngine::slotHasScenes (int index) const
{
    auto* record = recordAt (index);
    return record != nullptr && record->hasScenes;
}

//==============================================================================
SceneEngine::ParameterList SceneEngine::collectParameterValues (int index) const
{
    ParameterList values;
    auto* instance = chain.getInstance (index);

    // During a pause the empty list means "not readable now", not that the plug-in has no
    // parameters.
    if (pauseTicks > 0 || instance == nullptr)
        return values;

    for (auto* p : instance->getParameters())
        if (p->isAutomatable())
            values.push_back (p->getValue());

    return values;
}

SceneEngine::ParameterList SceneEngine::collectAllParameterValues (int index) const
{
    ParameterList values;

    // Unlike collectParameterValues() this includes parameters that cannot be automated and reads
    // during a pause too, so the polling code checks pauseTicks itself.
    if (auto* instance = chain.getInstance (index))
        for (auto* p : instance->getParameters())
            values.push_back (p->getValue());

    return values;
}

void SceneEngine::storeSlotScene (int index, int scene)
{
    auto* record = recordAt (index);

    // Storing during a pause would replace the scene's good values with an empty list.
    if (record == nullptr || scene < 0 || scene >= numScenes || ! record->hasScenes || pauseTicks > 0)
        return;

    chain.getSlotState (index, record->sceneState[(size_t) scene]);
    record->sceneBypass[(size_t) scene] = chain.isSlotBypassed (index);
    record->sceneParams[(size_t) scene] = collectParameterValues (index);
    record->captured = true;
}

bool SceneEngine::isSlotBeingEdited (int index, juce::int64 time) const
{
    auto* record = recordAt (index);

    if (record == nullptr)
        return false;

    // A slot stays in editing for a while after its commit: with a limit of 11500 it counts until
    // 11499 and no longer at 11500. A limit of 0 means none is set.
    return (isEditorOpen != nullptr && isEditorOpen (index))
        || (record->editRetryUntil != 0 && time - record->editRetryUntil < 0);
}

void SceneEngine::captureActiveSceneParameters (bool force)
{
    const auto e = (size_t) activeScene;
    const auto time = getNow();

    for (int i = 0; i < numLiveSlots(); ++i)
    {
        auto& record = liveSlotScenes[(size_t) i];

        if (! record.hasScenes)
            continue;

        const auto live = collectParameterValues (i);

        // Without a stored state there is nothing to preserve, so state, bypass and parameters are
        // all taken from the plug-in.
        if (record.sceneState[e].isEmpty())
        {
            storeSlotScene (i, (int) e);

            if (force)
                shareSceneParameters (record, activeScene);
        }
        else if (force)
        {
            // A forced capture refreshes values and bypass but leaves the stored state as it was
            // loaded, and so spares reading it from the plug-in.
            record.sceneParams[e] = live;
            record.sceneBypass[e] = chain.isSlotBypassed (i);
            record.captured = true;
            shareSceneParameters (record, activeScene);
        }
        else if (isSlotBeingEdited (i, time) || ! record.captured || ! parametersEqual (live, record.sceneParams[e]))
        {
            storeSlotScene (i, (int) e);
        }
        else
        {
            record.sceneBypass[e] = chain.isSlotBypassed (i);
            record.captured = true;
        }
    }
}

void SceneEngine::shareSceneParameters (LiveSlotScenes& record, int active)
{
    const auto a = (size_t) active;

    if (record.sceneParams[a].empty() || record.sceneState[a].isEmpty())
        return;

    // Equal states imply equal values, so scenes that have none yet get a copy. With states X, X,
    // Y and values only in the first, the second is filled and the third stays empty.
    for (size_t k = 0; k < (size_t) numScenes; ++k)
        if (k != a && record.sceneParams[k].empty() && record.sceneState[k] == record.sceneState[a])
            record.sceneParams[k] = record.sceneParams[a];
}

void SceneEngine::refreshSceneMarkers()
{
    ensureLiveSlotScenes();
    const auto first = firstDefinedScene();

    for (int i = 0; i < (int) liveSlotScenes.size(); ++i)
    {
        auto& record = liveSlotScenes[(size_t) i];

        if (! record.hasScenes)
            continue;

        auto isEmpty = [&record] (int s) { return record.sceneState[(size_t) s].isEmpty()
                                                  && record.sceneParams[(size_t) s].empty(); };
        bool needed = false;

        // Checked first, so that no plug-in state is fetched for a slot whose named scenes all
        // have data.
        for (int s = 0; s < numScenes; ++s)
            needed = needed || (isSceneDefined (s) && isEmpty (s));

        if (! needed)
            continue;

        juce::MemoryBlock state;
        bool bypass = false;
        ParameterList params;

        // New scenes start as copies of the first named one. If that is the playing scene or holds
        // nothing, the live plug-in supplies the data instead.
        if (first != activeScene && ! isEmpty (first))
        {
            state = record.sceneState[(size_t) first];
            bypass = record.sceneBypass[(size_t) first];
            params = record.sceneParams[(size_t) first];
        }
        else if (i < chain.getNumSlots())
        {
            chain.getSlotState (i, state);
            bypass = chain.isSlotBypassed (i);
            params = collectParameterValues (i);
        }

        // Nothing could be read, so the scenes stay empty and a later refresh can still fill them.
        if (state.isEmpty() && params.empty())
            continue;

        for (int s = 0; s < numScenes; ++s)
        {
            if (! isSceneDefined (s) || ! isEmpty (s))
                continue;

            record.sceneState[(size_t) s] = state;
            record.sceneBypass[(size_t) s] = bypass;
            record.sceneParams[(size_t) s] = params;

            if (s == activeScene)
                record.captured = true;
        }
    }
}

bool SceneEngine::slotHasSceneVariations (int index) const
{
    auto* record = recordAt (index);

    if (record == nullptr || ! record->hasScenes)
        return false;

    int defined = 0;

    for (int s = 0; s < numScenes; ++s)
        defined += isSceneDefined (s) ? 1 : 0;

    // With fewer than two named scenes there is nothing to differ from.
    if (defined < 2)
        return false;

    for (int s = 0; s < numScenes; ++s)
        if (isSceneDefined (s) && sceneDiffersFromFirst (index, s))
            return true;

    return false;
}

bool SceneEngine::sceneDiffersFromFirst (int index, int scene) const
{
    auto* record = recordAt (index);
    const auto first = firstDefinedScene();

    if (record == nullptr || ! isSceneDefined (scene) || ! record->hasScenes || scene == first)
        return false;

    const auto s = (size_t) scene, f = (size_t) first;
    const auto& a = record->sceneParams[s];
    const auto& b = record->sceneParams[f];

    // Parameters count only when both scenes have them. With equal states and bypass, an empty
    // list against {0.5} is no difference, just values not captured yet.
    return record->sceneState[s] != record->sceneState[f]
        || record->sceneBypass[s] != record->sceneBypass[f]
        || (! a.empty() && ! b.empty() && ! parametersEqual (a, b));
}

//==============================================================================
bool SceneEngine::loadSlotScene (int index, int scene, bool skipState)
{
    return switcher->loadSlotScene (index, scene, skipState);
}

void SceneEngine::endSceneFade()
{
    switcher->endSceneFade();
}

SceneEngine::SwitchResult SceneEngine::switchScene (int scene)
{
    return switcher->switchScene (scene);
}

juce::String SceneEngine::copyScene (int from, int to, const NameStore& storeNames)
{
    return switcher->copyScene (from, to, storeNames);
}

juce::StringArray SceneEngine::namesForCopy (const juce::StringArray& liveNames, int from, int to)
{
    return SceneSwitcher::namesForCopy (liveNames, from, to);
}

juce::MemoryBlock SceneEngine::makeRigFingerprint (int skipSlot, const RigValues& values, PluginChain* keys)
{
    return RigFingerprint::make (*this, chain, skipSlot, values, keys);
}

//==============================================================================
void SceneEngine::beginSlotEdit (int index)
{
    ensureLiveSlotScenes();
    auto* record = recordAt (index);

    if (record == nullptr)
        return;

    const auto a = (size_t) activeScene;
    // What follows is kept for commitSlotEdit(), which puts it back when the session turns out to
    // have changed nothing.
    record->variesAtEditStart = record->variesByScene;
    record->rigModifiedAtEditStart = rigModified || forcedModified;
    // Leaves this slot's data out, so that the commit can tell whether the rest of the rig changed
    // during the session.
    record->restOfRigFingerprint = makeRigFingerprint (index);
    record->editStartState = record->sceneState[a];
    record->editStartParams = record->sceneParams[a];
    record->editStartBypass = record->sceneBypass[a];
    record->editStartTime = getNow();
    record->editRetryUntil = 0;
    // The baseline is left to the first poll after the opening delay, so changes the plug-in makes
    // while its editor opens do not count as edits.
    record->baselineTaken = false;
    watchGuitarPlugins();
}

void SceneEngine::pollSlotEdits (int index, bool full)
{
    auto* record = recordAt (index);

    if (record == nullptr || index >= chain.getNumSlots())
        return;

    if (record->editStartTime != 0 && getNow() - (record->editStartTime + 200) < 0)
        return;   // the editor has only just opened

    // A plain poll compares values and bypass only. The whole state is fetched just for the
    // baseline and for full polls.
    const auto readState = full || ! record->baselineTaken;

    if (pauseTicks > 0 || chain.getInstance (index) == nullptr)
        return;

    juce::MemoryBlock state;

    if (readState)
        chain.getSlotState (index, state);

    const auto params = collectAllParameterValues (index);
    const auto bypass = chain.isSlotBypassed (index);

    if (! record->baselineTaken)
    {
        record->baselineState = state;
        record->baselineParams = params;
        record->baselineBypass = bypass;
        record->baselineTaken = true;
        return;
    }

    const auto a = (size_t) activeScene;

    // The state takes part only in a full poll; in a plain one the block was not filled and would
    // look like a change.
    if (parametersEqual (params, record->baselineParams)
        && ! (full && state != record->baselineState)
        && bypass == record->baselineBypass)
        return;

    // The change is already in the scene, so the following ticks do not record the same edit
    // again.
    if (! full && record->variesByScene
        && parametersEqual (params, record->sceneParams[a]) && bypass == record->sceneBypass[a])
        return;

    // Null tells recordSlotEdit() to keep the stored state, as none was read.
    recordSlotEdit (index, full ? &state : nullptr, params, bypass);
}

void SceneEngine::recordSlotEdit (int index, const juce::MemoryBlock* state, const ParameterList& params, bool bypass)
{
    ensureLiveSlotScenes();
    auto* record = recordAt (index);

    if (record == nullptr)
        return;

    if (! record->hasScenes)
    {
        // A forced marker outlasts the fingerprint comparison and stays until markRigSaved()
        // clears it.
        if (presetSelected)
            forcedModified = true;

        markRigModified();
        return;
    }

    // The copying below must come before the playing scene's values are overwritten, or the other
    // scenes would receive the edited ones.
    const auto a = (size_t) activeScene;

    // Scenes that shared the playing scene's state keep the values from before.
    for (size_t k = 0; k < (size_t) numScenes; ++k)
        if (k != a && record->sceneParams[k].empty() && ! record->sceneState[k].isEmpty()
            && record->sceneState[k] == record->sceneState[a])
            record->sceneParams[k] = record->sceneParams[a];

    record->variesByScene = true;
    record->liveEditPending = true;

    if (pauseTicks <= 0)
    {
        if (state != nullptr)
            record->sceneState[a] = *state;

        record->sceneParams[a] = params;
        record->sceneBypass[a] = bypass;
    }

    if (onRowsChanged != nullptr)
        onRowsChanged();

    // The modified callback fires only when the marker flips. If it was already set, the scene
    // choices are announced separately.
    const auto wasModified = rigModified;
    markRigModified();

    if (wasModified && onSceneChoicesChanged != nullptr)
        onSceneChoicesChanged();
}

void SceneEngine::commitSlotEdit (int index)
{
    auto* record = recordAt (index);

    if (record == nullptr)
        return;

    // The full poll also catches changes that show only in the state. If no baseline exists yet,
    // the session counts as unchanged.
    pollSlotEdits (index, true);

    if (! isSlotAtBaseline (index))
    {
        // The edit stands. tick() goes on polling the slot for 1.5 seconds, which picks up values
        // that the plug-in changes late.
        record->editRetryUntil = getNow() + 1500;
        return;
    }

    // The session changed nothing: the scene goes back to how it began.
    const auto a = (size_t) activeScene;
    record->variesByScene = record->variesAtEditStart;
    record->editRetryUntil = 0;
    record->sceneState[a] = record->editStartState;
    record->sceneParams[a] = record->editStartParams;
    record->sceneBypass[a] = record->editStartBypass;

    if (onRowsChanged != nullptr)
        onRowsChanged();

    // Made after the scene data is back in place, and with this slot left out just as at the
    // start.
    const auto restUnchanged = makeRigFingerprint (index) == record->restOfRigFingerprint;

    if (restUnchanged && ! record->rigModifiedAtEditStart)
    {
        if (! forcedModified)
        {
            // The rig was unmodified at the start and nothing else changed, so its present
            // fingerprint becomes the saved one.
            savedFingerprint = makeRigFingerprint (-1);
            setRigModified (false);
        }
    }
    else
    {
        // Something else was or became different, so the whole rig is compared with the saved
        // fingerprint.
        setRigModified (forcedModified || makeRigFingerprint (-1) != savedFingerprint);
    }
}

bool SceneEngine::isSlotAtBaseline (int index) const
{
    auto* record = recordAt (index);

    // Without a baseline or a readable plug-in no change can be shown, so the answer is
    // "unchanged" and the commit restores the starting data.
    if (record == nullptr || ! record->baselineTaken || pauseTicks > 0 || chain.getInstance (index) == nullptr)
        return true;

    juce::MemoryBlock state;
    chain.getSlotState (index, state);

    return parametersEqual (collectAllParameterValues (index), record->baselineParams)
        && chain.isSlotBypassed (index) == record->baselineBypass
        && state == record->baselineState;
}

void SceneEngine::onSlotBypassToggled (int index)
{
    chain.requestReset();

    if (auto* record = recordAt (index); record != nullptr && record->hasScenes)
    {
        // Only the playing scene takes the new bypass; the other scenes keep theirs.
        record->sceneBypass[(size_t) activeScene] = chain.isSlotBypassed (index);
        record->liveEditPending = true;
    }

    if (onRowsChanged != nullptr)
        onRowsChanged();
}

bool SceneEngine::tick()
{
    // The countdown takes the reference once, on the tick that reaches 0, and skips it if no
    // preset is selected or one is loading by then.
    if (referenceTicks > 0 && --referenceTicks == 0 && presetSelected && ! loadingPreset)
        markRigSaved();

    if (pauseTicks >= 1)
    {
        // True is returned only on the tick that ends the pause. Until then neither edits nor the
        // modified state are looked at.
        if (--pauseTicks > 0)
            return false;

        watchGuitarPlugins();
        refreshSceneMarkers();

        if (onRowsChanged != nullptr)
            onRowsChanged();

        return true;
    }

    for (const auto& record : liveSlotScenes)
    {
        bool allEmpty = record.hasScenes;

        for (int s = 0; s < numScenes && allEmpty; ++s)
            allEmpty = record.sceneState[(size_t) s].isEmpty() && record.sceneParams[(size_t) s].empty();

        // One refresh handles all records. Leaving the loop is also necessary, because the refresh
        // may append records and make its iterators invalid.
        if (allEmpty)
        {
            refreshSceneMarkers();
            break;
        }
    }

    const auto time = getNow();

    // Polling waits for this deadline, so values still moving before it are not recorded as edits.
    if (time - sceneSettleDeadline >= 0)
    {
        pluginChangeFlag.store (false);
        ensureLiveSlotScenes();

        for (int i = 0; i < numLiveSlots(); ++i)
            if (isSlotBeingEdited (i, time))
                pollSlotEdits (i, false);
    }

    updateModifiedState();
    return false;
}

//==============================================================================
void SceneEngine::setRigModified (bool shouldBeModified)
{
    if (rigModified == shouldBeModified)
        return;

    rigModified = shouldBeModified;

    if (onModifiedChanged != nullptr)
        onModifiedChanged();
}

juce::MemoryBlock SceneEngine::makeRigFingerprint (int skipSlot)
{
    return makeRigFingerprint (skipSlot, getRigValues != nullptr ? getRigValues() : RigValues(), keysChain);
}

void SceneEngine::markRigSaved()
{
    savedFingerprint = makeRigFingerprint (-1);
    forcedModified = false;
    // The next 30 checks take the fingerprint anew, so values that plug-ins adjust after a load or
    // save become part of the reference.
    settleTicks = 30;
    rigModified = false;

    // Called even if the marker was already off, unlike in setRigModified().
    if (onModifiedChanged != nullptr)
        onModifiedChanged();
}

void SceneEngine::markRigUnsaved()
{
    // Nothing to settle: the marker stays until a save or another load.
    settleTicks = postEditTicks = 0;
    forcedModified = true;
    setRigModified (true);
}

void SceneEngine::markRigModified()
{
    // Changes reported while a preset loads or the rig settles are not edits, and without a
    // selected preset there is nothing to differ from.
    if (loadingPreset || settleTicks > 0 || ! presetSelected)
        return;

    postEditTicks = 0;
    setRigModified (true);
}

void SceneEngine::updateModifiedState()
{
    if (skipTicks >= 1)
    {
        --skipTicks;
        return;
    }

    // The order of the checks is their priority: a forced marker wins over a missing preset, and
    // both win over settling and comparing.
    if (forcedModified)
    {
        setRigModified (true);
        return;
    }

    if (! presetSelected)
    {
        settleTicks = postEditTicks = 0;
        setRigModified (false);
        return;
    }

    if (settleTicks >= 1)
    {
        // While settling, each check replaces the reference, so the comparison at the end starts
        // from the last of them.
        --settleTicks;
        savedFingerprint = makeRigFingerprint (-1);
        setRigModified (false);
        return;
    }

    if (postEditTicks >= 1)
    {
        --postEditTicks;

        // An unmodified rig waits without comparing, and the last tick takes a new reference. If
        // the rig is modified already, the wait is dropped and the comparison below decides.
        if (! rigModified)
        {
            if (postEditTicks == 0)
                savedFingerprint = makeRigFingerprint (-1);

            return;
        }

        postEditTicks = 0;
    }

    setRigModified (makeRigFingerprint (-1) != savedFingerprint);
}

bool SceneEngine::isSceneModified (int scene, const Preset* selected) const
{
    if (selected == nullptr)
        return true;

    if (scene < 0 || scene >= numScenes)
        return false;

    // Names are compared before the rig's marker is looked at, so a renamed scene shows at once.
    if (normaliseSceneNames (selected->sceneNames)[scene] != normaliseSceneNames (liveSceneNames)[scene])
        return true;

    if (! rigModified)
        return false;

    // Records and preset slots are compared by index, which has no meaning when their counts
    // differ.
    if (liveSlotScenes.empty() || (int) liveSlotScenes.size() != selected->guitarSlots.size())
        return false;

    const auto s = (size_t) scene;

    for (int i = 0; i < (int) liveSlotScenes.size(); ++i)
    {
        const auto& record = liveSlotScenes[(size_t) i];
        const auto& slot = selected->guitarSlots.getReference (i);

        // An empty live state means it was not captured and is no difference. The bypass is
        // compared in either case.
        if ((! record.sceneState[s].isEmpty() && record.sceneState[s] != slot.getSceneState (scene))
            || record.sceneBypass[s] != slot.getSceneBypassed (scene))
            return true;

        // Plain polls store values without a state, so an edit in progress may not show in the
        // comparison above. The playing scene's values are therefore held against the baseline as
        // well.
        if (scene == activeScene && record.liveEditPending && record.baselineTaken
            && ! parametersEqual (record.baselineParams, record.sceneParams[s]))
            return true;
    }

    return false;
}
