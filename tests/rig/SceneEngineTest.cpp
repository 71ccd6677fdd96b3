// The live scenes of the guitar chain with real test plug-ins: list upkeep,
// capture and markers, switching with rollback, copying, the fingerprint and
// the scene fade measured on the chain's output.

#include "audio/PluginChain.h"
#include "rig/RigFingerprint.h"
#include "rig/SceneEngine.h"
#include "support/TestSupport.h"
#include <gtest/gtest.h>
#include <cmath>
#include <thread>

using namespace testsupport;

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 128;

// The scanned list the chains load from, made once for the whole suite.
PluginKit& kit()
{
    static PluginKit k { "TonmarrTestGain", "TonmarrTestSynth" };
    return k;
}

// A guitar chain of gain plug-ins with their records, as a rig load leaves it.
struct Rig
{
    explicit Rig (int numSlots)
    {
        chain.setPluginLookup (PluginChain::lookupIn (kit().known));
        chain.prepareToPlay (rate, blockSize, 2);

        for (int i = 0; i < numSlots; ++i)
            EXPECT_EQ (chain.insertPlugin (kit().get ("TonmarrTestGain"), kit().formats, {}, false, -1), "");

        engine.ensureLiveSlotScenes();
    }

    juce::AudioProcessorParameter& gain (int slot) { return *chain.getInstance (slot)->getParameters()[0]; }
    float gainValue (int slot) { return gain (slot).getValue() * 2.0f; }

    // The host's state of slot 0's plug-in at a gain (0..2).
    juce::MemoryBlock stateAt (float value)
    {
        const auto old = gain (0).getValue();
        gain (0).setValueNotifyingHost (value / 2.0f);
        juce::MemoryBlock state;
        chain.getSlotState (0, state);
        gain (0).setValueNotifyingHost (old);
        return state;
    }

    // A state the gain plug-in throws on while loading it.
    juce::MemoryBlock refusedState()   { return refusedGainFixtureState (kit()); }

    PluginChain chain { PluginChain::guitar };
    SceneEngine engine { chain };
};

// Plays DC 1.0 through a chain on a thread of its own, as a device would,
// keeping channel 0 of what comes out.
class DcPlayer
{
public:
    explicit DcPlayer (PluginChain& c) : chain (c)
    {
        output.reserve (48000 * 4);
        audio = std::thread ([this] { run(); });
    }

    ~DcPlayer()   { stop(); }

    // Waits until that many more blocks have played.
    bool playFor (int numBlocks)
    {
        const auto target = blocks.load() + numBlocks;
        return pumpUntil ([&] { return blocks.load() >= target; }, 20000);
    }

    const std::vector<float>& stop()
    {
        stopping = true;

        if (audio.joinable())
            audio.join();

        return output;
    }

private:
    void run()
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;

        while (! stopping.load() && output.size() + blockSize <= output.capacity())
        {
            for (int ch = 0; ch < 2; ++ch)
                juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), 1.0f, blockSize);

            chain.process (buffer, midi, nullptr);
            output.insert (output.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + blockSize);
            ++blocks;
            std::this_thread::sleep_for (std::chrono::microseconds (500));
        }
    }

    PluginChain& chain;
    std::vector<float> output;
    std::atomic<bool> stopping { false };
    std::atomic<int> blocks { 0 };
    std::thread audio;
};
}

TEST (SceneEngineTest, RecordsFollowTheChainEdits)
{
    Rig rig (2);
    auto& e = rig.engine;
    ASSERT_EQ (e.liveSlotScenes.size(), 2u);
    e.liveSlotScenes[0].sceneBypass[1] = true;

    // Appending trims a list that is already as long as the chain.
    e.liveSlotScenes.emplace_back();
    ASSERT_EQ (rig.chain.insertPlugin (kit().get ("TonmarrTestGain"), kit().formats, {}, false, -1), "");
    e.onChainSlotsChanged();
    EXPECT_EQ (e.liveSlotScenes.size(), 3u);
    EXPECT_EQ (e.pauseTicks, 4);
    EXPECT_TRUE (e.liveSlotScenes[0].sceneBypass[1]);

    e.liveSlotScenes[0].restOfRigFingerprint.append ("x", 1);
    e.insertSlotScenesCopy (0, 3);
    EXPECT_EQ (e.liveSlotScenes.size(), 4u);
    EXPECT_TRUE (e.liveSlotScenes[3].sceneBypass[1]);
    EXPECT_TRUE (e.liveSlotScenes[3].restOfRigFingerprint.isEmpty());

    e.moveSlotScenes (0, 2);
    EXPECT_FALSE (e.liveSlotScenes[0].sceneBypass[1]);
    EXPECT_TRUE (e.liveSlotScenes[2].sceneBypass[1]);
    e.moveSlotScenes (0, 9);   // out of range: nothing

    e.liveSlotScenes[2].editStartTime = 123;
    auto saved = e.snapshotSlotScenes (2);
    ASSERT_NE (saved, nullptr);
    EXPECT_EQ (saved->editStartTime, 0);
    EXPECT_EQ (e.snapshotSlotScenes (7), nullptr);

    e.removeSlotScenes (2);   // the chain still has 3 slots
    EXPECT_EQ (e.liveSlotScenes.size(), 3u);
    e.restoreSlotScenes (saved, 1);
    EXPECT_TRUE (e.liveSlotScenes[1].sceneBypass[1]);

    EXPECT_TRUE (e.slotHasScenes (0));
    EXPECT_FALSE (e.slotHasScenes (12));

    while (rig.chain.getNumSlots() > 0)
        rig.chain.removeSlot (0);

    e.removeSlotScenes (0);
    EXPECT_TRUE (e.liveSlotScenes.empty());
}

TEST (SceneEngineTest, CaptureAndMarkersFillDefinedScenes)
{
    Rig rig (1);
    auto& e = rig.engine;
    auto& r = e.liveSlotScenes[0];

    // No defined scene: the markers change nothing.
    e.refreshSceneMarkers();
    for (int s = 0; s < 4; ++s)
        EXPECT_TRUE (r.sceneState[(size_t) s].isEmpty());

    e.setSceneNames ({ " Verse ", "", "Cho", "" });
    EXPECT_EQ (e.liveSceneNames[0], "Ver");
    EXPECT_EQ (e.firstDefinedScene(), 0);

    e.refreshSceneMarkers();
    EXPECT_FALSE (r.sceneState[0].isEmpty());
    EXPECT_EQ (r.sceneState[2], r.sceneState[0]);
    EXPECT_TRUE (r.sceneState[1].isEmpty());
    EXPECT_TRUE (r.captured);
    EXPECT_FALSE (e.slotHasSceneVariations (0));

    // A capture while paused reads nothing.
    rig.gain (0).setValueNotifyingHost (0.75f);
    e.pauseTicks = 2;
    e.storeSlotScene (0, 2);
    EXPECT_EQ (r.sceneState[2], r.sceneState[0]);
    e.pauseTicks = 0;

    e.activeScene = 2;
    e.captureActiveSceneParameters (false);
    EXPECT_NE (r.sceneState[2], r.sceneState[0]);
    ASSERT_FALSE (r.sceneParams[2].empty());
    EXPECT_FLOAT_EQ (r.sceneParams[2][0], 0.75f);
    EXPECT_TRUE (e.slotHasSceneVariations (0));
    EXPECT_TRUE (e.sceneDiffersFromFirst (0, 2));
    EXPECT_FALSE (e.sceneDiffersFromFirst (0, 0));
    EXPECT_FALSE (e.sceneDiffersFromFirst (0, 1));   // not defined

    // A forced capture shares the values with scenes holding the same state.
    r.sceneState[3] = r.sceneState[2];
    r.sceneParams[3].clear();
    e.captureActiveSceneParameters (true);
    EXPECT_EQ (r.sceneParams[3], r.sceneParams[2]);
}

TEST (SceneEngineTest, SwitchAppliesScenesAndKeepsEdits)
{
    Rig rig (2);
    auto& e = rig.engine;
    e.setSceneNames ({ "A", "B", "", "" });
    e.refreshSceneMarkers();

    auto& r0 = e.liveSlotScenes[0];
    r0.sceneState[1] = rig.stateAt (1.5f);
    r0.sceneBypass[1] = true;
    r0.sceneParams[1].clear();

    // Slot 1's scene B is empty: it gets a copy of A and keeps its sound.
    e.liveSlotScenes[1].sceneState[1].reset();
    e.liveSlotScenes[1].sceneParams[1].clear();
    rig.gain (1).setValueNotifyingHost (0.3f);
    e.captureActiveSceneParameters (true);
    e.liveSlotScenes[1].sceneState[1].reset();
    e.liveSlotScenes[1].sceneParams[1].clear();

    auto result = e.switchScene (1);
    EXPECT_TRUE (result.switched);
    EXPECT_EQ (e.activeScene, 1);
    EXPECT_NEAR (rig.gainValue (0), 1.5f, 1.0e-4f);
    EXPECT_TRUE (rig.chain.isSlotBypassed (0));
    EXPECT_NEAR (rig.gainValue (1), 0.6f, 1.0e-4f);
    EXPECT_EQ (e.liveSlotScenes[1].sceneState[1], e.liveSlotScenes[1].sceneState[0]);
    EXPECT_EQ (e.sceneChangeCounter, 1);
    EXPECT_EQ (e.stateLoadsInProgress.load(), 0);

    // An edit to the playing scene B is kept when switching away and back.
    rig.gain (0).setValueNotifyingHost (0.9f);
    e.liveSlotScenes[0].liveEditPending = true;
    e.presetSelected = e.rigModified = true;
    EXPECT_TRUE (e.switchScene (0).switched);
    EXPECT_NEAR (rig.gainValue (0), 0.5f, 1.0e-4f);   // A holds the default gain
    EXPECT_FALSE (rig.chain.isSlotBypassed (0));
    EXPECT_TRUE (e.switchScene (1).switched);
    EXPECT_NEAR (rig.gainValue (0), 1.8f, 1.0e-4f);

    // The scene that plays: nothing happens.
    EXPECT_FALSE (e.switchScene (1).switched);
    EXPECT_EQ (e.sceneChangeCounter, 3);
}

TEST (SceneEngineTest, FailedSwitchPutsEverySlotBack)
{
    Rig rig (3);
    auto& e = rig.engine;
    e.setSceneNames ({ "A", "B", "", "" });
    e.refreshSceneMarkers();
    const auto stateA = e.liveSlotScenes[0].sceneState[0];

    e.liveSlotScenes[0].sceneState[1] = rig.stateAt (1.5f);
    e.liveSlotScenes[0].sceneBypass[1] = true;
    e.liveSlotScenes[1].sceneState[1] = rig.refusedState();
    e.liveSlotScenes[2].sceneState[1] = rig.stateAt (0.2f);

    const auto result = e.switchScene (1);
    EXPECT_FALSE (result.switched);
    EXPECT_EQ (e.activeScene, 0);
    EXPECT_EQ (result.alertTitle, "Scene not changed");
    const auto title = rig.chain.getSlotTitle (1);
    EXPECT_EQ (result.alertText, title + " could not load its settings for this scene, so Tonmarr stayed on the current scene.");
    EXPECT_EQ (result.logLine, "Scene change to B failed in " + title);

    // Slot 0 was switched and is back on A; slot 2 was never touched.
    EXPECT_NEAR (rig.gainValue (0), 0.5f, 1.0e-4f);
    EXPECT_FALSE (rig.chain.isSlotBypassed (0));
    EXPECT_NEAR (rig.gainValue (2), 0.5f, 1.0e-4f);
    EXPECT_EQ (e.stateLoadsInProgress.load(), 0);
    EXPECT_EQ (e.sceneChangeCounter, 0);

    // A slot that cannot be put back either is named for the player.
    e.liveSlotScenes[0].sceneState[0] = rig.refusedState();
    e.liveSlotScenes[2].sceneState[1] = rig.refusedState();
    const auto twice = e.switchScene (1);
    EXPECT_FALSE (twice.switched);
    EXPECT_EQ (twice.logLine, "Scene change to B failed in " + title + "; could not restore " + title);
    EXPECT_EQ (twice.alertText, title + " could not load its settings for this scene, so Tonmarr stayed on the current scene."
                                "\n\n" + title + " could not be put back either. Reload the preset before saving it.");
    EXPECT_EQ (e.activeScene, 0);
}

TEST (SceneEngineTest, CopyNamesScenesAndRestoresTheSoundOnFailure)
{
    Rig rig (2);
    auto& e = rig.engine;
    e.setSceneNames ({ "A", "", "", "b" });
    e.presetSelected = true;
    e.refreshSceneMarkers();

    EXPECT_EQ (e.copyScene (1, 1), "Choose two different scenes in a saved preset.");
    e.pauseTicks = 1;
    EXPECT_EQ (e.copyScene (0, 1), "Wait for the preset to finish loading, then try again.");
    e.pauseTicks = 0;

    // Onto another scene: stored data only, the unnamed target takes its letter.
    rig.gain (0).setValueNotifyingHost (0.7f);
    EXPECT_EQ (e.copyScene (0, 1), "");
    EXPECT_EQ (e.liveSceneNames[1], "B1");   // "b" is taken, in any case
    EXPECT_EQ (e.liveSlotScenes[0].sceneState[1], e.liveSlotScenes[0].sceneState[0]);
    EXPECT_NEAR (rig.gainValue (0), 1.4f, 1.0e-4f);
    EXPECT_TRUE (e.forcedModified);
    EXPECT_TRUE (e.rigModified);

    // Onto the playing scene: loaded at once.
    e.liveSlotScenes[0].sceneState[3] = rig.stateAt (0.4f);
    EXPECT_EQ (e.copyScene (3, 0), "");
    EXPECT_NEAR (rig.gainValue (0), 0.4f, 1.0e-4f);

    // A plug-in refusing the copy: stored scenes and sound go back to scene A.
    const auto before = e.liveSlotScenes[0].sceneState[0];
    e.liveSlotScenes[1].sceneState[3] = rig.refusedState();
    rig.gain (0).setValueNotifyingHost (0.6f);   // a live edit not yet stored
    EXPECT_EQ (e.copyScene (3, 0), "A plugin could not load the copied scene. The original settings were restored.");
    EXPECT_NEAR (rig.gainValue (0), 1.2f, 1.0e-4f);
    EXPECT_NEAR (rig.gainValue (1), 0.5f, 1.0e-4f);
    EXPECT_EQ (e.stateLoadsInProgress.load(), 0);
    EXPECT_EQ (e.liveSceneNames[0], "A");

    // The names are stored only once the plug-ins took the copy; a store
    // that fails undoes it, sound and all.
    e.liveSlotScenes[1].sceneState[3] = rig.stateAt (0.8f);
    e.liveSlotScenes[0].sceneState[3] = rig.stateAt (0.4f);
    const auto gainBefore = rig.gainValue (0);
    float gainWhenStored = -1.0f;
    juce::StringArray namesStored;
    EXPECT_EQ (e.copyScene (3, 0, [&] (const juce::StringArray& names)
    {
        gainWhenStored = rig.gainValue (0);
        namesStored = names;
        return juce::String ("The library refused.");
    }), "The library refused.");
    EXPECT_NEAR (gainWhenStored, 0.4f, 1.0e-4f);
    EXPECT_EQ (namesStored[0], "A");
    EXPECT_NEAR (rig.gainValue (0), gainBefore, 1.0e-4f);
    EXPECT_NE (e.liveSlotScenes[0].sceneState[0], e.liveSlotScenes[0].sceneState[3]);
    EXPECT_EQ (e.stateLoadsInProgress.load(), 0);
}

TEST (SceneEngineTest, ModifiedMarkerFollowsTheFingerprint)
{
    Rig rig (2);
    auto& e = rig.engine;
    rig.chain.setSlotDisplayName (1, "Boost");
    SceneEngine::RigValues values;
    e.getRigValues = [&values] { return values; };
    int markerUpdates = 0;
    e.onModifiedChanged = [&markerUpdates] { ++markerUpdates; };

    // Without a selected preset the rig is never modified.
    values.inputGainDb = 6.0;
    e.updateModifiedState();
    EXPECT_FALSE (e.rigModified);
    values.inputGainDb = 0.0;
    e.presetSelected = true;

    struct Edit { const char* name; std::function<void()> apply, undo; };
    const Edit edits[] = {
        { "input gain", [&] { values.inputGainDb = 3.0; }, [&] { values.inputGainDb = 0.0; } },
        { "keys device", [&] { values.keysMidiDevice = "Keyboard"; }, [&] { values.keysMidiDevice = {}; } },
        { "slot bypass", [&] { rig.chain.setSlotBypassed (0, true); e.onSlotBypassToggled (0); },
                         [&] { rig.chain.setSlotBypassed (0, false); e.onSlotBypassToggled (0); } },
        { "slot order", [&] { rig.chain.moveSlot (0, 1); e.moveSlotScenes (0, 1); },
                        [&] { rig.chain.moveSlot (1, 0); e.moveSlotScenes (1, 0); } },
        { "plug-in parameter", [&] { rig.gain (0).setValueNotifyingHost (0.1f); },
                               [&] { rig.gain (0).setValueNotifyingHost (0.25f); } },
    };

    for (const auto& edit : edits)
    {
        e.markRigSaved();

        // The settle countdown absorbs what changes right after a load.
        edit.apply();
        e.updateModifiedState();
        EXPECT_FALSE (e.rigModified) << edit.name;
        edit.undo();
        e.updateModifiedState();
        e.settleTicks = 0;
        e.updateModifiedState();
        EXPECT_FALSE (e.rigModified) << edit.name;

        edit.apply();
        e.updateModifiedState();
        EXPECT_TRUE (e.rigModified) << edit.name;
        edit.undo();
        e.updateModifiedState();
        EXPECT_FALSE (e.rigModified) << edit.name;
    }

    EXPECT_GT (markerUpdates, 0);

    // During skipTicks nothing is compared.
    values.outputGainDb = 2.0;
    e.skipTicks = 2;
    e.updateModifiedState();
    EXPECT_FALSE (e.rigModified);
    EXPECT_EQ (e.skipTicks, 1);
}

TEST (SceneEngineTest, ARetakenReferenceAbsorbsWhatPluginsChangeMeanwhile)
{
    Rig rig (1);
    auto& e = rig.engine;
    e.presetSelected = true;
    e.markRigSaved();
    e.settleTicks = 0;

    // A plug-in follows a new tempo within the delay: not an edit once the reference is taken again.
    e.retakeReferenceAfter (45);
    rig.gain (0).setValueNotifyingHost (0.1f);

    for (int i = 0; i < 44; ++i)
        e.tick();

    EXPECT_EQ (e.referenceTicks, 1);
    e.tick();
    e.settleTicks = 0;
    e.updateModifiedState();
    EXPECT_FALSE (e.rigModified);
    EXPECT_EQ (e.referenceTicks, 0);

    // Later changes count again.
    rig.gain (0).setValueNotifyingHost (0.3f);
    e.updateModifiedState();
    EXPECT_TRUE (e.rigModified);
}

TEST (SceneEngineTest, PluginReportsDuringTheEnginesOwnStateLoadsAreNotEdits)
{
    Rig rig (1);
    auto& e = rig.engine;
    e.watchGuitarPlugins();
    e.pluginChangeFlag = false;

    // A parameter the plug-in reports while a scene's state loads.
    ++e.stateLoadsInProgress;
    rig.gain (0).setValueNotifyingHost (0.25f);
    rig.gain (0).beginChangeGesture();
    rig.gain (0).endChangeGesture();
    --e.stateLoadsInProgress;
    EXPECT_FALSE (e.pluginChangeFlag.load());

    // The same report afterwards is the player's edit.
    rig.gain (0).setValueNotifyingHost (0.5f);
    EXPECT_TRUE (e.pluginChangeFlag.load());
    e.unwatchGuitarPlugins();
}

TEST (SceneEngineTest, SceneSwitchNeverChangesTheModifiedState)
{
    Rig rig (1);
    auto& e = rig.engine;
    e.presetSelected = true;
    e.setSceneNames ({ "A", "B", "", "" });
    e.refreshSceneMarkers();
    e.liveSlotScenes[0].sceneState[1] = rig.stateAt (1.5f);
    e.liveSlotScenes[0].sceneBypass[1] = true;
    e.markRigSaved();
    e.settleTicks = 0;

    for (int round = 0; round < 3; ++round)
    {
        e.pluginChangeFlag = true;   // plug-ins report while loading
        ASSERT_TRUE (e.switchScene (1 - e.activeScene).switched);
        EXPECT_FALSE (e.rigModified);
        e.updateModifiedState();
        EXPECT_FALSE (e.rigModified);
    }

    rig.gain (0).setValueNotifyingHost (0.1f);
    e.liveSlotScenes[0].liveEditPending = true;
    e.markRigModified();
    ASSERT_TRUE (e.rigModified);
    ASSERT_TRUE (e.switchScene (1 - e.activeScene).switched);
    EXPECT_TRUE (e.rigModified);
}

TEST (SceneEngineTest, EditorEditsLandInThePlayingScene)
{
    Rig rig (1);
    auto& e = rig.engine;
    juce::int64 clock = 0xffffff00;   // the deadlines cross where a 32-bit counter wraps
    bool editorOpen = true;
    e.now = [&clock] { return clock; };
    e.isEditorOpen = [&editorOpen] (int) { return editorOpen; };
    e.presetSelected = true;
    e.setSceneNames ({ "A", "B", "", "" });
    e.refreshSceneMarkers();
    e.captureActiveSceneParameters (true);
    e.markRigSaved();
    e.settleTicks = 0;
    auto& r = e.liveSlotScenes[0];
    const auto sceneB = r.sceneState[1];

    // Open and close without touching anything: nothing changes.
    e.beginSlotEdit (0);
    e.pollSlotEdits (0, false);
    EXPECT_FALSE (r.baselineTaken);   // within the grace period
    clock += 250;
    e.pollSlotEdits (0, false);
    EXPECT_TRUE (r.baselineTaken);
    editorOpen = false;
    e.commitSlotEdit (0);
    EXPECT_EQ (r.editRetryUntil, 0);
    EXPECT_FALSE (e.rigModified);

    // An edit through the plug-in's own parameter goes to scene A only.
    editorOpen = true;
    e.beginSlotEdit (0);
    clock += 250;
    e.pollSlotEdits (0, false);
    rig.gain (0).setValueNotifyingHost (0.8f);
    e.pollSlotEdits (0, false);
    EXPECT_TRUE (r.variesByScene);
    EXPECT_TRUE (r.liveEditPending);
    EXPECT_FLOAT_EQ (r.sceneParams[0][0], 0.8f);
    EXPECT_TRUE (e.rigModified);

    int choiceRefreshes = 0;
    e.onSceneChoicesChanged = [&choiceRefreshes] { ++choiceRefreshes; };
    rig.gain (0).setValueNotifyingHost (0.85f);
    e.pollSlotEdits (0, false);
    EXPECT_EQ (choiceRefreshes, 1);   // the rig already counted as modified

    editorOpen = false;
    e.commitSlotEdit (0);
    EXPECT_EQ (r.editRetryUntil, clock + 1500);
    EXPECT_EQ (r.sceneState[1], sceneB);

    // The switch keeps the edit in A and plays B; coming back plays the edit.
    ASSERT_TRUE (e.switchScene (1).switched);
    EXPECT_NEAR (rig.gainValue (0), 0.5f, 1.0e-4f);
    clock += 600;
    ASSERT_TRUE (e.switchScene (0).switched);
    EXPECT_NEAR (rig.gainValue (0), 1.7f, 1.0e-4f);
    EXPECT_TRUE (e.rigModified);
}

TEST (SceneEngineTest, FingerprintFollowsEveryRigEdit)
{
    Rig rig (2);
    auto& e = rig.engine;
    PluginChain keys (PluginChain::keys);
    keys.setPluginLookup (PluginChain::lookupIn (kit().known));
    ASSERT_EQ (keys.insertPlugin (kit().get ("TonmarrTestSynth"), kit().formats, {}, false, -1), "");
    rig.chain.setSlotDisplayName (1, "Boost");
    SceneEngine::RigValues values;
    EXPECT_EQ (e.makeRigFingerprint (-1, values, &keys), e.makeRigFingerprint (-1, values, &keys));

    struct Edit { const char* name; std::function<void (SceneEngine::RigValues&)> apply; };
    const Edit edits[] = {
        { "input gain", [] (auto& v) { v.inputGainDb = 3.0; } },
        { "keys device", [] (auto& v) { v.keysMidiDevice = "Keyboard"; } },
        { "keys channel", [] (auto& v) { v.keysMidiChannel = 2; } },
        { "slot bypass", [&] (auto&) { e.liveSlotScenes[0].sceneBypass[0] = true; } },
        { "slot order", [&] (auto&) { rig.chain.moveSlot (0, 1); e.moveSlotScenes (0, 1); } },
        { "plug-in parameter", [&] (auto&) { rig.gain (0).setValueNotifyingHost (0.1f); } },
    };

    for (const auto& edit : edits)
    {
        const auto before = e.makeRigFingerprint (-1, values, &keys);
        auto v = values;
        edit.apply (v);
        EXPECT_NE (e.makeRigFingerprint (-1, v, &keys), before) << edit.name;
    }

    // Skipping a slot leaves out its data but keeps who it is.
    const auto withoutSlot = e.makeRigFingerprint (0, values, &keys);
    rig.gain (0).setValueNotifyingHost (0.9f);
    EXPECT_EQ (e.makeRigFingerprint (0, values, &keys), withoutSlot);
}

TEST (SceneEngineTest, EqualSceneStatesShareOneHash)
{
    EXPECT_EQ (RigFingerprint::hashState ({}), 0xcbf29ce484222325ull);
    EXPECT_EQ (RigFingerprint::hashState (juce::MemoryBlock ("a", 1)), 0xaf63dc4c8601ec8cull);

    SceneEngine::LiveSlotScenes r;
    r.sceneState[0] = juce::MemoryBlock ("state", 5);
    r.sceneState[2] = juce::MemoryBlock ("state", 5);
    const auto h = RigFingerprint::cachedStateHash (r, 0);
    EXPECT_EQ (h, RigFingerprint::hashState (r.sceneState[0]));
    EXPECT_EQ (RigFingerprint::cachedStateHash (r, 2), h);
    EXPECT_EQ (r.stateHashSource[2], r.stateHashSource[0]);   // one shared block

    r.sceneState[0] = juce::MemoryBlock ("other", 5);
    EXPECT_EQ (RigFingerprint::cachedStateHash (r, 0), RigFingerprint::hashState (r.sceneState[0]));
    EXPECT_NE (r.stateHashSource[2], r.stateHashSource[0]);
}

// A switch during playback, with the smooth change asked for: the output only
// moves within the fade-out ramp, the silence and the ramp back up.
TEST (SceneEngineTest, SmoothSwitchMakesNoClick)
{
    Rig rig (1);
    auto& e = rig.engine;
    e.wantsSmoothSceneChange = [] (const juce::PluginDescription&) { return true; };
    e.setSceneNames ({ "A", "B", "", "" });
    e.refreshSceneMarkers();
    e.liveSlotScenes[0].sceneState[1] = rig.stateAt (1.5f);

    DcPlayer player (rig.chain);
    ASSERT_TRUE (player.playFor (40));
    EXPECT_TRUE (e.switchScene (1).switched);
    ASSERT_TRUE (player.playFor (80));
    const auto& output = player.stop();

    ASSERT_NEAR (output[10], 0.5f, 1.0e-5f);
    ASSERT_NEAR (output.back(), 1.5f, 1.0e-5f);

    // Every step stays within a 5 ms ramp of the louder level.
    const auto maxStep = 1.5f / (float) (rate * 0.005) * 1.01f + 1.0e-6f;
    int silentRun = 0, longestSilence = 0, rampUp = 0;

    for (size_t i = 1; i < output.size(); ++i)
    {
        EXPECT_LE (std::abs (output[i] - output[i - 1]), maxStep) << "at sample " << i;
        silentRun = output[i] == 0.0f ? silentRun + 1 : 0;
        longestSilence = std::max (longestSilence, silentRun);

        if (output[i] > 0.0f && output[i] < 1.5f - 1.0e-5f && output[i] > output[i - 1])
            ++rampUp;
    }

    EXPECT_GE (longestSilence, (int) (rate * 0.025) - 1);
    EXPECT_LE (rampUp, (int) (rate * 0.005) + 2);
    EXPECT_FALSE (e.fadedForScene);
}

// A switch that loads another state into a playing plug-in (12 dB louder,
// no smooth change asked for): the chain fades out before the load and back
// in after a block, so the output only moves by the ramps; a plug-in that
// is switched off in both scenes takes its state unheard, with no fade.
TEST (SceneEngineTest, AStateLoadIntoAPlayingPluginFadesAroundIt)
{
    for (const bool bypassed : { false, true })
    {
        SCOPED_TRACE (bypassed ? "bypassed" : "playing");
        Rig rig (1);
        auto& e = rig.engine;
        e.wantsSmoothSceneChange = [] (const juce::PluginDescription&) { return false; };
        e.setSceneNames ({ "A", "B", "", "" });
        e.liveSlotScenes[0].sceneState[0] = rig.stateAt (0.5f);
        e.liveSlotScenes[0].sceneState[1] = rig.stateAt (2.0f);
        e.liveSlotScenes[0].sceneBypass[0] = e.liveSlotScenes[0].sceneBypass[1] = bypassed;
        ASSERT_TRUE (rig.chain.setSlotState (0, e.liveSlotScenes[0].sceneState[0]));
        rig.chain.setSlotBypassed (0, bypassed);
        e.refreshSceneMarkers();

        DcPlayer player (rig.chain);

        for (const int scene : { 1, 0, 1 })
        {
            ASSERT_TRUE (player.playFor (40));
            EXPECT_TRUE (e.switchScene (scene).switched);
        }

        ASSERT_TRUE (player.playFor (40));
        const auto& output = player.stop();
        EXPECT_NEAR (rig.gainValue (0), 2.0f, 1.0e-3f);
        ASSERT_NEAR (output.back(), bypassed ? 1.0f : 2.0f, 1.0e-5f);

        const auto maxStep = 2.0f / (float) (rate * 0.005) * 1.01f + 1.0e-6f;
        float largest = 0.0f;
        int silentRun = 0, longestSilence = 0;

        for (size_t i = 1; i < output.size(); ++i)
        {
            largest = std::max (largest, std::abs (output[i] - output[i - 1]));
            silentRun = output[i] == 0.0f ? silentRun + 1 : 0;
            longestSilence = std::max (longestSilence, silentRun);
        }

        EXPECT_LE (largest, bypassed ? 0.0f : maxStep);
        // The playing plug-in took its state unheard.
        EXPECT_EQ (longestSilence > 0, ! bypassed);
        EXPECT_FALSE (e.fadedForScene);
    }
}

// Scenes that differ only in bypass, smooth scene changes asked for or not:
// the switch ramps the slot in and out, never steps the output.
TEST (SceneEngineTest, BypassOnlySwitchMakesNoClick)
{
    for (const bool smooth : { false, true })
    {
        Rig rig (1);
        auto& e = rig.engine;
        e.wantsSmoothSceneChange = [smooth] (const juce::PluginDescription&) { return smooth; };
        e.setSceneNames ({ "A", "B", "", "" });
        e.refreshSceneMarkers();
        e.liveSlotScenes[0].sceneState[0] = e.liveSlotScenes[0].sceneState[1] = rig.stateAt (0.5f);
        e.liveSlotScenes[0].sceneBypass[1] = true;

        DcPlayer player (rig.chain);

        for (const int scene : { 1, 0, 1 })
        {
            ASSERT_TRUE (player.playFor (40));
            EXPECT_TRUE (e.switchScene (scene).switched) << smooth;
        }

        ASSERT_TRUE (player.playFor (40));
        const auto& output = player.stop();

        ASSERT_NEAR (output[10], 0.5f, 1.0e-5f);
        ASSERT_NEAR (output.back(), 1.0f, 1.0e-5f) << smooth;   // scene B: bypassed

        // Every step stays within a 5 ms ramp between the two levels.
        const auto maxStep = 0.5f / (float) (rate * 0.005) * 1.01f + 1.0e-6f;
        float largest = 0.0f;
        for (size_t i = 1; i < output.size(); ++i)
            largest = std::max (largest, std::abs (output[i] - output[i - 1]));
        EXPECT_LE (largest, maxStep) << smooth;
        EXPECT_FALSE (e.fadedForScene);
    }
}

TEST (SceneEngineTest, TicksEndThePauseAndHoldThePollAfterASwitch)
{
    Rig rig (1);
    auto& e = rig.engine;
    juce::int64 clock = 5000;
    e.now = [&clock] { return clock; };
    e.isEditorOpen = [] (int) { return true; };
    e.setSceneNames ({ "A", "B", "", "" });
    ASSERT_TRUE (rig.chain.insertPlugin (kit().get ("TonmarrTestGain"), kit().formats, {}, false, -1).isEmpty());
    e.onChainSlotsChanged();
    ASSERT_EQ (e.liveSlotScenes.size(), 2u);

    // While paused nothing is read; the last pause tick fills the scenes.
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE (e.tick());
    EXPECT_TRUE (e.liveSlotScenes[1].sceneState[0].isEmpty());
    EXPECT_TRUE (e.tick());
    EXPECT_FALSE (e.liveSlotScenes[1].sceneState[0].isEmpty());
    EXPECT_EQ (e.liveSlotScenes[1].sceneState[1], e.liveSlotScenes[1].sceneState[0]);

    // Right after a switch the open editors are not polled.
    ASSERT_TRUE (e.switchScene (1).switched);
    e.tick();
    EXPECT_FALSE (e.liveSlotScenes[0].baselineTaken);
    clock += 500;
    e.tick();
    EXPECT_TRUE (e.liveSlotScenes[0].baselineTaken);
}
