// Tonmarr FX as a DAW sees it: scanned and loaded from its bundle through
// JUCE's VST3 hosting. Inside this process the plug-in runs its own message
// thread, so every call made here reaches it off its message thread, as from
// a DAW's worker.

#include "FxTestKit.h"
#include "fxplugin/FxProjectState.h"
#include "fxplugin/TonmarrFxProcessor.h"

#include <pluginterfaces/vst/ivstunits.h>

#include <gtest/gtest.h>
#include <cstring>
#include <vector>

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

    // Rising from silence to unity (its message thread prepared the chain before prepare returned).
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

namespace
{
    // One gain plug-in at 0.25, 0.5, 1 and 1.5 in four named scenes.
    Preset fourSceneRig()
    {
        auto rig = presetOf ("Set", { sceneGainSlot ({ 0.25f, 0.5f, 1.0f, 1.5f }) });
        rig.sceneNames = { "VS", "CH", "SOL", "OUT" };
        return rig;
    }

    // Tonmarr FX opened from a project and prepared for an offline render
    // (the DAW's export), as a DAW does it: state first, then prepare.
    std::unique_ptr<HostedFx> openForExport (const juce::MemoryBlock& state)
    {
        auto fx = std::make_unique<HostedFx> (48000.0, 256, false);
        (*fx)->setNonRealtime (true);
        fx->setOwnState (state);
        (*fx)->enableAllBuses();
        (*fx)->prepareToPlay (48000.0, 256);
        return fx;
    }

    struct SceneChange { int block; int scene; };

    // Renders steady blocks from the first block after prepare, moving the
    // scene parameter before the given blocks as the DAW's automation does.
    juce::AudioBuffer<float> renderWithScenes (HostedFx& fx, int numBlocks, const std::vector<SceneChange>& changes)
    {
        auto* scene = sceneOf (*fx);
        juce::AudioBuffer<float> out (2, numBlocks * fx.blockSize);

        for (int b = 0; b < numBlocks; ++b)
        {
            for (const auto& c : changes)
                if (c.block == b)
                    scene->setValueNotifyingHost ((float) c.scene / 3.0f);

            const auto block = fx.processSteady();

            for (int ch = 0; ch < 2; ++ch)
                out.copyFrom (ch, b * fx.blockSize, block, ch, 0, fx.blockSize);
        }

        return out;
    }

    // The BLOCK entries the probe of this slot recorded, as the state holds them.
    int probeBlocksIn (const juce::MemoryBlock& fxState, int slot)
    {
        const auto read = FxProjectState::read (fxState.getData(), fxState.getSize());

        if (! juce::isPositiveAndBelow (slot, read.preset.guitarSlots.size()))
            return -1;

        const auto& state = read.preset.guitarSlots[slot].state;
        juce::MemoryBlock own;

        if (auto wrapper = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize()))
            if (auto* component = wrapper->getChildByName ("IComponent"))
                own.fromBase64Encoding (component->getAllSubText());

        if (auto xml = juce::AudioProcessor::getXmlFromBinary (own.getData(), (int) own.getSize()))
        {
            int count = 0;

            for (auto* e : xml->getChildWithTagNameIterator ("BLOCK"))
                count += e != nullptr ? 1 : 0;

            return count;
        }

        return -1;
    }
}

TEST (FxBundle, ExportsSceneAutomationOnTimeAndTheSameEveryTime)
{
    FxProfile p;
    const auto state = fxStateOf (fourSceneRig(), "Set");
    const std::vector<SceneChange> changes { { 40, 1 }, { 80, 2 }, { 120, 3 }, { 160, 0 } };
    const float levels[] = { 0.125f, 0.25f, 0.5f, 0.75f };   // left 0.5 times each scene's gain
    constexpr int numBlocks = 200;

    std::vector<juce::AudioBuffer<float>> renders;

    for (int run = 0; run < 2; ++run)
    {
        auto fx = openForExport (state);
        renders.push_back (renderWithScenes (*fx, numBlocks, changes));
    }

    const auto& first = renders[0];
    const auto blockSize = 256;

    // The render starts at once: the first block rises from silence to scene VS.
    EXPECT_GT (first.getSample (0, blockSize - 1), 0.9f * levels[0]);

    // Each switch is heard within one block of the block that carries it,
    // and from there every sample has the scene's level up to the next one.
    for (size_t c = 0; c < changes.size(); ++c)
    {
        const auto level = levels[changes[c].scene];
        const auto from = changes[c].block * blockSize;
        const auto end = (c + 1 < changes.size() ? changes[c + 1].block : numBlocks) * blockSize;
        int heard = from - blockSize;

        while (heard < end && first.getSample (0, heard) != level)
            ++heard;

        EXPECT_GE (heard, from) << "scene " << changes[c].scene << " came early";
        EXPECT_LE (heard, from + blockSize) << "scene " << changes[c].scene << " came late";

        for (int i = heard; i < end; ++i)
            ASSERT_EQ (first.getSample (0, i), level) << "sample " << i << " after the switch to scene " << changes[c].scene;
    }

    // Two exports of the same project are the same to the sample.
    for (int ch = 0; ch < 2; ++ch)
        EXPECT_EQ (std::memcmp (renders[0].getReadPointer (ch), renders[1].getReadPointer (ch),
                                sizeof (float) * (size_t) first.getNumSamples()), 0) << "channel " << ch;
}

TEST (FxBundle, StartsARenderAtOnceAfterPrepareOffItsMessageThread)
{
    FxProfile p;
    const auto rig = presetOf ("Now", { slotOf ("TonmarrTestGain", gainFixtureState (kit(), 0.5f)) });

    for (const bool offline : { false, true })
    {
        SCOPED_TRACE (offline ? "offline" : "real time");
        HostedFx fx (48000.0, 256, false);
        fx->setNonRealtime (offline);
        fx.setOwnState (fxStateOf (rig));
        fx->enableAllBuses();
        fx->prepareToPlay (48000.0, 256);

        // The first block rises from silence over its length, with the rig playing.
        const auto out = fx.processSteady();
        EXPECT_GT (out.getSample (0, 128), 0.1f);

        if (offline)
            EXPECT_NEAR (out.getSample (0, 255), 0.25f * 255.0f / 256.0f, 1.0e-5f);
    }

    // Also with nothing to restore.
    HostedFx empty;
    EXPECT_GT (empty.processSteady().getSample (0, 128), 0.2f);
}

TEST (FxBundle, GivesTheCurrentStateRightAfterASceneChangeOrAnEdit)
{
    FxProfile p;
    auto rig = fourSceneRig();
    rig.guitarSlots.add (slotOf ("TonmarrTestProbe"));
    auto fx = openForExport (fxStateOf (rig, "Set"));
    auto* scene = sceneOf (**fx);

    // Each scene the DAW moves to, the next state holds, asked off the
    // message thread straight after the block that carried the change.
    for (const int target : { 2, 3, 1 })
    {
        scene->setValueNotifyingHost ((float) target / 3.0f);
        fx->processSteady();
        EXPECT_EQ (activeSceneIn (fx->ownState()), target);
    }

    // The probe changes its own state with every block it hears (its window
    // was never open): the state holds every block up to the request.
    const auto before = probeBlocksIn (fx->ownState(), 1);
    ASSERT_GT (before, 0);

    for (int i = 0; i < 3; ++i)
        fx->processSteady();

    EXPECT_EQ (probeBlocksIn (fx->ownState(), 1), before + 3);
}

TEST (FxBundle, SavesTheSameBytesWhileNothingChanges)
{
    FxProfile p;
    const auto rig = fourSceneRig();

    HostedFx first;
    first.setOwnState (fxStateOf (rig, "Set"));
    ASSERT_TRUE (first.processUntilLeftIs (0.125f));
    const auto saved = first.ownState();
    ASSERT_EQ (activeSceneIn (saved), 0);
    EXPECT_EQ (first.ownState(), saved);

    // Saved again after the project was opened anew.
    HostedFx reopened;
    reopened.setOwnState (saved);
    ASSERT_TRUE (reopened.processUntilLeftIs (0.125f));
    EXPECT_EQ (reopened.ownState(), saved);
}

TEST (FxBundle, NamesTheStepsOfItsSceneParameterAfterTheScenes)
{
    FxProfile p;
    auto rig = twoSceneRig();
    HostedFx fx;
    auto* scene = sceneOf (*fx);
    ASSERT_NE (scene, nullptr);
    EXPECT_EQ (scene->getNumSteps(), 4);
    EXPECT_TRUE (scene->isDiscrete());
    EXPECT_EQ (scene->getText (1.0f / 3.0f, 16), "B");

    fx.setOwnState (fxStateOf (rig, "Song"));
    ASSERT_TRUE (fx.processUntilLeftIs (0.25f));

    const juce::StringArray expected { "VS", "CH", "C", "D" };

    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (scene->getText ((float) i / 3.0f, 16), expected[i]);
}

TEST (FxBundle, StatesOneVersionEverywhere)
{
    FxProfile p;
    const auto found = scan (fxBundle());
    ASSERT_EQ (found.size(), 1);
    const auto version = found[0]->version;
    EXPECT_TRUE (version.isNotEmpty());

    HostedFx fx;
    const auto state = fx.ownState();
    const auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getStringAttribute ("version"), version);
    EXPECT_TRUE (p.log().loadFileAsString().contains ("Tonmarr FX " + version + " instantiated (#"));
}
