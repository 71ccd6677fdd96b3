// Loading presets into the guitar and keys chains with real test plug-ins:
// at once and step by step, with placeholders for plug-ins that are missing.

#include "audio/PluginChain.h"
#include "rig/Preset.h"
#include "rig/RigLoader.h"
#include "rig/SceneEngine.h"
#include "support/TestSupport.h"
#include <gtest/gtest.h>

using namespace testsupport;

namespace
{
// The scanned list the chains load from, made once for the whole suite.
PluginKit& kit()
{
    // Built on the first call, not during static initialisation, and later calls return a
    // reference to the same object.
    static PluginKit k { "TonmarrTestGain", "TonmarrTestSynth" };
    return k;
}

// The value is the gain itself, as Rig::gain() reads it back, not the parameter's 0..1 position.
juce::MemoryBlock gainState (float gain)
{
    return gainFixtureState (kit(), gain);
}

// Scene 0 plays at gain a and scene 1 at gain b but bypassed. With a equal to b the two scenes
// differ in bypass alone, which checkLoaded() expects not to count as varying.
PresetSlot gainSlot (float a, float b)
{
    PresetSlot slot;
    slot.description = kit().get ("TonmarrTestGain");
    slot.scenesEnabled = true;
    slot.state = gainState (a);
    slot.sceneStates[0] = slot.state;
    slot.sceneStates[1] = gainState (b);
    slot.sceneBypassed[1] = true;
    return slot;
}

// Two gain plug-ins, one that is not installed, and a synth with a gain on the keys.
Preset makePreset()
{
    Preset preset;
    preset.name = "Stage";
    preset.sceneNames = { "Ver", "Cho", "", "" };
    // Not scene 0, so a load that applied only slot.state would leave slot 0 at 0.4 instead of
    // 1.2.
    preset.activeScene = 1;
    preset.guitarSlots.add (gainSlot (0.4f, 1.2f));

    PresetSlot missing;
    // Starts from a real description, then replaces the name, file and both ids so that none of
    // them still points to the installed gain plug-in.
    missing.description = kit().get ("TonmarrTestGain");
    missing.description.name = "Ghost Amp";
    missing.description.fileOrIdentifier = "/nowhere/GhostAmp.vst3";
    missing.description.uniqueId = 4242;
    missing.description.deprecatedUid = 4242;
    missing.state = juce::MemoryBlock ("kept", 4);
    preset.guitarSlots.add (missing);
    preset.guitarSlots.add (gainSlot (1.0f, 1.0f));

    PresetSlot synth;
    synth.description = kit().get ("TonmarrTestSynth");
    // Both keys slots ask for no MIDI; after loading, the synth is expected to be routed anyway
    // and the gain is not.
    synth.midiRouted = false;
    preset.keysSlots.add (synth);
    PresetSlot keysGain;
    keysGain.description = kit().get ("TonmarrTestGain");
    keysGain.midiRouted = false;
    preset.keysSlots.add (keysGain);
    return preset;
}

struct Rig
{
    Rig()
    {
        for (auto* c : { &guitar, &keys })
        {
            c->setPluginLookup (PluginChain::lookupIn (kit().known));
            c->prepareToPlay (48000.0, 128, 2);
        }

        loader.lookup = PluginChain::lookupIn (kit().known);
        // These callbacks capture this, so a Rig must stay where it was built.
        loader.onProgress = [this] (const juce::String& text) { progress.add (text); };
        // Each finish adds one entry, even an empty string when nothing was missing, so an empty
        // array means the callback never ran.
        loader.onFinished = [this] (const juce::StringArray& list) { finished.add (list.joinIntoString ("|")); };
    }

    // The parameter runs 0..1 for a gain of 0..2, so 0.6 reads as 1.2. The slot must hold an
    // instance: the placeholder in slot 1 has none.
    float gain (int slot) { return guitar.getInstance (slot)->getParameters()[0]->getValue() * 2.0f; }

    // A failed ASSERT here leaves only this helper; the calling test carries on.
    void checkLoaded()
    {
        ASSERT_EQ (guitar.getNumSlots(), 3);
        EXPECT_NEAR (gain (0), 1.2f, 1.0e-4f);   // scene B plays
        EXPECT_TRUE (guitar.isSlotBypassed (0));
        EXPECT_EQ (guitar.getInstance (1), nullptr);
        EXPECT_TRUE (guitar.isSlotUnavailable (1));
        EXPECT_NE (guitar.getInstance (2), nullptr);

        ASSERT_EQ (scenes.liveSlotScenes.size(), 3u);
        EXPECT_TRUE (scenes.liveSlotScenes[0].variesByScene);
        EXPECT_FALSE (scenes.liveSlotScenes[2].variesByScene);
        EXPECT_TRUE (scenes.liveSlotScenes[1].hasScenes);
        EXPECT_EQ (scenes.activeScene, 1);
        EXPECT_EQ (scenes.liveSceneNames[1], "Cho");

        ASSERT_EQ (keys.getNumSlots(), 2);
        EXPECT_TRUE (keys.isSlotMidiRouted (0));    // the instrument always hears MIDI
        EXPECT_FALSE (keys.isSlotMidiRouted (1));
    }

    // Declaration order matters: the engine and loader are constructed from the chains, so the
    // chains come first and are destroyed last.
    PluginChain guitar { PluginChain::guitar }, keys { PluginChain::keys };
    SceneEngine scenes { guitar };
    RigLoader loader { guitar, keys, scenes, kit().formats };
    juce::StringArray progress, finished;
};
}

TEST (RigLoaderTest, LoadsAtOnceWithPlaceholders)
{
    Rig rig;
    juce::StringArray unavailable;
    rig.loader.loadRig (makePreset(), false, unavailable);
    rig.checkLoaded();
    ASSERT_EQ (unavailable.size(), 1);
    EXPECT_TRUE (unavailable[0].contains ("Ghost Amp")) << unavailable[0];

    // The missing plug-in keeps its state to be saved again.
    juce::MemoryBlock kept;
    rig.guitar.getSlotState (1, kept);
    EXPECT_EQ (kept, juce::MemoryBlock ("kept", 4));
}

TEST (RigLoaderTest, LoadsStepByStepAndAppliesTheSceneAskedMeanwhile)
{
    Rig rig;
    rig.loader.stepIntervalMs = 5;
    juce::StringArray unavailable;
    // A deferred load only lays out the slots, so the missing plug-in is not reported here but
    // later through onFinished.
    rig.loader.loadRig (makePreset(), true, unavailable);
    EXPECT_TRUE (unavailable.isEmpty());
    ASSERT_EQ (rig.guitar.getNumSlots(), 3);
    EXPECT_EQ (rig.guitar.getSlotStatus (0), "Loading...");
    EXPECT_EQ (rig.keys.getSlotStatus (0), "Loading...");

    rig.loader.startDeferredLoad();
    rig.scenes.switchScene (0);   // remembered until the load ends
    EXPECT_EQ (rig.scenes.pendingScene, 0);
    EXPECT_EQ (rig.scenes.activeScene, 1);

    ASSERT_TRUE (pumpUntil ([&] { return ! rig.finished.isEmpty(); }, 30000));
    // The count runs across both chains, three guitar slots then two keys slots, and the missing
    // plug-in takes a step too.
    EXPECT_EQ (rig.progress, juce::StringArray ({ "Loading TonmarrTestGain... (1/5)", "Loading Ghost Amp... (2/5)",
                                                  "Loading TonmarrTestGain... (3/5)", "Loading TonmarrTestSynth... (4/5)",
                                                  "Loading TonmarrTestGain... (5/5)" }));
    EXPECT_TRUE (rig.finished[0].contains ("Ghost Amp")) << rig.finished[0];
    EXPECT_FALSE (rig.loader.isLoading());
    EXPECT_NE (rig.guitar.getSlotStatus (1), "Loading...");

    // The remembered scene 0 replaces the preset's scene 1, giving gain 0.4 without bypass, and
    // the change does not mark the rig as modified.
    EXPECT_EQ (rig.scenes.activeScene, 0);
    EXPECT_NEAR (rig.gain (0), 0.4f, 1.0e-4f);
    EXPECT_FALSE (rig.guitar.isSlotBypassed (0));
    EXPECT_FALSE (rig.scenes.rigModified);
    EXPECT_TRUE (rig.keys.isSlotMidiRouted (0));
}

TEST (RigLoaderTest, ANewLoadStopsTheStepsOfTheOldOne)
{
    Rig rig;
    rig.loader.stepIntervalMs = 5;
    juce::StringArray unavailable;
    rig.loader.loadRig (makePreset(), true, unavailable);
    rig.loader.startDeferredLoad();
    // The message loop has not been pumped yet, so the old load is replaced before its first step
    // reports progress.
    rig.loader.loadRig (makePreset(), false, unavailable);
    // At 5 ms a step, 200 ms is ample for all five old steps to show up if they were still
    // scheduled.
    pump (200);
    EXPECT_TRUE (rig.finished.isEmpty());
    EXPECT_TRUE (rig.progress.isEmpty());
    rig.checkLoaded();
}
