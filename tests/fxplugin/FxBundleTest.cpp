// Tonmarr FX as a DAW sees it: scanned and loaded from its bundle through
// JUCE's VST3 hosting. Inside this process the plug-in runs its own message
// thread, so every call made here reaches it off its message thread, as from
// a DAW's worker.

#include "FxTestKit.h"
#include "fxplugin/FxProjectState.h"
#include "fxplugin/TonmarrFxProcessor.h"

#include <pluginterfaces/vst/ivstunits.h>

#include <gtest/gtest.h>

using namespace fxtest;

TEST (FxBundle, ScansAsAStereoEffectAndRisesToAnUnchangedSignal)
{
    FxProfile p;
    const auto bundle = fxBundle();
    ASSERT_TRUE (bundle.isDirectory()) << bundle.getFullPathName();
    EXPECT_TRUE (bundle.getChildFile ("Contents/x86_64-linux/Tonmarr FX.so").existsAsFile());

    auto found = scan (bundle);
    ASSERT_EQ (found.size(), 1);
    EXPECT_EQ (found[0]->name, "Tonmarr FX");
    EXPECT_FALSE (found[0]->isInstrument);

    // Refused to itself by identity, whatever a list calls it.
    auto renamed = *found[0];
    renamed.name = "Renamed";
    EXPECT_TRUE (TonmarrFxProcessor::isTonmarrFx (renamed));

    HostedFx fx;
    ASSERT_NE (fx.get(), nullptr);
    EXPECT_EQ (fx->getMainBusNumInputChannels(), 2);
    EXPECT_EQ (fx->getMainBusNumOutputChannels(), 2);

    // Silent until its message thread has prepared the chain, then rising to unity.
    ASSERT_TRUE (fx.processUntilLeftIs (0.5f));
    const auto out = fx.processSteady();

    for (int i = 0; i < fx.blockSize; ++i)
    {
        ASSERT_EQ (out.getSample (0, i), 0.5f);
        ASSERT_EQ (out.getSample (1, i), -0.25f);
    }
}

TEST (FxBundle, AcceptsMonoButNotStereoToMono)
{
    auto fx = loadPlugin (fxBundle(), 48000.0, 128, false);
    ASSERT_NE (fx, nullptr);

    const auto layout = [] (juce::AudioChannelSet in, juce::AudioChannelSet out)
    {
        juce::AudioProcessor::BusesLayout l;
        l.inputBuses.add (in);
        l.outputBuses.add (out);
        return l;
    };

    const auto mono = juce::AudioChannelSet::mono();
    const auto stereo = juce::AudioChannelSet::stereo();
    EXPECT_TRUE (fx->checkBusesLayoutSupported (layout (mono, mono)));
    EXPECT_TRUE (fx->checkBusesLayoutSupported (layout (mono, stereo)));
    EXPECT_TRUE (fx->checkBusesLayoutSupported (layout (stereo, stereo)));
    EXPECT_FALSE (fx->checkBusesLayoutSupported (layout (stereo, mono)));
}

TEST (FxBundle, ShowsTheDawOneSceneParameterAndANamedProgram)
{
    HostedFx fx;
    juce::StringArray others;
    juce::AudioProcessorParameter* scene = nullptr;

    for (auto* parameter : fx->getParameters())
    {
        if (parameter == fx->getBypassParameter())
            continue;

        if (parameter->getName (64) == "Scene")
            scene = parameter;
        else
            others.add (parameter->getName (64));
    }

    ASSERT_NE (scene, nullptr);
    EXPECT_TRUE (scene->isAutomatable());
    EXPECT_EQ (scene->getNumSteps(), 4);
    EXPECT_EQ (scene->getDefaultValue(), 0.0f);
    EXPECT_TRUE (others.isEmpty()) << others.joinIntoString (", ");

    // The host's bypass reaches the plug-in.
    EXPECT_NE (fx->getBypassParameter(), nullptr);

    // The one program of its program list has a name.
    Steinberg::Vst::IUnitInfo* units = nullptr;
    auto* component = static_cast<Steinberg::FUnknown*> (fx->getPlatformSpecificData());
    ASSERT_EQ (component->queryInterface (Steinberg::Vst::IUnitInfo_iid, (void**) &units), Steinberg::kResultOk);
    ASSERT_EQ (units->getProgramListCount(), 1);
    Steinberg::Vst::ProgramListInfo list {};
    ASSERT_EQ (units->getProgramListInfo (0, list), Steinberg::kResultTrue);
    EXPECT_EQ (list.programCount, 1);
    Steinberg::Vst::String128 name {};
    ASSERT_EQ (units->getProgramName (list.id, 0, name), Steinberg::kResultTrue);
    EXPECT_NE (name[0], 0);
    units->release();
}

TEST (FxBundle, PlaysARestoredRigAndReportsItsLatencyAndTail)
{
    ScopedEnv latency ("TONMARR_FIXTURE_LATENCY", "128");
    ScopedEnv tail ("TONMARR_FIXTURE_TAIL_SECONDS", "2.5");
    FxProfile p;
    const auto rig = presetOf ("Live", { slotOf ("TonmarrTestLatency"), slotOf ("TonmarrTestGain", gainFixtureState (kit(), 0.5f)) });
    p.writeLibrary ({ rig });

    HostedFx fx;
    fx.setOwnState (fxStateOf (rig, "Live"));

    ASSERT_TRUE (pumpUntil ([&] { return fx->getLatencySamples() == 128; }, 20000));
    EXPECT_NEAR (fx->getTailLengthSeconds(), 2.5, 1.0e-3);
    ASSERT_TRUE (fx.processUntilLeftIs (0.25f));

    // The DAW's bypass: the dry input (the steady signal until now, then an
    // impulse), delayed by the reported latency.
    juce::AudioBuffer<float> impulse (2, fx.blockSize);
    impulse.clear();
    impulse.setSample (0, 0, 1.0f);
    juce::MidiBuffer midi;
    fx->processBlockBypassed (impulse, midi);
    EXPECT_EQ (impulse.getSample (0, 127), 0.5f);
    EXPECT_EQ (impulse.getSample (0, 128), 1.0f);
    EXPECT_EQ (impulse.getSample (0, 129), 0.0f);

    const auto log = p.log().loadFileAsString();
    EXPECT_TRUE (log.contains ("state received off the message thread; restoring shortly"));
    EXPECT_TRUE (log.contains ("rig activated: \"Live\", 2 of 2 plugins, latency 128 samples"));
}

TEST (FxBundle, SwitchesOffACrashingPluginAndTheHostLivesOn)
{
    ScopedEnv crashAt ("TONMARR_FIXTURE_CRASH_AT", "20");
    FxProfile p;
    const auto rig = presetOf ("Risky", { slotOf ("TonmarrTestCrash"), slotOf ("TonmarrTestGain", gainFixtureState (kit(), 0.5f)) });

    HostedFx fx;
    fx.setOwnState (fxStateOf (rig));
    ASSERT_TRUE (fx.processUntilLeftIs (0.25f));

    for (int i = 0; i < 40; ++i)
        fx.processSteady();

    ASSERT_TRUE (pumpUntil ([&] { return p.log().loadFileAsString().contains ("hosted plugin crashed and was isolated: TonmarrTestCrash"); }, 20000));
    EXPECT_NEAR (fx.processSteady().getSample (0, 0), 0.25f, 1.0e-6f);
}

namespace
{
    // Two gain plug-ins; in scene VS the first at 0.5 and the second
    // bypassed, in CH the first at 1.5 and the second playing at 2.
    Preset twoSceneRig()
    {
        auto first = sceneGainSlot ({ 0.5f, 1.5f });
        auto second = slotOf ("TonmarrTestGain", gainFixtureState (kit(), 2.0f), true);
        second.scenesEnabled = true;
        second.sceneStates[0] = gainFixtureState (kit(), 2.0f);
        second.sceneBypassed[0] = true;
        second.sceneStates[1] = gainFixtureState (kit(), 2.0f);

        auto rig = presetOf ("Song", { first, second });
        rig.sceneNames = { "VS", "CH" };
        return rig;
    }

    juce::AudioProcessorParameter* sceneOf (juce::AudioPluginInstance& fx)
    {
        for (auto* p : fx.getParameters())
            if (p->getName (64) == "Scene")
                return p;

        return nullptr;
    }

    int activeSceneIn (const juce::MemoryBlock& block)
    {
        const auto read = FxProjectState::read (block.getData(), block.getSize());
        return read.outcome == FxProjectState::ReadResult::rig ? read.preset.activeScene : -1;
    }
}

TEST (FxBundle, FollowsSceneAutomationAndRestoresItInANewInstance)
{
    FxProfile p;
    HostedFx first;
    first.setOwnState (fxStateOf (twoSceneRig(), "Song"));
    ASSERT_TRUE (first.processUntilLeftIs (0.25f));

    // Automated to CH: other states and bypasses are heard.
    auto* scene = sceneOf (*first);
    ASSERT_NE (scene, nullptr);
    scene->setValueNotifyingHost (1.0f / 3.0f);
    ASSERT_TRUE (first.processUntilLeftIs (0.5f * 1.5f * 2.0f));

    // Saved as the DAW saves it, off the plug-in's message thread.
    juce::MemoryBlock saved;
    ASSERT_TRUE (pumpUntil ([&] { saved = first.ownState(); return activeSceneIn (saved) == 1; }, 20000));

    HostedFx second;
    second.setOwnState (saved);
    ASSERT_TRUE (second.processUntilLeftIs (0.5f * 1.5f * 2.0f));
    EXPECT_NEAR (sceneOf (*second)->getValue(), 1.0f / 3.0f, 1.0e-6f);

    juce::MemoryBlock again;
    ASSERT_TRUE (pumpUntil ([&] { again = second.ownState(); return activeSceneIn (again) == 1; }, 20000));
    const auto a = FxProjectState::read (saved.getData(), saved.getSize());
    const auto b = FxProjectState::read (again.getData(), again.getSize());
    ASSERT_EQ (b.preset.guitarSlots.size(), 2);

    for (int i = 0; i < 2; ++i)
        for (int s = 0; s < 2; ++s)
            EXPECT_EQ (a.preset.guitarSlots[i].sceneStates[(size_t) s], b.preset.guitarSlots[i].sceneStates[(size_t) s]);

    // And back to VS by automation in the new instance.
    sceneOf (*second)->setValueNotifyingHost (0.0f);
    ASSERT_TRUE (second.processUntilLeftIs (0.25f));
}

TEST (FxBundle, GivesADamagedOrNewerStateBackByteForByte)
{
    FxProfile p;
    juce::MemoryBlock newer;
    juce::AudioProcessor::copyXmlToBinary (*juce::parseXML ("<TONMARR_FX minReaderVersion=\"2\" version=\"2.0.0\"><X/></TONMARR_FX>"), newer);
    juce::MemoryBlock damaged ("\x56\x43\x32\x21 not a state at all", 25);

    for (const auto& block : { newer, damaged })
    {
        HostedFx fx;
        fx.setOwnState (block);
        EXPECT_EQ (fx.ownState(), block);
        ASSERT_TRUE (pumpUntil ([&] { return p.log().loadFileAsString().contains ("state not restored"); }, 20000));
        EXPECT_EQ (fx.ownState(), block);
        ASSERT_TRUE (fx.processUntilLeftIs (0.5f));
        EXPECT_EQ (fx.ownState(), block);
        p.log().deleteFile();
    }
}
