#include "rig/SceneEngine.h"
#include "audio/PluginChain.h"
#include "rig/Preset.h"

SceneEngine::SceneEngine (PluginChain& guitarChain) : chain (guitarChain) {}

juce::int64 SceneEngine::getNow() const
{
    // 64-bit milliseconds: a wrapping 32-bit counter could stall the deadlines.
    return now != nullptr ? now() : (juce::int64) juce::Time::getMillisecondCounterHiRes();
}

SceneEngine::LiveSlotScenes* SceneEngine::recordAt (int index)
{
    return index >= 0 && index < (int) liveSlotScenes.size() ? &liveSlotScenes[(size_t) index] : nullptr;
}

const SceneEngine::LiveSlotScenes* SceneEngine::recordAt (int index) const
{
    return index >= 0 && index < (int) liveSlotScenes.size() ? &liveSlotScenes[(size_t) index] : nullptr;
}

int SceneEngine::numLiveSlots() const
{
    return juce::jmin ((int) liveSlotScenes.size(), chain.getNumSlots());
}

void SceneEngine::setSceneNames (const juce::StringArray& names)
{
    liveSceneNames = normaliseSceneNames (names);
}

bool SceneEngine::isSceneDefined (int scene) const
{
    return scene >= 0 && scene < numScenes && liveSceneNames[scene].trim().isNotEmpty();
}

int SceneEngine::firstDefinedScene() const
{
    for (int s = 0; s < numScenes; ++s)
        if (isSceneDefined (s))
            return s;

    return 0;
}

bool SceneEngine::parametersEqual (const ParameterList& a, const ParameterList& b)
{
    if (a.size() != b.size())
        return false;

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
    captureActiveSceneParameters (false);
    const auto n = chain.getNumSlots();

    while (! liveSlotScenes.empty() && (int) liveSlotScenes.size() >= n)
        liveSlotScenes.pop_back();

    liveSlotScenes.emplace_back();

    if (watchSlot != nullptr && chain.getInstance (n - 1) != nullptr)
        watchSlot (n - 1);

    pauseTicks = 4;
}

void SceneEngine::insertSlotScenesCopy (int from, int to)
{
    LiveSlotScenes record;

    if (auto* source = recordAt (from))
        record = *source;

    record.restOfRigFingerprint.reset();
    const auto at = juce::jlimit (0, (int) liveSlotScenes.size(), to);
    liveSlotScenes.insert (liveSlotScenes.begin() + at, std::move (record));

    if (watchSlot != nullptr && chain.getInstance (to) != nullptr)
        watchSlot (to);

    pauseTicks = 4;
}

void SceneEngine::removeSlotScenes (int index)
{
    if (recordAt (index) != nullptr)
        liveSlotScenes.erase (liveSlotScenes.begin() + index);

    while ((int) liveSlotScenes.size() > chain.getNumSlots())
        liveSlotScenes.pop_back();
}

void SceneEngine::moveSlotScenes (int from, int to)
{
    if (recordAt (from) == nullptr || recordAt (to) == nullptr || from == to)
        return;

    auto record = std::move (liveSlotScenes[(size_t) from]);
    liveSlotScenes.erase (liveSlotScenes.begin() + from);
    liveSlotScenes.insert (liveSlotScenes.begin() + to, std::move (record));
}

std::shared_ptr<SceneEngine::LiveSlotScenes> SceneEngine::snapshotSlotScenes (int index) const
{
    auto* record = recordAt (index);

    if (record == nullptr)
        return {};

    auto copy = std::make_shared<LiveSlotScenes> (*record);
    copy->editStartTime = 0;
    copy->restOfRigFingerprint.reset();
    return copy;
}

void SceneEngine::restoreSlotScenes (const std::shared_ptr<LiveSlotScenes>& record, int index)
{
    const auto at = juce::jlimit (0, (int) liveSlotScenes.size(), index);
    liveSlotScenes.insert (liveSlotScenes.begin() + at, record != nullptr ? *record : LiveSlotScenes());

    if (watchSlot != nullptr && chain.getInstance (index) != nullptr)
        watchSlot (index);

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

    if (auto* instance = chain.getInstance (index))
        for (auto* p : instance->getParameters())
            values.push_back (p->getValue());

    return values;
}

void SceneEngine::storeSlotScene (int index, int scene)
{
    auto* record = recordAt (index);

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

        if (record.sceneState[e].isEmpty())
        {
            storeSlotScene (i, (int) e);

            if (force)
                shareSceneParameters (record, activeScene);
        }
        else if (force)
        {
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

        for (int s = 0; s < numScenes; ++s)
            needed = needed || (isSceneDefined (s) && isEmpty (s));

        if (! needed)
            continue;

        juce::MemoryBlock state;
        bool bypass = false;
        ParameterList params;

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

    return record->sceneState[s] != record->sceneState[f]
        || record->sceneBypass[s] != record->sceneBypass[f]
        || (! a.empty() && ! b.empty() && ! parametersEqual (a, b));
}

//==============================================================================
bool SceneEngine::loadSlotScene (int index, int scene, bool skipState)
{
    auto* record = recordAt (index);

    if (record == nullptr || scene < 0 || scene >= numScenes || index >= chain.getNumSlots())
        return false;

    const auto& wanted = record->sceneState[(size_t) scene];

    if (! skipState && ! wanted.isEmpty())
    {
        juce::MemoryBlock current;
        chain.getSlotState (index, current);

        if (current != wanted)
        {
            juce::PluginDescription description;

            if (! fadedForScene && wantsSmoothSceneChange != nullptr
                && chain.getSlotDescription (index, description) && wantsSmoothSceneChange (description))
            {
                chain.fadeOutAndWait();
                fadedForScene = true;
            }

            if (! chain.setSlotState (index, wanted))
                return false;
        }
    }

    chain.setSlotBypassed (index, record->sceneBypass[(size_t) scene]);
    return true;
}

void SceneEngine::endSceneFade()
{
    if (fadedForScene)
        chain.duck();

    fadedForScene = false;
}

SceneEngine::SwitchResult SceneEngine::switchScene (int p, bool rigModified)
{
    SwitchResult result;

    if (p < 0 || p >= numScenes || p == activeScene)
        return result;

    const auto n = numLiveSlots();
    const auto time = getNow();
    const auto a = (size_t) activeScene;
    const auto target = (size_t) p;

    struct FadeEnd { SceneEngine& e; ~FadeEnd() { e.endSceneFade(); } } fadeEnd { *this };
    struct LoadScope { std::atomic<int>& c; LoadScope (std::atomic<int>& x) : c (x) { ++c; } ~LoadScope() { --c; } };

    std::vector<int> switched;
    int failedSlot = -1;

    for (int i = 0; i < n; ++i)
    {
        auto& record = liveSlotScenes[(size_t) i];

        if (! record.hasScenes)
            continue;

        const auto editing = isSlotBeingEdited (i, time);
        const auto pending = record.liveEditPending || editing;

        const auto targetEmpty = record.sceneState[target].isEmpty() && record.sceneParams[target].empty();
        const auto activeEmpty = record.sceneState[a].isEmpty() && record.sceneParams[a].empty();

        if (targetEmpty && ! activeEmpty)
        {
            record.sceneState[target] = record.sceneState[a];
            record.sceneBypass[target] = record.sceneBypass[a];
            record.sceneParams[target] = record.sceneParams[a];
        }

        const auto live = collectParameterValues (i);
        const auto same = ! editing && ! pluginChangeFlag.load() && pauseTicks == 0 && record.captured
                          && ! record.sceneState[a].isEmpty() && record.sceneState[a] == record.sceneState[target]
                          && parametersEqual (live, record.sceneParams[a])
                          && (record.sceneParams[target].empty() || parametersEqual (record.sceneParams[target], live));

        if (rigModified && pending)
        {
            if (same)
                record.sceneBypass[a] = chain.isSlotBypassed (i);
            else
                storeSlotScene (i, activeScene);
        }
        else if (same)
        {
            record.sceneBypass[a] = chain.isSlotBypassed (i);
        }

        bool ok;
        {
            LoadScope scope (stateLoadsInProgress);
            ok = loadSlotScene (i, p, same);
        }
        switched.push_back (i);

        if (! ok)
        {
            failedSlot = i;
            break;
        }

        if (record.sceneParams[target].empty())
            record.sceneParams[target] = collectParameterValues (i);

        record.captured = true;
        record.liveEditPending = false;

        if (editing)
        {
            record.editStartState = record.sceneState[target];
            record.editStartParams = record.sceneParams[target];
            record.editStartBypass = record.sceneBypass[target];
            record.variesAtEditStart = record.variesByScene;
            record.rigModifiedAtEditStart = rigModified;
            record.baselineTaken = false;
        }
    }

    if (failedSlot < 0)
    {
        activeScene = p;
        ++sceneChangeCounter;
        sceneSettleDeadline = time + 500;
        result.switched = true;
        return result;
    }

    juce::StringArray unrestored;
    {
        LoadScope scope (stateLoadsInProgress);

        for (auto j : switched)
            if (! loadSlotScene (j, activeScene, false))
                unrestored.add (chain.getSlotTitle (j));
    }

    for (auto j : switched)
    {
        auto& record = liveSlotScenes[(size_t) j];

        if (isSlotBeingEdited (j, time))
        {
            record.editStartState = record.sceneState[a];
            record.editStartParams = record.sceneParams[a];
            record.editStartBypass = record.sceneBypass[a];
        }
    }

    const auto failedTitle = chain.getSlotTitle (failedSlot);
    result.logLine = "Scene change to " + getDefaultSceneName (p) + " failed in " + failedTitle;

    if (! unrestored.isEmpty())
        result.logLine << "; could not restore " << unrestored.joinIntoString (", ");

    result.alertTitle = "Scene not changed";
    result.alertText = failedTitle + " could not load its settings for this scene, so Tonmarr stayed on the current scene.";

    if (! unrestored.isEmpty())
        result.alertText << "\n\n" << unrestored.joinIntoString (", ")
                         << " could not be put back either. Reload the preset before saving it.";

    return result;
}

juce::String SceneEngine::copyScene (int from, int to)
{
    if (from < 0 || to < 0 || from >= numScenes || to >= numScenes || from == to)
        return "Choose two different scenes in a saved preset.";

    if (pauseTicks > 0)
        return "Wait for the preset to finish loading, then try again.";

    auto names = normaliseSceneNames (liveSceneNames);

    for (auto s : { from, to })
    {
        if (names[s].isNotEmpty())
            continue;

        auto taken = [&names, s] (const juce::String& name)
        {
            for (int k = 0; k < numScenes; ++k)
                if (k != s && names[k].equalsIgnoreCase (name))
                    return true;
            return false;
        };

        auto name = getDefaultSceneName (s);

        for (int digit = 1; taken (name); ++digit)
            name = getDefaultSceneName (s) + juce::String (digit);

        names.set (s, name);
    }

    ensureLiveSlotScenes();
    liveSceneNames = names;
    refreshSceneMarkers();
    const auto n = numLiveSlots();

    if (from == activeScene || to == activeScene)
        for (int j = 0; j < n; ++j)
            if (chain.getInstance (j) != nullptr)
                storeSlotScene (j, activeScene);

    const auto saved = liveSlotScenes;

    for (int j = 0; j < n; ++j)
    {
        auto& record = liveSlotScenes[(size_t) j];
        record.sceneState[(size_t) to] = record.sceneState[(size_t) from];
        record.sceneParams[(size_t) to] = record.sceneParams[(size_t) from];
        record.sceneBypass[(size_t) to] = record.sceneBypass[(size_t) from];
    }

    struct FadeEnd { SceneEngine& e; ~FadeEnd() { e.endSceneFade(); } } fadeEnd { *this };

    if (to == activeScene)
    {
        ++stateLoadsInProgress;

        for (int j = 0; j < n; ++j)
        {
            if (chain.getInstance (j) == nullptr || loadSlotScene (j, to, false))
                continue;

            // Put the stored scenes back and make the sound match them again.
            liveSlotScenes = saved;
            bool restored = true;

            for (int k = 0; k <= j; ++k)
                if (chain.getInstance (k) != nullptr)
                    restored = loadSlotScene (k, activeScene, false) && restored;

            --stateLoadsInProgress;
            return restored ? "A plugin could not load the copied scene. The original settings were restored."
                            : "A plugin could not load or restore its settings. Reload the preset before saving.";
        }

        --stateLoadsInProgress;

        for (int j = 0; j < n; ++j)
        {
            auto& record = liveSlotScenes[(size_t) j];
            record.editStartState = record.sceneState[(size_t) to];
            record.editStartParams = record.sceneParams[(size_t) to];
            record.editStartBypass = record.sceneBypass[(size_t) to];
            record.rigModifiedAtEditStart = true;
            record.baselineTaken = false;
        }
    }

    ++sceneChangeCounter;
    return {};
}

//==============================================================================
juce::uint64 SceneEngine::hashState (const juce::MemoryBlock& state)
{
    juce::uint64 hash = 0xcbf29ce484222325ull;
    auto* bytes = static_cast<const juce::uint8*> (state.getData());

    for (size_t i = 0; i < state.getSize(); ++i)
    {
        hash ^= bytes[i];
        hash *= 0x100000001b3ull;
    }

    return hash;
}

juce::uint64 SceneEngine::cachedStateHash (LiveSlotScenes& record, int scene)
{
    const auto s = (size_t) scene;
    const auto& state = record.sceneState[s];

    if (record.stateHashSource[s] != nullptr && *record.stateHashSource[s] == state)
        return record.stateHash[s];

    record.stateHashSource[s].reset();

    for (size_t k = 0; k < (size_t) numScenes; ++k)
    {
        if (k != s && record.stateHashSource[k] != nullptr && *record.stateHashSource[k] == state)
        {
            record.stateHashSource[s] = record.stateHashSource[k];
            record.stateHash[s] = record.stateHash[k];
            return record.stateHash[s];
        }
    }

    record.stateHashSource[s] = std::make_shared<const juce::MemoryBlock> (state);
    record.stateHash[s] = hashState (state);
    return record.stateHash[s];
}

juce::MemoryBlock SceneEngine::makeRigFingerprint (int skipSlot, const RigValues& values, PluginChain* keysChain)
{
    juce::MemoryOutputStream out (256);

    auto writeParams = [&out] (const ParameterList& list)
    {
        out.writeInt ((int) list.size());

        for (auto v : list)
            out.writeFloat (v);
    };

    out.writeDouble (values.inputGainDb);
    out.writeDouble (values.outputGainDb);
    out.writeString (normaliseSceneNames (liveSceneNames).joinIntoString ("/"));

    const auto numSlots = chain.getNumSlots();
    out.writeInt (numSlots);

    for (int i = 0; i < numSlots; ++i)
    {
        if (chain.getInstance (i) == nullptr)
        {
            out.writeString (chain.getSlotDisplayName (i));
            out.writeString (chain.getSlotIcon (i));
            continue;
        }

        juce::PluginDescription description;
        chain.getSlotDescription (i, description);
        out.writeString (description.createIdentifierString());
        out.writeString (chain.getSlotDisplayName (i));
        out.writeString (chain.getSlotIcon (i));

        if (i == skipSlot)
            continue;

        auto* record = recordAt (i);
        const auto hasScenes = record != nullptr && record->hasScenes;
        out.writeBool (hasScenes);
        out.writeBool (record != nullptr && record->variesByScene);
        out.writeBool (chain.isSlotMidiRouted (i));

        if (hasScenes)
        {
            out.writeBool (record->sceneBypass[(size_t) activeScene]);
            bool anyDefined = false;

            for (int j = 0; j < numScenes; ++j)
            {
                if (! isSceneDefined (j))
                    continue;

                anyDefined = true;
                out.writeInt (j);
                out.writeBool (record->sceneBypass[(size_t) j]);
                out.writeInt64 ((juce::int64) cachedStateHash (*record, j));
                writeParams (record->sceneParams[(size_t) j]);
            }

            if (! anyDefined)
                writeParams (collectParameterValues (i));
        }
        else
        {
            out.writeBool (chain.isSlotBypassed (i));
            writeParams (collectParameterValues (i));
        }
    }

    out.writeDouble (0.0);
    out.writeBool (values.guitarBypassed);
    out.writeDouble (values.keysGainDb);
    out.writeBool (values.keysEnabled);
    // The keys MIDI input is saved with the rig, so changing it is a change.
    out.writeString (values.keysMidiDevice);
    out.writeInt (values.keysMidiChannel);

    const auto numKeys = keysChain != nullptr ? keysChain->getNumSlots() : 0;
    out.writeInt (numKeys);

    for (int i = 0; i < numKeys; ++i)
    {
        auto* instance = keysChain->getInstance (i);

        if (instance == nullptr)
            continue;

        juce::PluginDescription description;
        keysChain->getSlotDescription (i, description);
        out.writeString (description.createIdentifierString());
        out.writeString (keysChain->getSlotDisplayName (i));
        out.writeString (keysChain->getSlotIcon (i));
        out.writeBool (keysChain->isSlotBypassed (i));
        out.writeBool (keysChain->isSlotMidiRouted (i));

        ParameterList all;

        for (auto* p : instance->getParameters())
            all.push_back (p->getValue());

        writeParams (all);
    }

    return out.getMemoryBlock();
}
