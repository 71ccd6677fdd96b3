/*
 * Puts a scene into the running guitar chain, either by switching to it or by copying another
 * scene onto it, and puts the old one back when a plug-in refuses. Both operations work on the
 * records and flags of the SceneEngine and reach the plug-ins through one per-slot load, which
 * fades the chain out the first time it must. The fade is ended once, when the operation returns,
 * so a rollback happens within the same silence. Live edits have to be stored before a slot is
 * loaded, and the active scene number moves only after the loads have succeeded.
 */
#include "rig/SceneSwitcher.h"
#include "audio/PluginChain.h"
#include "rig/Preset.h"

SceneSwitcher::SceneSwitcher (SceneEngine& s, PluginChain& c) : scenes (s), chain (c) {}

// Brings one slot to a stored scene: state first, then bypass. False means a bad index or a state
// the plug-in refused, and the bypass is then left as it was. With skipState, or when the scene
// holds no state, only the bypass is set.
bool SceneSwitcher::loadSlotScene (int index, int scene, bool skipState)
{
    auto* record = scenes.recordAt (index);

    if (record == nullptr || scene < 0 || scene >= SceneEngine::numScenes || index >= chain.getNumSlots())
        return false;

    const auto& wanted = record->sceneState[(size_t) scene];

    if (! skipState && ! wanted.isEmpty())
    {
        juce::MemoryBlock current;
        chain.getSlotState (index, current);

        // Comparing with the plug-in's present state spares an equal slot both the load and the
        // fade.
        if (current != wanted)
        {
            // No plug-in takes another state while it is heard: the chain
            // fades out first (once a switch) and back in after the loads.
            // A plug-in marked for smooth scene changes always fades.
            juce::PluginDescription description;
            const bool smooth = scenes.wantsSmoothSceneChange != nullptr
                             && chain.getSlotDescription (index, description) && scenes.wantsSmoothSceneChange (description);
            const bool heard = chain.getInstance (index) != nullptr && ! chain.isSlotBypassed (index);

            if ((heard || smooth) && ! scenes.fadedForScene)
            {
                chain.fadeOutAndWait();
                scenes.fadedForScene = true;
            }

            // Noted even when an earlier slot already started the fade, since endSceneFade picks
            // the way back in from it.
            scenes.smoothForScene = scenes.smoothForScene || smooth;

            if (! chain.setSlotState (index, wanted))
                return false;
        }
    }

    chain.setSlotBypassed (index, record->sceneBypass[(size_t) scene]);
    return true;
}

// A plug-in marked for smooth scene changes gets the chain's duck (silence
// while it settles); otherwise the chain fades in once the plug-ins have
// played a block with their new states.
void SceneSwitcher::endSceneFade()
{
    if (scenes.fadedForScene)
    {
        if (scenes.smoothForScene)
            chain.duck();
        else
            chain.fadeBackIn();
    }

    scenes.fadedForScene = false;
    scenes.smoothForScene = false;
}

// A result with switched false and no alert text means that nothing had to be done: the scene is
// already active, out of range, or only remembered in pendingScene. A real failure fills logLine
// and the alert.
SceneEngine::SwitchResult SceneSwitcher::switchScene (int p)
{
    SceneEngine::SwitchResult result;

    if (scenes.backgroundLoading)
    {
        if (p >= 0 && p < SceneEngine::numScenes)
            scenes.pendingScene = p;

        return result;
    }

    if (p < 0 || p >= SceneEngine::numScenes || p == scenes.activeScene)
        return result;

    const auto n = scenes.numLiveSlots();
    const auto time = scenes.getNow();

    // Edits still open in an editor land in the scene that plays first.
    for (int i = 0; i < n; ++i)
    {
        const auto& record = scenes.liveSlotScenes[(size_t) i];

        if (record.hasScenes && record.baselineTaken && scenes.isSlotBeingEdited (i, time))
            scenes.pollSlotEdits (i, true);
    }

    // Read after the polls and before the loads, so that changes set off by the loads themselves
    // do not count as the user's.
    const auto wasModified = scenes.rigModified;
    const auto a = (size_t) scenes.activeScene;
    const auto target = (size_t) p;

    // Ends the fade on whichever return is taken below, after any rollback loads have run.
    struct FadeEnd { SceneSwitcher& e; ~FadeEnd() { e.endSceneFade(); } } fadeEnd { *this };
    struct LoadScope { std::atomic<int>& c; LoadScope (std::atomic<int>& x) : c (x) { ++c; } ~LoadScope() { --c; } };

    std::vector<int> switched;
    int failedSlot = -1;

    for (int i = 0; i < n; ++i)
    {
        auto& record = scenes.liveSlotScenes[(size_t) i];

        if (! record.hasScenes)
            continue;

        const auto editing = scenes.isSlotBeingEdited (i, time);
        const auto pending = record.liveEditPending || editing;

        // A scene with neither state nor parameters for this slot starts as a copy of the active
        // one. The copy is made before a pending edit is stored below, so it takes the active
        // scene's last stored values, not the live ones.
        const auto targetEmpty = record.sceneState[target].isEmpty() && record.sceneParams[target].empty();
        const auto activeEmpty = record.sceneState[a].isEmpty() && record.sceneParams[a].empty();

        if (targetEmpty && ! activeEmpty)
        {
            record.sceneState[target] = record.sceneState[a];
            record.sceneBypass[target] = record.sceneBypass[a];
            record.sceneParams[target] = record.sceneParams[a];
        }

        const auto live = scenes.collectParameterValues (i);
        // True only when the plug-in demonstrably holds the target's settings already: nothing is
        // being edited or flagged as changed, both stored states are equal, and the live
        // parameters match. If scenes A and B differ just in bypass, the state load is skipped and
        // only the bypass changes. Empty target parameters pass, as they are filled in after the
        // load.
        const auto same = ! editing && ! scenes.pluginChangeFlag.load() && scenes.pauseTicks == 0 && record.captured
                          && ! record.sceneState[a].isEmpty() && record.sceneState[a] == record.sceneState[target]
                          && SceneEngine::parametersEqual (live, record.sceneParams[a])
                          && (record.sceneParams[target].empty() || SceneEngine::parametersEqual (record.sceneParams[target], live));

        // The live sound is written into the scene being left only for a pending edit in a
        // modified rig. Without that, a differing live state is not stored and the scene keeps its
        // old settings.
        if (wasModified && pending)
        {
            if (same)
                record.sceneBypass[a] = chain.isSlotBypassed (i);
            else
                scenes.storeSlotScene (i, scenes.activeScene);
        }
        else if (same)
        {
            record.sceneBypass[a] = chain.isSlotBypassed (i);
        }

        bool ok;
        {
            LoadScope scope (scenes.stateLoadsInProgress);
            ok = loadSlotScene (i, p, same);
        }
        // Added before the result is checked, so that the slot that failed is put back too.
        switched.push_back (i);

        if (! ok)
        {
            failedSlot = i;
            break;
        }

        if (record.sceneParams[target].empty())
            record.sceneParams[target] = scenes.collectParameterValues (i);

        record.captured = true;
        record.liveEditPending = false;

        // An editor still open now edits the new scene, so its edit has to start from that scene's
        // settings. Clearing baselineTaken keeps the poll at the top of a switch away from this
        // slot until a baseline is taken again.
        if (editing)
        {
            record.editStartState = record.sceneState[target];
            record.editStartParams = record.sceneParams[target];
            record.editStartBypass = record.sceneBypass[target];
            record.variesAtEditStart = record.variesByScene;
            record.rigModifiedAtEditStart = scenes.rigModified || scenes.forcedModified;
            record.baselineTaken = false;
        }
    }

    if (failedSlot < 0)
    {
        scenes.activeScene = p;
        ++scenes.sceneChangeCounter;
        // Counted from the start of the switch, so slow loads use up part of it: with a start at
        // 10000 ms and 200 ms of loading, 300 ms remain.
        scenes.sceneSettleDeadline = time + 500;
        result.switched = true;

        if (scenes.onSceneSwitched != nullptr)
            scenes.onSceneSwitched();

        // A switch never makes a rig modified.
        if (! wasModified)
        {
            // The loop may have filled in empty scene records, so the saved reference is taken
            // anew; otherwise that alone could look like an edit.
            scenes.savedFingerprint = scenes.makeRigFingerprint (-1);
            scenes.setRigModified (false);
        }
        else
        {
            scenes.updateModifiedState();
        }

        return result;
    }

    // activeScene still names the old scene here. The loop goes on past a slot that fails, so that
    // the others are restored and the message can name those that were not.
    juce::StringArray unrestored;
    {
        LoadScope scope (scenes.stateLoadsInProgress);

        for (auto j : switched)
            if (! loadSlotScene (j, scenes.activeScene, false))
                unrestored.add (chain.getSlotTitle (j));
    }

    // Open edits may already point at the target scene, so their start goes back to the scene that
    // stays.
    for (auto j : switched)
    {
        auto& record = scenes.liveSlotScenes[(size_t) j];

        if (scenes.isSlotBeingEdited (j, time))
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

    scenes.updateModifiedState();
    result.alertTitle = "Scene not changed";
    result.alertText = failedTitle + " could not load its settings for this scene, so Tonmarr stayed on the current scene.";

    if (! unrestored.isEmpty())
        result.alertText << "\n\n" << unrestored.joinIntoString (", ")
                         << " could not be put back either. Reload the preset before saving it.";

    return result;
}

// The source is named before the destination, so the destination's check sees the new name. With
// scene A called "B" and scene B unnamed, copying A to B finds "B" taken and gives "B1". Case is
// ignored, and the search ends because only three other names can be in the way.
juce::StringArray SceneSwitcher::namesForCopy (const juce::StringArray& liveNames, int from, int to)
{
    auto names = normaliseSceneNames (liveNames);

    for (auto s : { from, to })
    {
        if (s < 0 || s >= SceneEngine::numScenes || names[s].isNotEmpty())
            continue;

        auto taken = [&names, s] (const juce::String& name)
        {
            for (int k = 0; k < SceneEngine::numScenes; ++k)
                if (k != s && names[k].equalsIgnoreCase (name))
                    return true;
            return false;
        };

        auto name = getDefaultSceneName (s);

        for (int digit = 1; taken (name); ++digit)
            name = getDefaultSceneName (s) + juce::String (digit);

        names.set (s, name);
    }

    return names;
}

// An empty string means success. Until storeNames has accepted the names, a failure brings back
// the records, the names and the sound.
juce::String SceneSwitcher::copyScene (int from, int to, const SceneEngine::NameStore& storeNames)
{
    if (from < 0 || to < 0 || from >= SceneEngine::numScenes || to >= SceneEngine::numScenes || from == to || ! scenes.presetSelected)
        return "Choose two different scenes in a saved preset.";

    if (scenes.pauseTicks > 0 || scenes.loadingPreset)
        return "Wait for the preset to finish loading, then try again.";

    const auto names = namesForCopy (scenes.liveSceneNames, from, to);

    scenes.ensureLiveSlotScenes();
    const auto oldNames = scenes.liveSceneNames;
    scenes.liveSceneNames = names;
    scenes.refreshSceneMarkers();
    const auto n = scenes.numLiveSlots();

    // The active scene's record may lag behind what is playing. Storing it first makes a copy from
    // it take the current sound, and lets undo return to that sound when it is the destination.
    if (from == scenes.activeScene || to == scenes.activeScene)
        for (int j = 0; j < n; ++j)
            if (chain.getInstance (j) != nullptr)
                scenes.storeSlotScene (j, scenes.activeScene);

    // Taken after the live settings are stored and before the copy, which is the point undo goes
    // back to.
    const auto saved = scenes.liveSlotScenes;

    for (int j = 0; j < n; ++j)
    {
        auto& record = scenes.liveSlotScenes[(size_t) j];
        record.sceneState[(size_t) to] = record.sceneState[(size_t) from];
        record.sceneParams[(size_t) to] = record.sceneParams[(size_t) from];
        record.sceneBypass[(size_t) to] = record.sceneBypass[(size_t) from];
    }

    struct FadeEnd { SceneSwitcher& e; ~FadeEnd() { e.endSceneFade(); } } fadeEnd { *this };

    // Puts the stored scenes back and makes the sound of the first slots
    // match them again; false when a plug-in could not take its settings back.
    auto undo = [&] (int loadedSlots)
    {
        scenes.liveSlotScenes = saved;
        scenes.liveSceneNames = oldNames;
        scenes.refreshSceneMarkers();
        bool restored = true;

        if (to == scenes.activeScene)
        {
            ++scenes.stateLoadsInProgress;

            // The load stands before "&& restored" so that later slots are still tried after one
            // has failed. If the destination is not the active scene, the sound was not touched
            // and there is nothing to reload.
            for (int k = 0; k < loadedSlots; ++k)
                if (chain.getInstance (k) != nullptr)
                    restored = loadSlotScene (k, scenes.activeScene, false) && restored;

            --scenes.stateLoadsInProgress;
        }

        return restored;
    };

    if (to == scenes.activeScene)
    {
        ++scenes.stateLoadsInProgress;

        for (int j = 0; j < n; ++j)
        {
            if (chain.getInstance (j) == nullptr || loadSlotScene (j, to, false))
                continue;

            // The count is lowered first because undo raises it for its own loads. j + 1 includes
            // the slot that failed: a failure at slot 2 reloads slots 0, 1 and 2.
            --scenes.stateLoadsInProgress;
            return undo (j + 1) ? "A plugin could not load the copied scene. The original settings were restored."
                                : "A plugin could not load or restore its settings. Reload the preset before saving.";
        }

        --scenes.stateLoadsInProgress;
    }

    // Only a copy the plug-ins took names its scenes in the library.
    if (storeNames != nullptr)
    {
        if (auto error = storeNames (scenes.liveSceneNames); error.isNotEmpty())
        {
            if (! undo (n))
                error << " A plugin could not take back its settings; reload the preset before saving.";

            return error;
        }
    }

    // The copy replaced the settings under any open editor, so edits start from the copied ones,
    // in a rig that already counts as modified.
    if (to == scenes.activeScene)
    {
        for (int j = 0; j < n; ++j)
        {
            auto& record = scenes.liveSlotScenes[(size_t) j];
            record.editStartState = record.sceneState[(size_t) to];
            record.editStartParams = record.sceneParams[(size_t) to];
            record.editStartBypass = record.sceneBypass[(size_t) to];
            record.rigModifiedAtEditStart = true;
            record.baselineTaken = false;
        }
    }

    ++scenes.sceneChangeCounter;
    scenes.settleTicks = 0;
    // Unlike a switch, a copy changes stored scene settings, so the rig is marked as modified
    // outright instead of being compared with the saved fingerprint.
    scenes.forcedModified = true;

    if (! scenes.loadingPreset && scenes.presetSelected)
    {
        scenes.postEditTicks = 0;
        scenes.setRigModified (true);
    }

    scenes.refreshSceneMarkers();
    return {};
}
