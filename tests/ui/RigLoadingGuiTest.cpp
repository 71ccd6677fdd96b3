// Presets loaded into the window's rig with real test plug-ins: at once and in
// the background, with placeholders for plug-ins that are missing, and the
// session files written after a load and a scene switch.

#include "ui/SceneHarness.h"
#include "app/UiSettings.h"

using namespace scenetest;

namespace
{
    // Two gains around a plug-in that is not installed; a synth on the keys.
    Preset makePreset (const juce::String& name, bool withMissing)
    {
        Preset preset;
        preset.name = name;
        // As a linear factor this is 10^(-3/20), about 0.708, which the first test checks at the
        // engine.
        preset.inputGainDb = -3.0f;
        preset.keysEnabled = true;
        preset.sceneNames = { "VS", "CH", "", "" };

        for (auto gain : { 0.4f, 1.2f })
        {
            PresetSlot slot;
            slot.description = kit().get ("TonmarrTestGain");
            slot.state = gainFixtureState (kit(), gain);
            preset.guitarSlots.add (slot);

            // The size is 1 only after the first gain was added, so the missing plug-in lands at
            // index 1 and the guitar chain has three slots. Without it there are two.
            if (withMissing && preset.guitarSlots.size() == 1)
            {
                PresetSlot missing;
                missing.description = slot.description;
                missing.description.name = "Ghost Amp";
                missing.description.fileOrIdentifier = "/nowhere/GhostAmp.vst3";
                // The description started as a copy of the installed gain's, so the ids have to
                // change along with the name and path, or it would still carry those of a plug-in
                // that exists.
                missing.description.uniqueId = missing.description.deprecatedUid = 4242;
                preset.guitarSlots.add (missing);
            }
        }

        PresetSlot synth;
        synth.description = kit().get ("TonmarrTestSynth");
        preset.keysSlots.add (synth);
        return preset;
    }

    class RigLoadingGui : public testing::Test
    {
    protected:
        // Runs once before the first fixture is built, so the display is ready when a Rig creates
        // its window.
        static void SetUpTestSuite()   { prepareBareDisplay(); }

        int savePreset (const Preset& preset)
        {
            // EXPECT rather than ASSERT, because a fatal assertion can't be used in a function
            // that returns a value. A negative index means the preset was not saved.
            const auto index = rig.addPreset (preset);
            EXPECT_GE (index, 0);
            return index;
        }

        juce::File sessionFile() const   { return PresetLibrary::getSessionFile (profile()); }
        juce::File sceneFile() const     { return PresetLibrary::getSceneFile (profile()); }
        bool sessionNames (const juce::String& name)   { return rig.sessionNames (name); }

        // Must stay declared before the two members below, which are initialised from it.
        Rig rig;
        // Taken once, at construction. A test that replaces rig.component has to use the new one
        // through rig.
        MainComponent* component = rig.component.get();
        AudioEngine& engine = rig.engine;
    };
}

TEST_F (RigLoadingGui, APresetLoadsIntoBothChainsWithAPlaceholderAndMutes)
{
    auto& m = *component;
    const auto index = savePreset (makePreset ("Stage", true));
    // Unmuted first, so that the mute found after the load can only come from the load.
    engine.setOutputMuted (false);
    UiSettings::setKeysRigEnabled (true);
    m.applyKeysRigEnabled();

    // This load is finished when the call returns, so the slots are checked without pumping
    // messages.
    m.getPresets().loadPreset (index);

    auto& guitar = engine.getGuitarChain();
    ASSERT_EQ (guitar.getNumSlots(), 3);
    EXPECT_NE (guitar.getInstance (0), nullptr);
    EXPECT_TRUE (guitar.isSlotUnavailable (1));
    EXPECT_NE (guitar.getInstance (2), nullptr);
    ASSERT_EQ (engine.getKeysChain().getNumSlots(), 1);
    EXPECT_TRUE (engine.getKeysChain().isSlotMidiRouted (0));
    EXPECT_TRUE (engine.isKeysEnabled());
    EXPECT_NEAR (engine.getInputGain(), std::pow (10.0f, -3.0f / 20.0f), 1e-4);

    // A missing plug-in keeps the output muted and is told once.
    EXPECT_TRUE (engine.isOutputMuted());
    auto* alert = topAlert();
    ASSERT_NE (alert, nullptr);
    EXPECT_EQ (alert->getName(), "Some plugins are unavailable");
    EXPECT_TRUE (alert->getDescription().contains ("Ghost Amp"));

    EXPECT_EQ (m.getPresets().getSelectedPresetName(), "Stage");
    EXPECT_FALSE (m.isRigModified());
    // One entry for each guitar slot, the placeholder included; the synth on the keys is not
    // counted here.
    EXPECT_EQ (m.getSceneEngine().liveSlotScenes.size(), 3u);
    EXPECT_TRUE (sessionNames ("Stage"));
}

TEST_F (RigLoadingGui, TheMuteOfAMissingPlugInIsToldAndLiftedWhenTheRigIsWholeAgain)
{
    auto& m = *component;
    const auto missing = savePreset (makePreset ("Stage", true));
    const auto whole = savePreset (makePreset ("Stage fixed", false));
    m.getActions().setOutputMuted (false);   // the player plays
    ASSERT_FALSE (engine.isOutputMuted());

    m.getPresets().loadPreset (missing);
    EXPECT_TRUE (engine.isOutputMuted());
    auto* alert = topAlert();
    ASSERT_NE (alert, nullptr);
    EXPECT_EQ (alert->getName(), "Some plugins are unavailable");
    EXPECT_TRUE (alert->getDescription().contains ("The output is muted while they are missing. Click OUTPUT in the "
                                                   "header (or press M) to unmute it"));
    // Closes the alert, so that the next topAlert() finds the one raised by the second incomplete
    // load.
    answer (alert, juce::KeyPress::returnKey);

    // The rig loads complete: the mute the missing plug-in caused is gone.
    m.getPresets().loadPreset (whole);
    EXPECT_TRUE (engine.getGuitarChain().getNumSlots() == 2);
    EXPECT_FALSE (engine.isOutputMuted());

    // The player's own mute is not lifted by a complete rig.
    m.getPresets().loadPreset (missing);
    answer (topAlert(), juce::KeyPress::returnKey);
    // The output is already muted by the missing plug-in at this point. The player's call changes
    // nothing audible, yet it must turn the mute into one that outlasts the next complete load.
    m.getActions().setOutputMuted (true);
    m.getPresets().loadPreset (whole);
    EXPECT_TRUE (engine.isOutputMuted());
}

TEST_F (RigLoadingGui, TheKeysPlayOnlyWhileTheKeysRigIsShown)
{
    auto& m = *component;
    const auto index = savePreset (makePreset ("Keys", false));

    // Hidden, with no tab or dot to mute them: the preset's keys stay quiet,
    // and the rig keeps its keys setting.
    UiSettings::setKeysRigEnabled (false);
    m.applyKeysRigEnabled();
    m.getPresets().loadPreset (index);
    ASSERT_EQ (engine.getKeysChain().getNumSlots(), 1);
    EXPECT_FALSE (engine.isKeysEnabled());
    EXPECT_TRUE (m.getRigSession().isKeysPathOn());

    // No preset is loaded again here: the keys come back from the setting the rig kept while they
    // were hidden.
    UiSettings::setKeysRigEnabled (true);
    m.applyKeysRigEnabled();
    EXPECT_TRUE (engine.isKeysEnabled());

    UiSettings::setKeysRigEnabled (false);
    m.applyKeysRigEnabled();
    EXPECT_FALSE (engine.isKeysEnabled());
}

TEST_F (RigLoadingGui, ARestoredSessionThatDiffersFromItsPresetIsUnsaved)
{
    const auto preset = makePreset ("Stage", false);
    savePreset (preset);

    // Sessions naming the library's "Stage": as saved, and with a plug-in
    // added that was never saved.
    for (const bool withAddedPlugin : { false, true })
    {
        auto session = preset;
        // The session itself has no name; the link to the library's preset is the "Stage" passed
        // to writeLastSession.
        session.name = {};
        if (withAddedPlugin)
            session.guitarSlots.add (session.guitarSlots[0]);

        // The order matters: the old window is gone before the session file is written, and the
        // new one reads that file as it is constructed. The fixture's component pointer is stale
        // from here on.
        rig.component.reset();
        ASSERT_TRUE (PresetLibrary::writeLastSession (profile(), session, false, "Stage"));
        rig.component = std::make_unique<MainComponent> (engine, rig.plugins, false);
        auto& m = *rig.component;

        ASSERT_EQ (engine.getGuitarChain().getNumSlots(), session.guitarSlots.size());
        EXPECT_EQ (m.getPresets().getSelectedPresetName(), "Stage");
        // With the added plug-in the session has three guitar slots against the two saved, so it
        // counts as modified; the plain copy does not.
        EXPECT_EQ (m.isRigModified(), withAddedPlugin) << withAddedPlugin;

        // Still so once the rig has settled.
        ASSERT_TRUE (pumpUntil ([&] { return m.getSceneEngine().settleTicks <= 0 && m.getSceneEngine().pauseTicks <= 0; }, 5000));
        EXPECT_EQ (m.isRigModified(), withAddedPlugin) << withAddedPlugin;
    }
}

TEST_F (RigLoadingGui, ABackgroundLoadIsNotHeardUntilEveryPlugInIsCreated)
{
    auto& m = *component;
    const auto index = savePreset (makePreset ("Clean", false));

    // Returns while the plug-ins are still to be created. Nothing pumps messages until the wait
    // further down, so the checks before it see the loading state.
    m.getPresets().loadPresetTrackingProgress (index);

    auto& guitar = engine.getGuitarChain();
    // Both slots are there from the start, with a status text in place of an instance.
    ASSERT_EQ (guitar.getNumSlots(), 2);
    EXPECT_EQ (guitar.getSlotStatus (0), "Loading...");
    EXPECT_EQ (engine.getKeysChain().getSlotStatus (0), "Loading...");
    EXPECT_TRUE (m.getRigSession().areChainsLoading());

    // The old rig plays on meanwhile: the chains hold their crossfade, the
    // guitar keeps its level.
    EXPECT_TRUE (guitar.isCrossfadeHeld());
    EXPECT_TRUE (engine.getKeysChain().isCrossfadeHeld());
    EXPECT_FLOAT_EQ (engine.getGuitarGain(), 1.0f);

    // A scene asked for meanwhile plays once loading ends.
    m.getSceneCommands().switchScene (1);
    // The request is only remembered: scene 0 stays active until loading ends, and scene 1 is
    // expected after the wait.
    EXPECT_EQ (m.getActiveScene(), 0);

    ASSERT_TRUE (pumpUntil ([&] { return ! m.getRigSession().areChainsLoading(); }, 10000));
    EXPECT_NE (guitar.getInstance (0), nullptr);
    EXPECT_NE (guitar.getInstance (1), nullptr);
    EXPECT_NE (engine.getKeysChain().getInstance (0), nullptr);
    EXPECT_FALSE (guitar.isCrossfadeHeld());
    EXPECT_FALSE (engine.getKeysChain().isCrossfadeHeld());
    EXPECT_FLOAT_EQ (engine.getGuitarGain(), 1.0f);
    EXPECT_EQ (m.getActiveScene(), 1);
    // Neither the background load nor the postponed scene switch may mark the rig as changed.
    EXPECT_FALSE (m.isRigModified());
}

TEST_F (RigLoadingGui, ALoadOfAnotherPresetStopsTheOldBackgroundLoad)
{
    auto& m = *component;
    const auto first = savePreset (makePreset ("First", false));
    const auto second = savePreset (makePreset ("Second", true));

    m.getPresets().loadPresetTrackingProgress (first);
    // No messages are pumped between the two calls, so the first load is still under way when the
    // second replaces it.
    m.getPresets().loadPreset (second);

    EXPECT_FALSE (m.getRigSession().areChainsLoading());
    // Three slots identify "Second" with its placeholder; "First" would have two.
    EXPECT_EQ (engine.getGuitarChain().getNumSlots(), 3);
    EXPECT_NE (engine.getGuitarChain().getInstance (0), nullptr);
    // Gives anything left over from the first load time to run, which must not bring its preset
    // back.
    pump (300);
    EXPECT_EQ (m.getPresets().getSelectedPresetName(), "Second");
}

TEST_F (RigLoadingGui, ASceneSwitchOfASavedRigWritesOnlyTheSceneFile)
{
    auto& m = *component;
    m.getPresets().loadPreset (savePreset (makePreset ("Scenes", false)));
    ASSERT_TRUE (sessionNames ("Scenes"));
    // Ends the waiting periods that follow a load by hand, so that the switch below takes effect
    // within its call.
    m.getSceneEngine().pauseTicks = 0;
    m.getSceneEngine().settleTicks = 0;

    // Noted before the switch: an equal time afterwards shows that the session file was not
    // written again.
    const auto sessionTime = sessionFile().getLastModificationTime();
    m.getSceneCommands().switchScene (1);
    ASSERT_EQ (m.getActiveScene(), 1);
    // The scene file may appear some time after the switch, so messages are pumped until it does.
    ASSERT_TRUE (pumpUntil ([&] { return sceneFile().existsAsFile(); }, 10000));
    EXPECT_EQ (sessionFile().getLastModificationTime(), sessionTime);

    // The next start plays that scene.
    Preset rig;
    bool muted = false;
    juce::String selected;
    // The session file still dates from the load, before the switch, so the active scene 1 read
    // back here has to come from the scene file.
    ASSERT_TRUE (PresetLibrary::readLastSession (m.getPresetLibrary().getFolder(), rig, muted, selected));
    EXPECT_EQ (rig.activeScene, 1);
}
